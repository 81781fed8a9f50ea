#include "TFZakazka.h"

#include "DM.h"
#include "GuiInteraction.h"
#include "Interaction.h"
#include "ItemListView.h"
#include "OrderEdit.h"
#include "Orders.h"
#include "OutputRender.h"
#include "PictureBox.h"
#include "PixlaneError.h"
#include "Pricing.h"
#include "QuantitySpinBox.h"
#include "Sql.h"
#include "TArchiv.h"
#include "TPreviewF.h"
#include "TSbernaF.h"
#include "ThumbnailLoader.h"
#include "ThumbnailView.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace
{

const QString kCaption = QStringLiteral("Zakázka");
const QString kNoWorkForPicture = QStringLiteral("Nemáte vybranou práci pro vložení snímku !");
const QString kLoadingPicture = QStringLiteral("Načítám obrázek");
const QString kPictureFileMissing = QStringLiteral("Soubor snímku v archivu chybí");
const QString kPictureUnreadable = QStringLiteral("Snímek nelze načíst");

class WaitCursor
{
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

// Sets a flag for a scope and puts the old value back on every way out.
class FlagScope
{
public:
    FlagScope(bool &flag, bool value) : m_flag(flag), m_old(flag) { m_flag = value; }
    ~FlagScope() { m_flag = m_old; }
    FlagScope(const FlagScope &) = delete;
    FlagScope &operator=(const FlagScope &) = delete;

private:
    bool &m_flag;
    bool m_old;
};

struct ColumnSpec {
    QString caption;
    int width; // 0: the view's default
    bool right;
};

const ColumnSpec kColumns[] = {
    {QStringLiteral("Kvalita / Popis"), 130, false},
    {QStringLiteral("Název"), 80, false},
    {QStringLiteral("Velikost"), 70, true},
    {QStringLiteral("Množství"), 55, true},
    {QStringLiteral("Práce"), 60, false},
    {QStringLiteral("Povrch"), 60, false},
    {QStringLiteral("Formát"), 0, false},
};

QIcon lightIcon(TFZakazka::Light light)
{
    static QIcon icons[3];
    QIcon &icon = icons[light];
    if (icon.isNull()) {
        QPixmap pixmap(16, 16);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor colour = light == TFZakazka::LightOk         ? QColor(0x1e, 0xa5, 0x3c)
                              : light == TFZakazka::LightTooSmall ? QColor(0xd7, 0x26, 0x1e)
                                                                  : QColor(0x9a, 0x9a, 0x9a);
        p.setPen(colour.darker(140));
        p.setBrush(colour);
        p.drawEllipse(QRectF(2.5, 2.5, 11, 11));
        icon = QIcon(pixmap);
        // The light keeps its colour in a selected row.
        icon.addPixmap(pixmap, QIcon::Selected);
    }
    return icon;
}

// A cup seen from the side with the picture in the middle, left or right of the handle.
QIcon cupIcon(int placement)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x55, 0x55, 0x55), 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(1.5, 3.5, 10, 11));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(9, 6, 6, 6), -90 * 16, 180 * 16);
    const qreal x = placement == 0 ? 4.5 : placement == 1 ? 2.5 : 7.0;
    p.fillRect(QRectF(x, 6.5, 4, 5), QColor(0x2a, 0x6f, 0xc9));
    return QIcon(pixmap);
}

QString dateText(const QDateTime &dt)
{
    return dt.isValid() ? QLocale().toString(dt, QLocale::ShortFormat) : QString();
}

QString priceText(const Money &price)
{
    return QLocale().toCurrencyString(price.toDouble(), QString(), 2);
}

void setComboIndex(QComboBox *box, int index)
{
    box->setCurrentIndex(index >= 0 && index < box->count() ? index : -1);
}

struct DragPayload {
    quintptr window = 0;
    int order = 0;
    QList<int> items;
};

QByteArray encodePayload(const DragPayload &payload)
{
    QStringList ids;
    for (int id : payload.items)
        ids << QString::number(id);
    return (QString::number(payload.window) + QLatin1Char('\n') + QString::number(payload.order) +
            QLatin1Char('\n') + ids.join(QLatin1Char(' ')))
        .toLatin1();
}

std::optional<DragPayload> decodePayload(const QByteArray &data)
{
    const QList<QByteArray> lines = data.split('\n');
    if (lines.size() != 3)
        return std::nullopt;
    DragPayload payload;
    bool ok = false;
    payload.window = lines[0].toULongLong(&ok);
    if (!ok)
        return std::nullopt;
    payload.order = lines[1].toInt(&ok);
    if (!ok)
        return std::nullopt;
    for (const QByteArray &id : lines[2].split(' ')) {
        if (id.isEmpty())
            continue;
        const int value = id.toInt(&ok);
        if (!ok)
            return std::nullopt;
        payload.items << value;
    }
    return payload;
}

QStringList localFiles(const QMimeData *data)
{
    QStringList paths;
    for (const QUrl &url : data->urls()) {
        if (!url.isLocalFile())
            return {};
        paths << QDir::toNativeSeparators(url.toLocalFile());
    }
    return paths;
}

} // namespace

TFZakazka::TFZakazka(TDM &dm, TArchiv &archiv, Orders &orders, QWidget *parent)
    : QMainWindow(parent, Qt::Window), m_dm(dm), m_archiv(archiv), m_orders(orders)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("FZakazka"));
    setWindowTitle(kCaption);
    resize(771, 568);

    m_chooseFiles = [](QWidget *parent, const QString &filter) {
        return QFileDialog::getOpenFileNames(parent, QString(), QString(), filter);
    };
    m_thumbLoader = new ThumbnailLoader(this);
    m_pictureLoader = new ThumbnailLoader(this);

    buildActions();
    buildMenus();
    auto *central = new QWidget(this);
    auto *layout = new QHBoxLayout(central);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(buildLeftColumn());
    layout->addWidget(buildRightSide(), 1);
    setCentralWidget(central);
    connectHandlers();
}

TFZakazka::~TFZakazka()
{
    // A note or customer text typed just before the program ended still counts.
    if (m_orderOpen && m_orderDirty) {
        try {
            saveOrderEdits();
        } catch (...) {
        }
    }
}

QString TFZakazka::itemsMimeType()
{
    return QStringLiteral("application/x-pixlane-order-items");
}

QString TFZakazka::pictureFilter()
{
    struct Entry {
        const char *name;
        QStringList extensions;
    };
    const Entry entries[] = {
        {"TIFF Bitmap (TIF;TIFF)", {"tif", "tiff"}},
        {"CompuServe Bitmap (GIF)", {"gif"}},
        {"JPEG Bitmap (JPG;JPEG;JPE)", {"jpg", "jpeg", "jpe"}},
        {"PaintBrush (PCX)", {"pcx"}},
        {"Windows Bitmap (BMP;DIB;RLE)", {"bmp", "dib", "rle"}},
        {"Windows Icon (ICO)", {"ico"}},
        {"Windows Cursor (CUR)", {"cur"}},
        {"Portable Network Graphics (PNG)", {"png"}},
        {"Windows Metafile (WMF)", {"wmf"}},
        {"Enhanced Windows Metafile (EMF)", {"emf"}},
        {"Targa Bitmap (TGA;TARGA;VDA;ICB;VST;PIX)", {"tga", "targa", "vda", "icb", "vst", "pix"}},
        {"Video for Windows (AVI)", {"avi"}},
    };
    // Both spellings: file names here are case-sensitive, camera files are often upper case.
    auto patterns = [](const QStringList &extensions) {
        QStringList list;
        for (const QString &e : extensions)
            list << QStringLiteral("*.") + e << QStringLiteral("*.") + e.toUpper();
        return list.join(QLatin1Char(' '));
    };
    QStringList all;
    QStringList filters;
    for (const Entry &e : entries) {
        all << e.extensions;
        filters << QLatin1String(e.name) + QStringLiteral(" (") + patterns(e.extensions) + QLatin1Char(')');
    }
    filters.prepend(QStringLiteral("All graphics (") + patterns(all) + QLatin1Char(')'));
    return filters.join(QStringLiteral(";;"));
}

QAction *TFZakazka::makeAction(const char *name, const QString &caption, const QString &hint)
{
    auto *action = new QAction(caption, this);
    action->setObjectName(QLatin1String(name));
    action->setToolTip(hint);
    action->setStatusTip(hint);
    addAction(action);
    return action;
}

void TFZakazka::buildActions()
{
    QStyle *st = style();
    acClose = makeAction("acClose", QStringLiteral("Uzavřít"), QStringLiteral("Uzavřít zakázku"));
    acClose->setIcon(st->standardIcon(QStyle::SP_DialogCloseButton));
    acPotvrd = makeAction("acPotvrd", QStringLiteral("Potvrdit k odeslání"),
                          QStringLiteral("Potvrdit k odeslání a uzavřít"));
    acPotvrd->setIcon(st->standardIcon(QStyle::SP_DialogApplyButton));
    acDelete = makeAction("acDelete", QStringLiteral("Smazat zakázku"), QStringLiteral("Smazat zakázku"));
    acDelete->setIcon(st->standardIcon(QStyle::SP_TrashIcon));
    acUnmark = makeAction("acUnmark", QStringLiteral("Zpět do rozpracovaných"),
                          QStringLiteral("Zpět do rozpracovaných"));
    acUnmark->setIcon(st->standardIcon(QStyle::SP_ArrowBack));
    acUnmark->setEnabled(false);
    acSberna = makeAction("acSberna", QStringLiteral("Výběr sběrny"), QStringLiteral("Změna sběrny"));
    acSberna->setIcon(st->standardIcon(QStyle::SP_DirHomeIcon));
    acPreview = makeAction("acPreview", QStringLiteral("Náhled"), QStringLiteral("Náhled snímku"));
    acPreview->setIcon(st->standardIcon(QStyle::SP_FileDialogContentsView));
    acPreview->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)});
    // The picture editor and the mask composition open their own windows, which this client does not have
    // yet.
    acUpravy = makeAction("acUpravy", QStringLiteral("U&pravit snímek"), QStringLiteral("Upravit snímek"));
    acUpravy->setIcon(st->standardIcon(QStyle::SP_FileDialogDetailedView));
    acUpravy->setEnabled(false);
    acMaska =
        makeAction("acMaska", QStringLiteral("&Vytvořit z masky"), QStringLiteral("Vytvořit snímek z masky"));
    acMaska->setIcon(st->standardIcon(QStyle::SP_FileDialogListView));
    acMaska->setEnabled(false);
    acAddFile = makeAction("acAddFile", QStringLiteral("Vlož soubor"), QStringLiteral("Vložit nový soubor"));
    acAddFile->setIcon(st->standardIcon(QStyle::SP_FileIcon));
    acAddFile->setShortcut(QKeySequence(Qt::Key_Insert));
    acDelFile = makeAction("acDelFile", QStringLiteral("O&dstraň soubor"),
                           QStringLiteral("Dostraň soubor ze zakázky"));
    acDelFile->setIcon(st->standardIcon(QStyle::SP_DialogDiscardButton));
    acDelFile->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    acCopy =
        makeAction("acCopy", QStringLiteral("Duplikuj snímek"), QStringLiteral("Vytvořit duplikát snímku"));
    acCopy->setIcon(st->standardIcon(QStyle::SP_FileLinkIcon));
}

void TFZakazka::buildMenus()
{
    QMenuBar *bar = menuBar();
    bar->setNativeMenuBar(false);
    QMenu *mnZakazka = bar->addMenu(QStringLiteral("Zakázka"));
    mnZakazka->setObjectName(QStringLiteral("mnZakazka"));
    mnZakazka->addAction(acSberna);
    mnZakazka->addSeparator();
    mnZakazka->addActions({acPotvrd, acDelete, acUnmark});
    mnZakazka->addSeparator();
    mnZakazka->addAction(acClose);
    QMenu *mnSoubor = bar->addMenu(QStringLiteral("Soubor"));
    mnSoubor->setObjectName(QStringLiteral("mnSoubor"));
    mnSoubor->addActions({acAddFile, acDelFile, acPreview, acCopy, acUpravy, acMaska});

    auto *tools = new QToolBar(this);
    tools->setObjectName(QStringLiteral("ToolBar1"));
    tools->setMovable(false);
    tools->setFloatable(false);
    tools->setIconSize(QSize(20, 20));
    tools->addActions({acClose, acPotvrd});
    tools->addSeparator();
    tools->addActions({acDelete, acUnmark});
    tools->addSeparator();
    tools->addAction(acSberna);
    tools->addSeparator();
    tools->addActions({acPreview, acUpravy, acMaska});
    tools->addSeparator();
    tools->addActions({acAddFile, acDelFile, acCopy});
    tools->addSeparator();
    m_lbInfo = new QLabel(tools);
    m_lbInfo->setObjectName(QStringLiteral("lbInfo"));
    QFont bold = m_lbInfo->font();
    bold.setBold(true);
    m_lbInfo->setFont(bold);
    m_lbInfo->setStyleSheet(QStringLiteral("color: red"));
    tools->addWidget(m_lbInfo);
    addToolBar(tools);

    m_itemMenu = new QMenu(this);
    m_itemMenu->setObjectName(QStringLiteral("pmSoubor"));
    m_itemMenu->addActions({acPreview, acUpravy, acDelFile, acCopy});
    m_itemMenu->addSeparator();
    m_itemMenu->addActions({acAddFile, acMaska});
    m_itemMenu->setDefaultAction(acPreview);
}

QWidget *TFZakazka::buildLeftColumn()
{
    auto *column = new QWidget;
    column->setObjectName(QStringLiteral("pnLeft"));
    column->setFixedWidth(225);
    auto *columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);

    auto *upper = new QWidget;
    upper->setObjectName(QStringLiteral("pnOrder"));
    // The block with the order's fields never shrinks to 273 pixels or less.
    upper->setMinimumHeight(274);
    auto *upperLayout = new QVBoxLayout(upper);
    upperLayout->setContentsMargins(0, 0, 0, 0);
    upperLayout->setSpacing(2);

    QFont bold = font();
    bold.setBold(true);
    auto *priceRow = new QHBoxLayout;
    auto *lbCenaCaption = new QLabel(QStringLiteral("Cena :"));
    lbCenaCaption->setFont(bold);
    m_lbCena = new QLabel;
    m_lbCena->setObjectName(QStringLiteral("lbCena"));
    m_lbCena->setFont(bold);
    priceRow->addWidget(lbCenaCaption);
    priceRow->addWidget(m_lbCena, 1);
    upperLayout->addLayout(priceRow);

    auto *pointRow = new QHBoxLayout;
    auto *lbSberna = new QLabel(QStringLiteral("Cílová sběrna :"));
    lbSberna->setObjectName(QStringLiteral("lbSberna"));
    QFont boldUnderlined = bold;
    boldUnderlined.setUnderline(true);
    lbSberna->setFont(boldUnderlined);
    m_lbKooperant = new QLabel;
    m_lbKooperant->setObjectName(QStringLiteral("lbKooperant"));
    pointRow->addWidget(lbSberna);
    pointRow->addWidget(m_lbKooperant, 1);
    upperLayout->addLayout(pointRow);
    m_lbNazev = new QLabel;
    m_lbNazev->setObjectName(QStringLiteral("lbNazev"));
    m_lbNazev->setFont(bold);
    m_lbUlice = new QLabel;
    m_lbUlice->setObjectName(QStringLiteral("lbUlice"));
    m_lbMesto = new QLabel;
    m_lbMesto->setObjectName(QStringLiteral("lbMesto"));
    m_lbTelefon = new QLabel;
    m_lbTelefon->setObjectName(QStringLiteral("lbTelefon"));
    for (QLabel *label : {m_lbNazev, m_lbUlice, m_lbMesto, m_lbTelefon})
        upperLayout->addWidget(label);
    m_pointLabels = {lbSberna, m_lbKooperant, m_lbNazev, m_lbUlice, m_lbMesto, m_lbTelefon};
    for (QLabel *label : m_pointLabels) {
        label->setCursor(Qt::PointingHandCursor);
        label->setToolTip(QStringLiteral("Výběr sběrny"));
        label->installEventFilter(this);
    }

    m_pcOrder = new QTabWidget;
    m_pcOrder->setObjectName(QStringLiteral("PageControl1"));
    // The column is narrow: page captions shorten rather than scroll.
    m_pcOrder->setElideMode(Qt::ElideRight);
    m_pcOrder->setUsesScrollButtons(false);
    m_tsZakazka = new QWidget;
    m_tsZakazka->setObjectName(QStringLiteral("tsZakazka"));
    auto *form = new QFormLayout(m_tsZakazka);
    form->setContentsMargins(4, 4, 4, 4);
    m_edZakaznik = new QLineEdit;
    m_edZakaznik->setObjectName(QStringLiteral("edZakaznik"));
    m_edZakaznik->setMaxLength(32);
    m_edEMail = new QLineEdit;
    m_edEMail->setObjectName(QStringLiteral("edEMail"));
    m_edEMail->setMaxLength(128);
    m_edSMS = new QLineEdit;
    m_edSMS->setObjectName(QStringLiteral("edSMS"));
    m_edSMS->setMaxLength(128);
    form->addRow(QStringLiteral("Zákazník :"), m_edZakaznik);
    form->addRow(QStringLiteral("EMail :"), m_edEMail);
    form->addRow(QStringLiteral("SMS :"), m_edSMS);
    m_cbVypaleni = new QCheckBox(QStringLiteral("Vypálení na CD"));
    m_cbVypaleni->setObjectName(QStringLiteral("cbVypaleni"));
    m_cbKalibrace = new QCheckBox(QStringLiteral("Kalibrační snímek"));
    m_cbKalibrace->setObjectName(QStringLiteral("cbKalibrace"));
    m_cbKalibrace->setToolTip(QStringLiteral("Vložit do zakázky kalibrační snímek"));
    form->addRow(m_cbVypaleni);
    form->addRow(m_cbKalibrace);
    m_lookPrace = new QComboBox;
    m_lookPrace->setObjectName(QStringLiteral("LookPrace"));
    m_lookPrace->setMaxVisibleItems(8);
    m_lookPrace->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_lookPrace->setMinimumContentsLength(8);
    auto *lbPrace = new QLabel(QStringLiteral("&Práce :"));
    lbPrace->setBuddy(m_lookPrace);
    form->addRow(lbPrace, m_lookPrace);
    m_pcOrder->addTab(m_tsZakazka, QStringLiteral("Zakázka"));

    m_tsPoznamka = new QWidget;
    m_tsPoznamka->setObjectName(QStringLiteral("tsPoznamka"));
    auto *noteLayout = new QVBoxLayout(m_tsPoznamka);
    noteLayout->setContentsMargins(2, 2, 2, 2);
    m_mePozn = new QPlainTextEdit;
    m_mePozn->setObjectName(QStringLiteral("mePozn"));
    noteLayout->addWidget(m_mePozn);
    m_pcOrder->addTab(m_tsPoznamka, QStringLiteral("Poznámka pro laboratoř"));
    upperLayout->addWidget(m_pcOrder, 1);

    m_pcPreview = new QTabWidget;
    m_pcPreview->setObjectName(QStringLiteral("PCPreview"));
    m_pcPreview->setElideMode(Qt::ElideRight);
    m_pcPreview->setUsesScrollButtons(false);
    m_tsBezNahledu = new QWidget;
    m_tsBezNahledu->setObjectName(QStringLiteral("tsBezNahledu"));
    m_pcPreview->addTab(m_tsBezNahledu, QStringLiteral("Bez náhledu"));
    auto makeImagePage = [this](const char *pageName, const char *imageName, const char *barName,
                                PictureBox *&image, QProgressBar *&bar) {
        auto *page = new QWidget;
        page->setObjectName(QLatin1String(pageName));
        auto *l = new QVBoxLayout(page);
        l->setContentsMargins(2, 2, 2, 2);
        image = new PictureBox;
        image->setObjectName(QLatin1String(imageName));
        bar = new QProgressBar;
        bar->setObjectName(QLatin1String(barName));
        bar->setRange(0, 100);
        bar->setValue(0);
        bar->setTextVisible(false);
        bar->setMaximumHeight(8);
        l->addWidget(image, 1);
        l->addWidget(bar);
        return page;
    };
    m_tsNahled = makeImagePage("tsNahled", "Image", "PBNahled", m_image, m_pbNahled);
    m_tsVystup = makeImagePage("tsVystup", "ImageOut", "PBVystup", m_imageOut, m_pbVystup);
    m_pcPreview->addTab(m_tsNahled, QStringLiteral("Náhled"));
    m_pcPreview->addTab(m_tsVystup, QStringLiteral("Finální výstup"));

    m_leftSplitter = new QSplitter(Qt::Vertical);
    m_leftSplitter->setObjectName(QStringLiteral("Splitter1"));
    m_leftSplitter->addWidget(upper);
    m_leftSplitter->addWidget(m_pcPreview);
    m_leftSplitter->setChildrenCollapsible(false);
    m_leftSplitter->setStretchFactor(1, 1);
    columnLayout->addWidget(m_leftSplitter);
    return column;
}

QWidget *TFZakazka::buildSettingsPanel()
{
    m_panel = new QWidget;
    m_panel->setObjectName(QStringLiteral("pnNastaveni"));
    auto *grid = new QGridLayout(m_panel);
    grid->setContentsMargins(2, 2, 2, 2);

    m_edMnozstvi = new QuantitySpinBox;
    m_edMnozstvi->setObjectName(QStringLiteral("edMnozstvi"));
    m_lookPraceSoubor = new QComboBox;
    m_lookPraceSoubor->setObjectName(QStringLiteral("LookPraceSoubor"));
    m_lookPraceSoubor->setMaxVisibleItems(8);
    m_lookPraceSoubor->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_lookPraceSoubor->setMinimumContentsLength(12);
    m_cbPovrch = new QComboBox;
    m_cbPovrch->setObjectName(QStringLiteral("cbPovrch"));
    m_cbPovrch->addItems({QStringLiteral("Mat"), QStringLiteral("Lesk")});
    m_cbFormat = new QComboBox;
    m_cbFormat->setObjectName(QStringLiteral("cbFormat"));
    m_cbFormat->addItems({QStringLiteral("Panoráma"), QStringLiteral("Ořez"), QStringLiteral("Bílé okraje")});
    m_cbHobby = new QComboBox;
    m_cbHobby->setObjectName(QStringLiteral("cbHobby"));
    m_cbHobby->setIconSize(QSize(16, 16));
    const QString placements[] = {QStringLiteral("Obr. uprostřed"), QStringLiteral("Obr. vlevo ucha"),
                                  QStringLiteral("Obr. vpravo ucha")};
    for (int i = 0; i < 3; ++i)
        m_cbHobby->addItem(cupIcon(i), placements[i]);
    for (QComboBox *box : {m_cbPovrch, m_cbFormat, m_cbHobby})
        box->setEnabled(false);
    m_edPopis = new QLineEdit;
    m_edPopis->setObjectName(QStringLiteral("edPopis"));
    // Applying the panel is driven by the boxes' own events; the button stays out of sight.
    m_btSet = new QPushButton(QStringLiteral("Nastavit"));
    m_btSet->setObjectName(QStringLiteral("btSet"));
    m_btSet->setVisible(false);

    auto label = [](const QString &text, QWidget *buddy) {
        auto *l = new QLabel(text);
        l->setBuddy(buddy);
        return l;
    };
    grid->addWidget(label(QStringLiteral("&Množství"), m_edMnozstvi), 0, 0);
    grid->addWidget(m_edMnozstvi, 0, 1);
    grid->addWidget(label(QStringLiteral("&Práce :"), m_lookPraceSoubor), 0, 2);
    grid->addWidget(m_lookPraceSoubor, 0, 3, 1, 3);
    grid->addWidget(label(QStringLiteral("Povrch"), m_cbPovrch), 1, 0);
    grid->addWidget(m_cbPovrch, 1, 1);
    grid->addWidget(label(QStringLiteral("Formát"), m_cbFormat), 1, 2);
    grid->addWidget(m_cbFormat, 1, 3);
    grid->addWidget(label(QStringLiteral("Hobby"), m_cbHobby), 1, 4);
    grid->addWidget(m_cbHobby, 1, 5);
    grid->addWidget(label(QStringLiteral("Popis :"), m_edPopis), 2, 0);
    grid->addWidget(m_edPopis, 2, 1, 1, 5);
    grid->addWidget(m_btSet, 3, 0);
    grid->setColumnStretch(3, 1);
    grid->setColumnStretch(5, 1);
    return m_panel;
}

QWidget *TFZakazka::buildRightSide()
{
    auto *side = new QWidget;
    auto *layout = new QVBoxLayout(side);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(buildSettingsPanel());

    m_pages = new QTabWidget;
    m_pages->setObjectName(QStringLiteral("PageControl2"));
    m_tsSoubory = new QWidget;
    m_tsSoubory->setObjectName(QStringLiteral("tsSoubory"));
    auto *listLayout = new QVBoxLayout(m_tsSoubory);
    listLayout->setContentsMargins(0, 0, 0, 0);
    m_list = new ItemListView;
    m_list->setObjectName(QStringLiteral("LView"));
    m_list->setRootIsDecorated(false);
    m_list->setItemsExpandable(false);
    m_list->setUniformRowHeights(true);
    m_list->setAllColumnsShowFocus(true);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setIconSize(QSize(16, 16));
    m_list->setColumnCount(EditorData::ColumnCount);
    QTreeWidgetItem *header = m_list->headerItem();
    for (int c = 0; c < EditorData::ColumnCount; ++c) {
        header->setText(c, kColumns[c].caption);
        header->setTextAlignment(c, (kColumns[c].right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        if (kColumns[c].width > 0)
            m_list->header()->resizeSection(c, kColumns[c].width);
    }
    m_list->header()->setStretchLastSection(true);
    m_list->header()->setSectionsMovable(false);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    listLayout->addWidget(m_list);
    m_pages->addTab(m_tsSoubory, QStringLiteral("Soubory"));

    m_tsNahledy = new QWidget;
    m_tsNahledy->setObjectName(QStringLiteral("tsNahledy"));
    auto *thumbLayout = new QVBoxLayout(m_tsNahledy);
    thumbLayout->setContentsMargins(0, 0, 0, 0);
    m_thumbs = new ThumbnailView;
    m_thumbs->setObjectName(QStringLiteral("Thumbs"));
    m_thumbs->setContextMenuPolicy(Qt::CustomContextMenu);
    thumbLayout->addWidget(m_thumbs);
    m_pages->addTab(m_tsNahledy, QStringLiteral("Náhledy"));
    layout->addWidget(m_pages, 1);
    return side;
}

void TFZakazka::guarded(const std::function<void()> &handler)
{
    runGuarded(this, handler);
}

void TFZakazka::connectHandlers()
{
    connect(acClose, &QAction::triggered, this, [this] { close(); });
    connect(acPotvrd, &QAction::triggered, this, [this] { guarded([this] { acPotvrdExecute(); }); });
    connect(acDelete, &QAction::triggered, this, [this] { guarded([this] { acDeleteExecute(); }); });
    connect(acUnmark, &QAction::triggered, this, [this] { guarded([this] { acUnmarkExecute(); }); });
    connect(acSberna, &QAction::triggered, this, [this] { guarded([this] { acSbernaExecute(); }); });
    connect(acPreview, &QAction::triggered, this, [this] { guarded([this] { acPreviewExecute(); }); });
    connect(acAddFile, &QAction::triggered, this, [this] { guarded([this] { acAddFileExecute(); }); });
    connect(acDelFile, &QAction::triggered, this, [this] { guarded([this] { acDelFileExecute(); }); });
    connect(acCopy, &QAction::triggered, this, [this] { guarded([this] { acCopyExecute(); }); });

    for (QLineEdit *box : {m_edZakaznik, m_edEMail, m_edSMS}) {
        connect(box, &QLineEdit::textEdited, this, [this] { m_orderDirty = true; });
        box->installEventFilter(this);
    }
    connect(m_mePozn, &QPlainTextEdit::textChanged, this, [this] {
        if (m_loading || !m_orderOpen)
            return;
        // The note column holds 250 characters of what the laboratory reads.
        const QString text = m_mePozn->toPlainText();
        if (text.size() > OrderEdit::NoteLimit) {
            const QSignalBlocker quiet(m_mePozn);
            m_mePozn->setPlainText(text.left(OrderEdit::NoteLimit));
            m_mePozn->moveCursor(QTextCursor::End);
        }
        m_orderDirty = true;
    });
    m_mePozn->installEventFilter(this);
    connect(m_cbVypaleni, &QCheckBox::toggled, this, [this] { guarded([this] { cbVypaleniClick(); }); });
    connect(m_cbKalibrace, &QCheckBox::toggled, this, [this] { guarded([this] { cbKalibraceClick(); }); });
    connect(m_lookPrace, &QComboBox::currentIndexChanged, this,
            [this] { guarded([this] { LookPraceChange(m_lookPrace); }); });
    connect(m_lookPraceSoubor, &QComboBox::currentIndexChanged, this,
            [this] { guarded([this] { LookPraceChange(m_lookPraceSoubor); }); });

    connect(m_edMnozstvi, &QSpinBox::valueChanged, this,
            [this] { guarded([this] { btSetClick(m_edMnozstvi); }); });
    for (QComboBox *box : {m_cbPovrch, m_cbFormat, m_cbHobby})
        connect(box, &QComboBox::currentIndexChanged, this,
                [this, box] { guarded([this, box] { btSetClick(box); }); });
    connect(m_btSet, &QPushButton::clicked, this, [this] { guarded([this] { btSetClick(m_btSet); }); });
    m_edPopis->installEventFilter(this);

    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection &selected) {
                QList<int> rows;
                for (const QModelIndex &index : selected.indexes())
                    if (index.column() == 0)
                        rows << index.row();
                guarded([this, rows] { itemSelectionChanged(rows); });
            });
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this] { acPreview->trigger(); });
    connect(m_list, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { m_itemMenu->popup(m_list->viewport()->mapToGlobal(pos)); });
    m_list->dragPayload = [this] { return selectedItemsPayload(); };
    m_list->acceptsDrop = [this](const QMimeData *data, QObject *source) {
        return acceptsDrop(data, source);
    };
    m_list->drop = [this](const QMimeData *data, QObject *source) {
        // Handled once the drag is over, so no message box opens inside the other window's drag.
        auto *copy = new QMimeData;
        for (const QString &format : data->formats())
            copy->setData(format, data->data(format));
        const bool accepted = acceptsDrop(data, source);
        QTimer::singleShot(0, this, [this, copy, accepted] {
            const std::unique_ptr<QMimeData> owned(copy);
            if (accepted)
                guarded([this, copy] { dropPayload(copy, nullptr); });
        });
    };

    connect(m_pcPreview, &QTabWidget::currentChanged, this,
            [this] { guarded([this] { PCPreviewChange(0); }); });
    connect(m_pages, &QTabWidget::currentChanged, this,
            [this](int page) { guarded([this, page] { pagesChange(page); }); });
    connect(m_thumbs, &QListWidget::itemSelectionChanged, this,
            [this] { guarded([this] { ThumbsSelect(); }); });
    connect(m_thumbs, &QListWidget::itemDoubleClicked, this, [this] { acPreview->trigger(); });
    connect(m_thumbs, &ThumbnailView::enterPressed, this, [this] { acPreview->trigger(); });
    connect(m_thumbs, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { m_itemMenu->popup(m_thumbs->viewport()->mapToGlobal(pos)); });
    connect(m_thumbLoader, &ThumbnailLoader::loaded, m_thumbs, &ThumbnailView::setThumbnail);
    connect(m_pictureLoader, &ThumbnailLoader::loaded, this, [this](int, const QImage &image) {
        if (image.isNull())
            m_image->setPlaceholder(kPictureUnreadable);
        else
            m_image->setImage(image);
        // The bar under the picture goes back to 0 once the picture is in.
        m_pbNahled->setValue(100);
        m_pbNahled->setValue(0);
    });
    connect(m_image, &PictureBox::doubleClicked, this, [this] { guarded([this] { acPreviewExecute(); }); });
    connect(m_imageOut, &PictureBox::doubleClicked, this,
            [this] { guarded([this] { acPreviewExecute(); }); });
}

// ---------------------------------------------------------------------------------------------
// Opening, closing and the order's own fields

void TFZakazka::showEvent(QShowEvent *event)
{
    if (!m_opened) {
        m_opened = true;
        if (const QScreen *screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
        if (!runGuarded(this, [this] { FormShow(); }))
            QTimer::singleShot(0, this, [this] { close(); });
    }
    QMainWindow::showEvent(event);
}

void TFZakazka::FormShow()
{
    const WaitCursor wait;
    const FlagScope loading(m_loading, true);
    {
        const FlagScope quiet(m_syncing, true);
        for (QComboBox *box : {m_cbPovrch, m_cbFormat, m_cbHobby})
            box->setCurrentIndex(0);
    }
    setAcceptDrops(true);

    const std::optional<EditorData::Order> order = EditorData::readOrder(m_dm.userDb(), m_orderId);
    if (!order)
        throw PixlaneError(QStringLiteral("Zakázka %1 neexistuje.").arg(m_orderId));
    m_order = *order;
    m_orderOpen = true;
    showCollectionPoint();
    // The group and the CD charge stay as they are now for the window's whole life.
    m_group = m_orders.BusinessGroup(m_order.point);
    m_cdWork = m_dm.GetMasterConfig(QStringLiteral("CD"));
    m_cdPrice = m_orders.CDPrice(m_group);
    m_cbVypaleni->setText(CDCheckBoxCaption(QStringLiteral("Vypálení na CD"),
                                            m_dm.GetMasterConfig(QStringLiteral("FORMATMENY")), m_cdPrice));

    m_works = EditorData::readWorks(m_dm.masterDb(), m_order.type);
    fillWorkBoxes();

    QString word;
    switch (m_order.type) {
    case Orders::Normal:
        word = QStringLiteral(" Normal");
        break;
    case Orders::Express:
        word = QStringLiteral(" Express");
        m_lookPraceSoubor->setEnabled(false);
        break;
    case Orders::Hobby:
        word = QStringLiteral(" Hobby");
        m_pcPreview->removeTab(m_pcPreview->indexOf(m_tsVystup));
        m_tsVystup->hide();
        break;
    default:
        break;
    }
    QString caption = kCaption + word;
    switch (m_order.status) {
    case Orders::InProgress:
        caption += QStringLiteral(" - Datum založení ") + dateText(m_order.created);
        break;
    case Orders::Confirmed:
        caption += QStringLiteral(" - Datum potvrzení ") + dateText(m_order.confirmed);
        break;
    case Orders::Sent:
        caption += QStringLiteral(" - Datum odeslání ") + dateText(m_order.sent);
        break;
    default:
        break;
    }
    setWindowTitle(caption);

    applyReadOnlyRules();
    m_cbVypaleni->setChecked(m_order.special & OrderEdit::CdBurning);
    m_cbKalibrace->setChecked(m_order.special & OrderEdit::CalibrationPicture);
    showOrderFields();

    LoadItems();
    if (m_order.work != 0) {
        const FlagScope hold(m_holdWorkChanges, true);
        setWorkBox(m_lookPrace, m_order.work);
        setWorkBox(m_lookPraceSoubor, m_order.work);
    }
    if (m_list->topLevelItemCount() > 0)
        m_list->setCurrentItem(m_list->topLevelItem(0));
    LookPraceChange(m_lookPraceSoubor);
}

void TFZakazka::applyReadOnlyRules()
{
    acUnmark->setEnabled(false);
    m_readOnly = m_order.status != Orders::InProgress;
    if (m_readOnly) {
        for (QAction *a : {acUnmark, acAddFile, acDelFile, acMaska, acCopy, acUpravy, acSberna, acPotvrd})
            a->setEnabled(false);
        for (QWidget *w : {m_panel, static_cast<QWidget *>(m_mePozn), m_tsZakazka, m_tsPoznamka})
            w->setEnabled(false);
    }
    if (m_order.status == Orders::Sent) {
        m_pcPreview->hide();
        m_pages->removeTab(m_pages->indexOf(m_tsNahledy));
        m_tsNahledy->hide();
    }
    m_lbInfo->clear();
    if (m_order.status == Orders::Confirmed) {
        m_lbInfo->setText(QStringLiteral("Zakázka je potvrzena, již nelze upravovat !"));
        // Once the laboratory knows the order it can no longer be taken back here.
        if (m_order.idCentra != 0)
            acDelete->setEnabled(false);
        else
            acUnmark->setEnabled(true);
    } else if (m_order.status == Orders::Sent) {
        m_lbInfo->setText(QStringLiteral("Zakázka je již odeslána, nelze upravovat a nejsou náhledy !"));
        m_pcPreview->setTabEnabled(m_pcPreview->indexOf(m_tsNahled), false);
        if (m_pcPreview->indexOf(m_tsVystup) >= 0)
            m_pcPreview->setTabEnabled(m_pcPreview->indexOf(m_tsVystup), false);
        acPreview->setEnabled(false);
    }
}

void TFZakazka::showOrderFields()
{
    m_edZakaznik->setText(m_order.customer);
    m_edEMail->setText(m_order.email);
    m_edSMS->setText(m_order.sms);
    {
        const QSignalBlocker quiet(m_mePozn);
        m_mePozn->setPlainText(m_order.note);
    }
    m_orderDirty = false;
    showPrice();
}

void TFZakazka::showPrice()
{
    m_lbCena->setText(priceText(m_order.price));
}

void TFZakazka::showCollectionPoint()
{
    const EditorData::Point point = EditorData::readPoint(m_dm.masterDb(), m_order.point);
    m_lbKooperant->setText(point.code);
    m_lbNazev->setText(point.name);
    m_lbUlice->setText(point.street);
    m_lbMesto->setText(point.town);
    m_lbTelefon->setText(point.phone);
}

void TFZakazka::saveOrderEdits()
{
    if (!m_orderDirty)
        return;
    OrderEdit::setCustomer(m_dm, m_orderId, m_edZakaznik->text());
    OrderEdit::setEmail(m_dm, m_orderId, m_edEMail->text());
    OrderEdit::setSms(m_dm, m_orderId, m_edSMS->text());
    m_order.note = OrderEdit::setNote(m_dm, m_orderId, m_mePozn->toPlainText());
    m_order.customer = m_edZakaznik->text();
    m_order.email = m_edEMail->text();
    m_order.sms = m_edSMS->text();
    m_orderDirty = false;
    Q_EMIT orderChanged(m_orderId);
}

void TFZakazka::DBEdit1Exit()
{
    if (!m_orderDirty)
        return;
    saveOrderEdits();
    // What was typed here becomes the default of the next new order.
    OrderEdit::rememberCustomer(m_dm, m_orderId);
}

void TFZakazka::cbVypaleniClick()
{
    if (m_loading || !m_orderOpen)
        return;
    OrderEdit::setSpecialFlag(m_dm, m_orderId, OrderEdit::CdBurning, m_cbVypaleni->isChecked());
    RecalcPrice();
}

void TFZakazka::cbKalibraceClick()
{
    if (m_loading || !m_orderOpen)
        return;
    OrderEdit::setSpecialFlag(m_dm, m_orderId, OrderEdit::CalibrationPicture, m_cbKalibrace->isChecked());
    // The calibration picture costs nothing, but the stored totals are brought up to date anyway.
    RecalcPrice();
}

void TFZakazka::acSbernaExecute()
{
    const QString code = ChooseCollectionPoint(m_dm, m_order.point, this);
    if (code == m_order.point)
        return;
    OrderEdit::setPoint(m_dm, m_orderId, code);
    m_order.point = code;
    // The price keeps the group of the point the window was opened with until the next recomputation.
    showCollectionPoint();
    Q_EMIT orderChanged(m_orderId);
}

void TFZakazka::acPotvrdExecute()
{
    saveOrderEdits();
    RecalcPrice();
    m_orders.ConfirmOrder(m_orderId);
    Q_EMIT orderChanged(m_orderId);
    close();
}

void TFZakazka::acDeleteExecute()
{
    saveOrderEdits();
    m_orders.DeleteOrder(m_orderId);
    Q_EMIT orderChanged(m_orderId);
    close();
}

void TFZakazka::acUnmarkExecute()
{
    saveOrderEdits();
    m_orders.UnconfirmOrder(m_orderId);
    Q_EMIT orderChanged(m_orderId);
    close();
}

void TFZakazka::closeEvent(QCloseEvent *event)
{
    // Pictures are being added and the progress window lets events through: finish first.
    if (m_busy > 0) {
        event->ignore();
        return;
    }
    if (m_orderOpen && !runGuarded(this, [this] { FormClose(); })) {
        event->ignore();
        return;
    }
    m_thumbLoader->cancel();
    m_pictureLoader->cancel();
    QMainWindow::closeEvent(event);
    Q_EMIT closed(m_orderId);
}

void TFZakazka::FormClose()
{
    // A deleted order has nothing left to refuse.
    if (EditorData::orderLacksWork(m_dm.userDb(), m_orderId))
        throw PixlaneError(QStringLiteral("Prosím vyplňte kód práce!"));
    saveOrderEdits();
    setAcceptDrops(false);
}

bool TFZakazka::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease && m_pointLabels.contains(watched)) {
        if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton && acSberna->isEnabled())
            acSberna->trigger();
        return false;
    }
    if (event->type() == QEvent::FocusOut) {
        // Leaving a box for another control counts; the whole window losing focus does not.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
            return false;
        if (watched == m_edZakaznik || watched == m_edEMail || watched == m_edSMS)
            guarded([this] { DBEdit1Exit(); });
        else if (watched == m_mePozn)
            guarded([this] { saveOrderEdits(); });
        else if (watched == m_edPopis)
            guarded([this] { btSetClick(m_edPopis); });
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------
// Works and the settings panel

void TFZakazka::fillWorkBoxes()
{
    const FlagScope hold(m_holdWorkChanges, true);
    m_workIndex.clear();
    for (QComboBox *box : {m_lookPrace, m_lookPraceSoubor})
        box->clear();
    for (int i = 0; i < m_works.size(); ++i) {
        const EditorData::Work &w = m_works.at(i);
        m_workIndex.insert(w.code, i);
        m_lookPrace->addItem(w.description, w.code);
        m_lookPraceSoubor->addItem(w.description, w.code);
    }
    m_lookPrace->setCurrentIndex(-1);
    m_lookPraceSoubor->setCurrentIndex(-1);
}

int TFZakazka::workBoxValue(const QComboBox *box) const
{
    return box->currentIndex() >= 0 ? box->currentData().toInt() : 0;
}

void TFZakazka::setWorkBox(QComboBox *box, int work)
{
    box->setCurrentIndex(m_workIndex.value(work, -1));
}

const EditorData::Work *TFZakazka::work(int code) const
{
    const auto it = m_workIndex.constFind(code);
    return it == m_workIndex.cend() ? nullptr : &m_works.at(*it);
}

void TFZakazka::enableOptionBoxes(const EditorData::Work *w)
{
    m_cbPovrch->setEnabled(w && w->hasSurface());
    m_cbFormat->setEnabled(w && w->hasFormat());
    m_cbHobby->setEnabled(w && w->hasPlacement());
}

int TFZakazka::composedModifier() const
{
    // Every box counts, enabled or not; an unset box counts as its first entry.
    return Orders::modifier(qMax(0, m_cbPovrch->currentIndex()), qMax(0, m_cbFormat->currentIndex()),
                            qMax(0, m_cbHobby->currentIndex()));
}

void TFZakazka::LookPraceChange(QComboBox *sender)
{
    if (!m_orderOpen)
        return;
    if (m_holdWorkChanges) {
        if (!m_loading)
            reReadItems();
        return;
    }
    if (sender == m_lookPrace) {
        const int code = workBoxValue(m_lookPrace);
        if (code == 0)
            return;
        OrderEdit::setWork(m_dm, m_orderId, code);
        m_order.work = code;
        m_dm.UpdateConfigRow(QStringLiteral("PRACE"), QString::number(code));
        bool allItems = false;
        if (m_order.type == Orders::Express) {
            // Express items all carry the order's work: no question.
            const FlagScope sync(m_syncing, true);
            setWorkBox(m_lookPraceSoubor, code);
            enableOptionBoxes(work(code));
            allItems = true;
        } else {
            allItems = m_dm.ui().askYesNo(QStringLiteral("Chcete změnit práci u všech snímků zakázky ?"));
        }
        if (allItems) {
            OrderEdit::setWorkOfAllItems(m_dm, m_orderId, code);
            LoadItems();
        }
    } else {
        const int code = workBoxValue(m_lookPraceSoubor);
        enableOptionBoxes(work(code));
        if (m_syncing || m_loading)
            return;
        const QList<int> rows = selectedRows();
        if (!m_items.isEmpty() && !rows.isEmpty() && code != 0) {
            // With several rows selected only the first one takes the work.
            const int row = rows.first();
            if (const EditorData::Item *item = itemOfRow(row)) {
                OrderEdit::setItemWork(m_dm, item->id, code);
                reReadItems();
                if (const EditorData::Item *changed = itemOfRow(row))
                    setRowTexts(m_list->topLevelItem(row), *changed, false);
                CheckResolution(row, false);
            }
        }
    }
    reReadItems();
    if (previewPage() != PageNone)
        showPreviewOf(selectedRow());
    RecalcPrice();
}

void TFZakazka::btSetClick(QObject *sender)
{
    if (!m_orderOpen || m_syncing || m_loading)
        return;
    if (m_edMnozstvi->value() < 0) {
        const QSignalBlocker quiet(m_edMnozstvi);
        m_edMnozstvi->setValue(-m_edMnozstvi->value());
    }
    const bool fromDescription = sender == m_edPopis;
    QWidget *focus = focusWidget();
    const bool panelFocused = focus && (focus == m_edMnozstvi || m_edMnozstvi->isAncestorOf(focus) ||
                                        focus == m_cbPovrch || focus == m_cbFormat || focus == m_cbHobby);
    // Values the program puts into a box nobody is in never reach the items.
    if (!panelFocused && !fromDescription)
        return;

    const WaitCursor wait;
    const QList<int> rows = selectedRows();
    const int quantity = m_edMnozstvi->value();
    const int surface = qMax(0, m_cbPovrch->currentIndex());
    const int format = qMax(0, m_cbFormat->currentIndex());
    const int placement = qMax(0, m_cbHobby->currentIndex());
    const QString description = m_edPopis->text();
    {
        // Every selected row takes all of the panel's values, not only the one that changed.
        Sql::Transaction tx(m_dm.userDb());
        for (int row : rows) {
            const EditorData::Item *item = itemOfRow(row);
            if (!item)
                continue;
            if (fromDescription)
                m_archiv.SetDescription(item->archiveId, description);
            OrderEdit::setItemQuantity(m_dm, item->id, quantity);
            OrderEdit::setItemModifier(m_dm, item->id, surface, format, placement);
        }
        tx.commit();
    }
    reReadItems();
    for (int row : rows) {
        if (const EditorData::Item *item = itemOfRow(row))
            setRowTexts(m_list->topLevelItem(row), *item, fromDescription);
    }
    if (previewPage() == PageOutput)
        showPreviewOf(selectedRow());
    RecalcPrice();
}

// ---------------------------------------------------------------------------------------------
// Items

void TFZakazka::reReadItems()
{
    m_items = EditorData::readItems(m_dm.userDb(), m_orderId);
    m_itemIndex.clear();
    m_itemIndex.reserve(m_items.size());
    for (int i = 0; i < m_items.size(); ++i)
        m_itemIndex.insert(m_items.at(i).id, i);
}

const EditorData::Item *TFZakazka::itemById(int itemId) const
{
    const auto it = m_itemIndex.constFind(itemId);
    return it == m_itemIndex.cend() ? nullptr : &m_items.at(*it);
}

const EditorData::Item *TFZakazka::itemOfRow(int row) const
{
    const QTreeWidgetItem *r = row >= 0 ? m_list->topLevelItem(row) : nullptr;
    return r ? itemById(r->data(0, Qt::UserRole).toInt()) : nullptr;
}

QList<int> TFZakazka::selectedRows() const
{
    // A row counts as selected whatever number of its cells the selection covers.
    QList<int> rows;
    for (const QModelIndex &index : m_list->selectionModel()->selectedIndexes())
        rows << index.row();
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

int TFZakazka::selectedRow() const
{
    // The row the panel shows: the one last clicked when it is selected, else the first selected.
    QTreeWidgetItem *current = m_list->currentItem();
    if (current && current->isSelected())
        return m_list->indexOfTopLevelItem(current);
    const QList<int> rows = selectedRows();
    return rows.isEmpty() ? -1 : rows.first();
}

void TFZakazka::setRowTexts(QTreeWidgetItem *row, const EditorData::Item &item, bool withDescription)
{
    if (!row)
        return;
    const QStringList texts = EditorData::rowTexts(item, work(item.work));
    for (int c = withDescription ? 0 : 1; c < EditorData::ColumnCount; ++c)
        row->setText(c, texts.at(c));
}

QTreeWidgetItem *TFZakazka::newRow(const EditorData::Item &item)
{
    auto *row = new QTreeWidgetItem(EditorData::rowTexts(item, work(item.work)));
    row->setData(0, Qt::UserRole, item.id);
    for (int c = 0; c < EditorData::ColumnCount; ++c)
        if (kColumns[c].right)
            row->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    return row;
}

void TFZakazka::LoadItems()
{
    QSet<int> keep;
    for (int row : selectedRows())
        if (const QTreeWidgetItem *r = m_list->topLevelItem(row))
            keep.insert(r->data(0, Qt::UserRole).toInt());
    const int current = m_list->currentItem() ? m_list->currentItem()->data(0, Qt::UserRole).toInt() : 0;

    reReadItems();
    QList<QTreeWidgetItem *> rows;
    rows.reserve(m_items.size());
    for (const EditorData::Item &item : m_items)
        rows << newRow(item);
    {
        const FlagScope quiet(m_syncing, true);
        const QSignalBlocker block(m_list->selectionModel());
        m_list->clear();
        m_list->addTopLevelItems(rows);
    }
    for (int i = 0; i < rows.size(); ++i)
        CheckResolution(i, false);

    if (keep.isEmpty() || m_loading)
        return;
    // The rows that were selected stay selected, and the panel shows them as they now are.
    QTreeWidgetItem *currentRow = nullptr;
    {
        const QSignalBlocker block(m_list->selectionModel());
        for (QTreeWidgetItem *row : rows) {
            const int id = row->data(0, Qt::UserRole).toInt();
            if (keep.contains(id))
                row->setSelected(true);
            if (id == current)
                currentRow = row;
        }
        if (currentRow)
            m_list->selectionModel()->setCurrentIndex(m_list->indexFromItem(currentRow),
                                                      QItemSelectionModel::NoUpdate);
    }
    m_list->viewport()->update();
    const int row = selectedRow();
    if (row >= 0)
        LViewSelectItem(row, true);
}

void TFZakazka::CheckResolution(int row, bool warn)
{
    QTreeWidgetItem *r = m_list->topLevelItem(row);
    const EditorData::Item *item = itemOfRow(row);
    if (!r || !item)
        return;
    const EditorData::Work *w = work(item->work);
    // A work the catalogue no longer has gives no minimum to check against.
    const Light light = !w                                                             ? LightUnknown
                        : PictureTooSmall(item->width, item->height, w->minX, w->minY) ? LightTooSmall
                                                                                       : LightOk;
    r->setIcon(0, lightIcon(light));
    r->setData(0, LightRole, int(light));
    r->setToolTip(0, light == LightUnknown ? EditorData::missingWorkText() : QString());
    if (light == LightTooSmall && warn)
        m_dm.ui().information(ResolutionWarningText());
}

void TFZakazka::itemSelectionChanged(const QList<int> &newlySelected)
{
    if (m_syncing || newlySelected.isEmpty())
        return;
    QTreeWidgetItem *current = m_list->currentItem();
    const int currentRow = current ? m_list->indexOfTopLevelItem(current) : -1;
    LViewSelectItem(newlySelected.contains(currentRow) ? currentRow : newlySelected.last(), true);
}

void TFZakazka::LViewSelectItem(int row, bool selected)
{
    if (!selected || !m_orderOpen)
        return;
    {
        const FlagScope sync(m_syncing, true);
        const EditorData::Item *item = itemOfRow(row);
        if (!item) {
            m_dm.ui().information(QStringLiteral("Nenalezeno"));
        } else {
            m_edMnozstvi->setValue(item->quantity);
            setWorkBox(m_lookPraceSoubor, item->work);
            enableOptionBoxes(work(item->work));
            setComboIndex(m_cbPovrch, item->surface());
            setComboIndex(m_cbFormat, item->format());
            setComboIndex(m_cbHobby, item->placement());
            m_edPopis->setText(item->description);
        }
    }
    if (previewPage() != PageNone)
        showPreviewOf(row);
}

void TFZakazka::requireItemWork() const
{
    if (workBoxValue(m_lookPraceSoubor) == 0)
        throw PixlaneError(kNoWorkForPicture);
}

int TFZakazka::AddPicture(const QString &fileName, int archiveId, bool warn)
{
    int work = workBoxValue(m_lookPraceSoubor);
    if (work == 0)
        work = workBoxValue(m_lookPrace);
    // An item without a work could be neither priced nor checked nor sent.
    if (work == 0)
        throw PixlaneError(kNoWorkForPicture);
    const int id =
        m_orders.AddPicture(m_orderId, fileName, archiveId, work, m_edMnozstvi->value(), composedModifier());
    if (id < 0)
        return -1;
    const std::optional<EditorData::Item> item = EditorData::readItem(m_dm.userDb(), id);
    if (!item)
        return -1;
    m_items.append(*item);
    m_itemIndex.insert(item->id, int(m_items.size() - 1));
    m_list->addTopLevelItem(newRow(*item));
    CheckResolution(m_list->topLevelItemCount() - 1, warn && m_dm.QualityWarning);
    RecalcPrice();
    return id;
}

void TFZakazka::addFiles(const QStringList &paths)
{
    if (paths.isEmpty())
        return;
    Interaction &ui = m_dm.ui();
    const WaitCursor wait;
    struct Busy {
        TFZakazka *w;
        Interaction &ui;
        ~Busy()
        {
            ui.progressHide();
            ui.progressValue(0);
            --w->m_busy;
        }
    } busy{this, ui};
    ++m_busy;
    ui.progressShow(int(paths.size()));
    for (int i = 0; i < paths.size(); ++i) {
        const QString &path = paths.at(i);
        ui.progressText(path, kLoadingPicture);
        ui.progressValue(i + 1);
        if (QFileInfo(path).isDir()) {
            ui.information(QStringLiteral("Nelze přijímat celé adresáře, pouze soubory !") +
                           QLatin1Char(' ') + path);
            continue;
        }
        AddPicture(path, 0, true);
    }
}

void TFZakazka::acAddFileExecute()
{
    requireItemWork();
    const QStringList files = m_chooseFiles ? m_chooseFiles(this, pictureFilter()) : QStringList();
    addFiles(files);
    if (m_pages->currentWidget() == m_tsNahledy)
        LoadThumbnails();
}

void TFZakazka::acCopyExecute()
{
    const EditorData::Item *item = itemOfRow(selectedRow());
    if (!item)
        return;
    AddPicture(QString(), item->archiveId, false);
}

void TFZakazka::acDelFileExecute()
{
    if (selectedRow() < 0)
        return;
    if (!m_dm.ui().askYesNo(QStringLiteral("Smazat soubory ze zakázky ?")))
        return;
    QList<int> ids;
    const bool onThumbnails = m_pages->currentWidget() == m_tsNahledy;
    if (onThumbnails) {
        if (const QListWidgetItem *cell = m_thumbs->currentItem(); cell && cell->isSelected())
            ids << cell->data(Qt::UserRole).toInt();
    } else {
        for (int row : selectedRows())
            ids << m_list->topLevelItem(row)->data(0, Qt::UserRole).toInt();
    }
    const WaitCursor wait;
    QStringList files;
    {
        Sql::Transaction tx(m_dm.userDb());
        for (int id : ids) {
            const EditorData::Item *item = itemById(id);
            if (!item)
                continue;
            // Released while the item still counts as a user, so a picture shared with another item stays.
            files << m_archiv.releaseRows(item->archiveId);
            EditorData::deleteItem(m_dm.userDb(), id);
        }
        tx.commit();
    }
    for (const QString &file : files)
        QFile::remove(file);
    if (onThumbnails) {
        if (QListWidgetItem *cell = m_thumbs->currentItem(); cell && !ids.isEmpty())
            delete m_thumbs->takeItem(m_thumbs->row(cell));
    }
    LoadItems();
    RecalcPrice();
}

void TFZakazka::acPreviewExecute()
{
    const EditorData::Item *item = itemOfRow(selectedRow());
    if (!item)
        return;
    const QString path = m_archiv.GetArchiveFile(item->archiveId);
    if (path.isEmpty())
        throw PixlaneError(kPictureFileMissing);
    if (!m_preview)
        m_preview = new TPreviewF(this);
    m_preview->ShowPreview(path);
}

// ---------------------------------------------------------------------------------------------
// Dropping files and rows

QMimeData *TFZakazka::selectedItemsPayload() const
{
    DragPayload payload;
    payload.window = quintptr(this);
    payload.order = m_orderId;
    for (int row : selectedRows())
        payload.items << m_list->topLevelItem(row)->data(0, Qt::UserRole).toInt();
    if (payload.items.isEmpty())
        return nullptr;
    auto *data = new QMimeData;
    data->setData(itemsMimeType(), encodePayload(payload));
    return data;
}

bool TFZakazka::acceptsDrop(const QMimeData *data, QObject *source) const
{
    if (!data || !m_orderOpen || !acAddFile->isEnabled())
        return false;
    if (data->hasFormat(itemsMimeType())) {
        // Rows never come back into their own list: they cannot be reordered or doubled that way.
        if (source == m_list)
            return false;
        const std::optional<DragPayload> payload = decodePayload(data->data(itemsMimeType()));
        return payload && payload->window != quintptr(this) && !payload->items.isEmpty();
    }
    return data->hasUrls() && !localFiles(data).isEmpty();
}

void TFZakazka::dropPayload(const QMimeData *data, QObject *source)
{
    if (!acceptsDrop(data, source))
        return;
    requireItemWork();
    if (data->hasFormat(itemsMimeType())) {
        const std::optional<DragPayload> payload = decodePayload(data->data(itemsMimeType()));
        const WaitCursor wait;
        for (int id : payload->items) {
            const int archive = EditorData::archiveOfItem(m_dm.userDb(), id);
            if (archive != 0)
                AddPicture(QString(), archive, true);
        }
        return;
    }
    addFiles(localFiles(data));
    if (m_pages->currentWidget() == m_tsNahledy)
        LoadThumbnails();
}

void TFZakazka::dragEnterEvent(QDragEnterEvent *event)
{
    if (acceptsDrop(event->mimeData(), event->source())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    }
}

void TFZakazka::dragMoveEvent(QDragMoveEvent *event)
{
    if (acceptsDrop(event->mimeData(), event->source())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    }
}

void TFZakazka::dropEvent(QDropEvent *event)
{
    if (!acceptsDrop(event->mimeData(), event->source()))
        return;
    event->setDropAction(Qt::CopyAction);
    event->accept();
    m_list->drop(event->mimeData(), event->source());
}

// ---------------------------------------------------------------------------------------------
// Previews and thumbnails

TFZakazka::PreviewPage TFZakazka::previewPage() const
{
    if (m_pcPreview->isHidden())
        return PageNone;
    const QWidget *page = m_pcPreview->currentWidget();
    if (page == m_tsNahled)
        return PagePicture;
    if (page == m_tsVystup)
        return PageOutput;
    return PageNone;
}

QString TFZakazka::outputFile() const
{
    return m_outputDir.filePath(OutputFileName);
}

bool TFZakazka::thumbnailsLoading() const
{
    return m_thumbLoader->isRunning();
}

void TFZakazka::PCPreviewChange(int)
{
    const PreviewPage page = previewPage();
    m_list->setDragEnabled(page != PageOutput);
    if (page == PageNone) {
        m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        m_pictureLoader->cancel();
        m_image->clear();
        m_imageOut->clear();
        return;
    }
    // One picture is previewed at a time, so only one row may be selected.
    const int row = selectedRow();
    {
        const FlagScope quiet(m_syncing, true);
        m_list->setSelectionMode(QAbstractItemView::SingleSelection);
        m_list->clearSelection();
        if (row >= 0)
            m_list->topLevelItem(row)->setSelected(true);
    }
    showPreviewOf(row);
}

void TFZakazka::showPreviewOf(int row)
{
    const EditorData::Item *item = itemOfRow(row);
    if (!item)
        return;
    if (previewPage() == PagePicture)
        showPicturePreview(*item);
    else if (previewPage() == PageOutput)
        showOutputPreview(*item);
}

void TFZakazka::showPicturePreview(const EditorData::Item &item)
{
    const QString path = m_archiv.GetArchiveFile(item.archiveId);
    m_pictureLoader->cancel();
    m_pbNahled->setValue(0);
    if (path.isEmpty()) {
        m_image->setPlaceholder(kPictureFileMissing);
        return;
    }
    m_image->clear();
    // Decoded at the size it is shown at, away from the window thread.
    const QSize box = m_image->size().expandedTo(QSize(320, 320));
    m_pictureLoader->start({{0, path, QSize(item.width, item.height)}}, box);
}

void TFZakazka::showOutputPreview(const EditorData::Item &item)
{
    // The progress window lets clicks through while a picture renders: a row chosen
    // meanwhile is rendered once the current one is done, never inside it.
    if (m_rendering) {
        m_pendingOutput = item.id;
        return;
    }
    const FlagScope rendering(m_rendering, true);
    renderOutputOf(item);
    while (m_pendingOutput != 0) {
        const int next = m_pendingOutput;
        m_pendingOutput = 0;
        if (const EditorData::Item *pending = itemById(next); pending && previewPage() == PageOutput)
            renderOutputOf(*pending);
    }
}

void TFZakazka::renderOutputOf(const EditorData::Item &item)
{
    const QString out = outputFile();
    // Nothing of an earlier item may stay on screen, whatever happens below.
    QFile::remove(out);
    m_imageOut->clear();
    m_pbVystup->setValue(0);
    RenderOutput(m_dm, m_archiv, item.archiveId, item.work, item.format(), out);
    const QImage image = QFileInfo::exists(out) ? QImage(out) : QImage();
    if (image.isNull())
        m_imageOut->setPlaceholder(EditorData::missingWorkText());
    else
        m_imageOut->setImage(image);
    m_pbVystup->setValue(100);
}

void TFZakazka::pagesChange(int)
{
    if (m_pages->currentWidget() == m_tsNahledy) {
        m_pcPreview->hide();
        LoadThumbnails();
        return;
    }
    m_thumbLoader->cancel();
    m_thumbs->clear();
    if (m_order.status != Orders::Sent)
        m_pcPreview->show();
}

void TFZakazka::LoadThumbnails()
{
    m_thumbLoader->cancel();
    m_thumbs->clear();
    QList<ThumbnailLoader::Job> jobs;
    jobs.reserve(m_items.size());
    for (int i = 0; i < m_items.size(); ++i) {
        const EditorData::Item &item = m_items.at(i);
        m_thumbs->addThumbnail(item.description.isEmpty() ? item.name : item.description, item.id);
        jobs << ThumbnailLoader::Job{i, m_archiv.GetArchiveFile(item.archiveId),
                                     QSize(item.width, item.height)};
    }
    const int row = selectedRow();
    if (row >= 0 && row < m_thumbs->count()) {
        const QSignalBlocker quiet(m_thumbs);
        m_thumbs->setCurrentRow(row);
        m_thumbs->scrollToItem(m_thumbs->item(row), QAbstractItemView::PositionAtCenter);
    }
    m_thumbLoader->start(jobs, ThumbnailView::pictureArea());
}

void TFZakazka::ThumbsSelect()
{
    const QList<QListWidgetItem *> cells = m_thumbs->selectedItems();
    if (cells.isEmpty())
        return;
    const int index = m_thumbs->row(cells.first());
    QTreeWidgetItem *row = m_list->topLevelItem(index);
    if (!row)
        return;
    m_list->clearSelection();
    m_list->setCurrentItem(row);
    row->setSelected(true);
}

// ---------------------------------------------------------------------------------------------
// Price

void TFZakazka::RecalcPrice()
{
    if (m_loading || !m_orderOpen)
        return;
    m_orders.RecalcPrice(m_orderId, m_group, m_cdPrice);
    if (const std::optional<EditorData::Order> order = EditorData::readOrder(m_dm.userDb(), m_orderId))
        m_order.price = order->price;
    showPrice();
    Q_EMIT orderChanged(m_orderId);
}
