/*
 * Builds the three-tab connection settings window and moves a SetupSettings value between it and
 * the database. FormShow loads the stored settings into m_loaded and the widgets. BitBtn1Click
 * copies the widgets over a copy of m_loaded, saves it, and only then checks the folders and
 * accepts. Any field the window does not set keeps its loaded value, and the two passwords are
 * replaced only when their edits were changed since loading. The proxy group and the SOCKS page
 * follow their controls through cbHttpProxyClick and cbFTPChange, which FormShow calls again after
 * filling in the values.
 */
#include "TSetupF.h"

#include "DM.h"
#include "Interaction.h"
#include "PixlaneError.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QShowEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{

QLineEdit *lineEdit(const char *name, bool password = false)
{
    auto *edit = new QLineEdit;
    edit->setObjectName(QLatin1String(name));
    if (password)
        edit->setEchoMode(QLineEdit::Password);
    return edit;
}

QWidget *page(const char *name)
{
    auto *w = new QWidget;
    w->setObjectName(QLatin1String(name));
    return w;
}

} // namespace

TSetupF::TSetupF(TDM &dm, QWidget *parent) : QDialog(parent), m_dm(dm)
{
    setObjectName(QStringLiteral("SetupF"));
    setWindowTitle(tr("Nastavení"));
    setModal(true);
    buildPages();
    // Loaded once here and again on each showing, so the widgets exist before any value reaches
    // them.
    FormShow();
}

QWidget *TSetupF::folderEdit(QLineEdit *&edit, const char *name, const QString &caption)
{
    // Assigned through the reference, so the caller's member is set before the browse button
    // captures it.
    edit = lineEdit(name);
    auto *browse = new QToolButton;
    browse->setObjectName(QLatin1String(name) + QStringLiteral("Browse"));
    browse->setText(QStringLiteral("…"));
    browse->setToolTip(tr("Vybrat složku"));
    QLineEdit *target = edit;
    // Captures the edit pointer by value, as the lambda outlives this function.
    connect(browse, &QToolButton::clicked, this, [this, target, caption] { browseFolder(target, caption); });
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(edit, 1);
    layout->addWidget(browse);
    return row;
}

void TSetupF::buildPages()
{
    m_pc = new QTabWidget;
    m_pc->setObjectName(QStringLiteral("PC"));

    QWidget *tsCustom = page("tsCustom");
    auto *custom = new QFormLayout(tsCustom);
    custom->addRow(tr("Archiv"), folderEdit(m_deArchiv, "deArchiv", tr("Archiv")));
    custom->addRow(tr("Přenos"), folderEdit(m_deVystup, "deVystup", tr("Přenos")));
    custom->addRow(tr("Médium pro přenos"), folderEdit(m_deMedium, "deMedium", tr("Médium pro přenos")));
    m_cbQualityWarning = new QCheckBox(tr("Zobrazit varování o kvalitě"));
    m_cbQualityWarning->setObjectName(QStringLiteral("cbQualityWarning"));
    custom->addRow(m_cbQualityWarning);
    m_pc->addTab(tsCustom, tr("Obecné"));

    QWidget *tsHttp = page("tsHttp");
    auto *http = new QVBoxLayout(tsHttp);
    m_cbHttpProxy = new QCheckBox(tr("Použít Proxy"));
    m_cbHttpProxy->setObjectName(QStringLiteral("cbHttpProxy"));
    m_gbHttpProxy = new QGroupBox(tr("Proxy"));
    m_gbHttpProxy->setObjectName(QStringLiteral("gbHttpProxy"));
    auto *proxy = new QFormLayout(m_gbHttpProxy);
    m_edHttpProxy = lineEdit("edHttpProxy");
    m_edHttpPort = lineEdit("edHttpPort");
    m_edHttpUserName = lineEdit("edHttpUserName");
    m_edHttpPassword = lineEdit("edHttpPassword", true);
    proxy->addRow(tr("Proxy server"), m_edHttpProxy);
    proxy->addRow(tr("Proxy port"), m_edHttpPort);
    proxy->addRow(tr("Proxy user"), m_edHttpUserName);
    proxy->addRow(tr("Proxy password"), m_edHttpPassword);
    http->addWidget(m_cbHttpProxy);
    http->addWidget(m_gbHttpProxy);
    http->addStretch(1);
    connect(m_cbHttpProxy, &QCheckBox::toggled, this, &TSetupF::cbHttpProxyClick);
    m_pc->addTab(tsHttp, tr("Http"));

    QWidget *tsFtp = page("tsFtp");
    auto *ftp = new QVBoxLayout(tsFtp);
    auto *typeRow = new QFormLayout;
    m_cbFTP = new QComboBox;
    m_cbFTP->setObjectName(QStringLiteral("cbFTP"));
    m_cbFTP->addItems(SetupSettings::connectionTypes());
    typeRow->addRow(tr("Typ spojení"), m_cbFTP);
    ftp->addLayout(typeRow);
    m_pcFTP = new QTabWidget;
    m_pcFTP->setObjectName(QStringLiteral("pcFTP"));
    // The single page is shown or hidden by cbFTPChange, so tabs for the user to pick are not
    // needed.
    m_pcFTP->tabBar()->hide();
    QWidget *tsFTPSocks = page("tsFTPSocks");
    auto *socks = new QFormLayout(tsFTPSocks);
    m_edFtpSocks = lineEdit("edFtpSocks");
    // Digits only when typed; a stored value is shown and kept exactly as it is.
    m_edFTPSocksPort = lineEdit("edFTPSocksPort");
    m_edFTPSocksPort->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,5}")), m_edFTPSocksPort));
    m_edFTPSocksUser = lineEdit("edFTPSocksUser");
    m_edFTPSocksPassword = lineEdit("edFTPSocksPassword", true);
    socks->addRow(tr("Socks server"), m_edFtpSocks);
    socks->addRow(tr("Socks port"), m_edFTPSocksPort);
    socks->addRow(tr("Socks user"), m_edFTPSocksUser);
    socks->addRow(tr("Socks password"), m_edFTPSocksPassword);
    m_pcFTP->addTab(tsFTPSocks, QString());
    ftp->addWidget(m_pcFTP, 1);
    ftp->addStretch(0);
    connect(m_cbFTP, &QComboBox::currentIndexChanged, this, &TSetupF::cbFTPChange);
    m_pc->addTab(tsFtp, QStringLiteral("FTP"));

    auto *buttons = new QDialogButtonBox;
    m_btOK = buttons->addButton(tr("OK"), QDialogButtonBox::AcceptRole);
    m_btOK->setObjectName(QStringLiteral("BitBtn1"));
    m_btOK->setDefault(true);
    QPushButton *cancel = buttons->addButton(QDialogButtonBox::Cancel);
    cancel->setObjectName(QStringLiteral("BitBtn2"));
    cancel->setAutoDefault(false);
    // OK decides itself whether the window may close.
    connect(m_btOK, &QPushButton::clicked, this, &TSetupF::BitBtn1Click);
    // Cancel closes without saving anything.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_pc, 1);
    layout->addWidget(buttons);
}

void TSetupF::showEvent(QShowEvent *event)
{
    // Only a show by the program reloads; a spontaneous one from the window system, such as
    // restoring after minimising, keeps unsaved edits.
    if (!event->spontaneous())
        FormShow();
    QDialog::showEvent(event);
}

void TSetupF::FormShow()
{
    try {
        m_loaded = SetupSettings::load(m_dm);
    } catch (const PixlaneError &e) {
        m_dm.ui().error(e.message());
        // The defaults are then shown and become the base for a later save.
        m_loaded = SetupSettings();
    }
    const SetupSettings &s = m_loaded;
    m_deArchiv->setText(s.archivePath);
    m_deVystup->setText(s.transferPath);
    m_deMedium->setText(s.mediaPath);
    m_cbQualityWarning->setChecked(s.qualityWarning);
    m_cbHttpProxy->setChecked(s.httpUseProxy);
    m_edHttpProxy->setText(s.httpProxyServer);
    m_edHttpPort->setText(s.httpProxyPort);
    m_edHttpUserName->setText(s.httpProxyUser);
    // setText clears the edit's modified flag, so the stored password is replaced only when the
    // user types there afterwards.
    m_edHttpPassword->setText(s.httpProxyPassword.text);
    m_cbFTP->setCurrentIndex(s.ftpConnection);
    m_edFtpSocks->setText(s.ftpSocksServer);
    m_edFTPSocksPort->setText(s.ftpSocksPort);
    m_edFTPSocksUser->setText(s.ftpSocksUser);
    m_edFTPSocksPassword->setText(s.ftpSocksPassword.text);
    // Each opening starts on the first tab.
    m_pc->setCurrentIndex(0);
    // Called explicitly because setChecked and setCurrentIndex emit no signal when the value does
    // not change.
    cbHttpProxyClick();
    cbFTPChange();
}

void TSetupF::cbHttpProxyClick()
{
    m_gbHttpProxy->setEnabled(m_cbHttpProxy->isChecked());
}

void TSetupF::cbFTPChange()
{
    // Only the three SOCKS types need a server.
    m_pcFTP->setCurrentIndex(0);
    // Index 0, and -1 for an empty list, hide the SOCKS page.
    m_pcFTP->setVisible(m_cbFTP->currentIndex() > 0);
}

void TSetupF::browseFolder(QLineEdit *edit, const QString &caption)
{
    // An empty edit starts the browse in the home folder.
    const QString start = edit->text().isEmpty() ? m_dm.homeFolder() : edit->text();
    const QString chosen = QFileDialog::getExistingDirectory(
        this, caption, start, QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    if (!chosen.isEmpty())
        edit->setText(SetupSettings::folderText(QDir::toNativeSeparators(chosen)));
}

void TSetupF::BitBtn1Click()
{
    // The folder texts are written back into the edits, so the window shows what is saved.
    for (QLineEdit *folder : {m_deArchiv, m_deVystup, m_deMedium})
        folder->setText(SetupSettings::folderText(folder->text()));

    // Starts from the loaded settings, so the passwords stay stored as they were unless edited.
    SetupSettings s = m_loaded;
    s.archivePath = m_deArchiv->text();
    s.transferPath = m_deVystup->text();
    s.mediaPath = m_deMedium->text();
    s.qualityWarning = m_cbQualityWarning->isChecked();
    s.httpUseProxy = m_cbHttpProxy->isChecked();
    s.httpProxyServer = m_edHttpProxy->text();
    s.httpProxyPort = m_edHttpPort->text();
    s.httpProxyUser = m_edHttpUserName->text();
    if (m_edHttpPassword->isModified())
        s.httpProxyPassword.edit(m_edHttpPassword->text());
    s.ftpConnection = m_cbFTP->currentIndex();
    s.ftpSocksServer = m_edFtpSocks->text();
    s.ftpSocksPort = m_edFTPSocksPort->text();
    s.ftpSocksUser = m_edFTPSocksUser->text();
    if (m_edFTPSocksPassword->isModified())
        s.ftpSocksPassword.edit(m_edFTPSocksPassword->text());

    // A refusal or a database error leaves everything as it was and the window open.
    try {
        SetupSettings::save(m_dm, s);
    } catch (const PixlaneError &e) {
        m_dm.ui().error(e.message());
        return;
    }
    // Updated only after a successful save; with the flags cleared, a second OK after a folder
    // error saves the same passwords again without retyping.
    m_loaded = s;
    m_edHttpPassword->setModified(false);
    m_edFTPSocksPassword->setModified(false);
    // The settings are stored; a folder that cannot be made keeps the window open
    // so that it can be corrected at once.
    try {
        m_dm.CheckPaths();
    } catch (const PixlaneError &e) {
        m_dm.ui().error(e.message());
        return;
    }
    // Closes only when both the save and the folder check succeeded.
    accept();
}
