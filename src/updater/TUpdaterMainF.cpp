/*
 * Runs the update dialog. "Další" first asks ClientLock whether any client of the home folder
 * still runs. If one does, a 250 ms timer polls until none is left. Then unpack makes a fresh
 * PackageInstaller for this attempt. Each file error from the installer goes to the Interaction
 * and marks the attempt as failed, and the progress callback redraws the bar. On success the
 * client is started again with "test", finished(true) is emitted and the dialog is accepted. On
 * failure the button is enabled again and finished(false) lets the caller, such as main's
 * unattended run, end with a failure code.
 */
#include "TUpdaterMainF.h"

#include "ClientLock.h"
#include "Interaction.h"
#include "PackageInstaller.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace Updater {

QString TMainF::fileErrorText(const QString &file, const QString &reason)
{
    return tr("Chyba při rozbalení souboru ! ") + file + QStringLiteral(" : ") + reason;
}

QString TMainF::waitingText()
{
    return tr("Offline client ještě běží. Aktualizace začne, jakmile ho ukončíte.");
}

TMainF::TMainF(const Setup &setup, Interaction &ui, QWidget *parent) : QDialog(parent), m_setup(setup), m_ui(ui)
{
    setObjectName(QStringLiteral("TMainF"));
    setWindowTitle(tr("Aktualizace - Offline client"));
    auto *layout = new QVBoxLayout(this);
    m_label = new QLabel(tr("Ukončete prosím offline clienta"), this);
    m_label->setObjectName(QStringLiteral("Label1"));
    QFont bold = m_label->font();
    bold.setBold(true);
    m_label->setFont(bold);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("lbStav"));
    m_status->setWordWrap(true);
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("PB"));
    m_bar->setRange(0, 100);
    m_bar->setValue(0);
    m_next = new QPushButton(tr("Další"), this);
    m_next->setObjectName(QStringLiteral("Button1"));
    m_next->setDefault(true);
    layout->addWidget(m_label);
    layout->addWidget(m_status);
    layout->addWidget(m_bar);
    layout->addWidget(m_next, 0, Qt::AlignRight);
    // Keeps the layout's own height but makes the dialog at least 420 pixels wide, and then fixes
    // that size.
    setFixedSize(sizeHint().expandedTo(QSize(420, 0)));

    m_wait = new QTimer(this);
    m_wait->setInterval(250);
    // Stopping the timer before unpack matters. The progress callback processes events, so a timer
    // that was still running could fire and start a second unpack inside the first.
    connect(m_wait, &QTimer::timeout, this, [this] {
        if (!ClientLock::anyRunning(m_setup.homeFolder)) {
            m_wait->stop();
            unpack();
        }
    });
    connect(m_next, &QPushButton::clicked, this, &TMainF::next);
}

void TMainF::next()
{
    // Disabled so a second click cannot start another wait or install. Only a failed unpack
    // enables the button again; success closes the window.
    m_next->setEnabled(false);
    // A running client's files are never replaced under it: wait until it ends.
    if (ClientLock::anyRunning(m_setup.homeFolder)) {
        m_status->setText(waitingText());
        m_wait->start();
        return;
    }
    unpack();
}

void TMainF::unpack()
{
    m_status->setText(QString());
    m_bar->setValue(0);
    bool failed = false;
    PackageInstaller installer(m_setup.programFolder, m_setup.homeFolder);
    // failed is captured by reference. This holds only because installer is local and dies before
    // failed does.
    installer.setFileError([&](const QString &file, const QString &reason) {
        failed = true;
        m_ui.error(fileErrorText(file, reason));
    });
    installer.setProgress([this](int percent) {
        m_bar->setValue(percent);
        // Lets the bar repaint during the install. User input stays queued, so no click can reach
        // the dialog while files are being moved.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    // A file error reported during a call that still returned true also counts as a failure. Such
    // a call is never shown as a success.
    const bool ok = installer.install(QDir(m_setup.programFolder).filePath(m_setup.package), m_setup.client) && !failed;
    if (!ok) {
        m_ui.error(failedText());
        m_next->setEnabled(true);
        // In an unattended run, main's handler turns this into exit code 1.
        Q_EMIT finished(false);
        return;
    }
    m_bar->setValue(100);
    m_succeeded = true;
    m_ui.information(succeededText());
    // An argument list: a folder with a blank in its name is one argument.
    QProcess::startDetached(QDir(m_setup.programFolder).filePath(m_setup.client), {QStringLiteral("test")},
                            m_setup.programFolder);
    Q_EMIT finished(true);
    accept();
}

} // namespace Updater
