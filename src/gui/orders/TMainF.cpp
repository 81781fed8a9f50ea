/*
 * Main window of the offline client: a list of orders for one of three folders, with commands that
 * confirm, delete, unmark, send or copy the selected orders. Each folder's rule picks the database
 * status whose orders are read, the date column's caption, which commands are enabled and whether
 * several rows can be selected. Actions are created disabled and become usable only once
 * connectCommand gives them a handler; commands that need the archive, the transfer window or the
 * price list are connected in the setters that receive these. Order editors are kept one per order
 * id, and their change or close signals coalesce into one deferred re-read of the list. Column
 * widths are fitted to the texts unless the user has sized a column, and the note column takes the
 * room that is left.
 */
#include "TMainF.h"

#include "ColumnFit.h"
#include "CreateFromMask.h"
#include "DM.h"
#include "GuiInteraction.h"
#include "Home.h"
#include "LanguageMenu.h"
#include "MediaHandover.h"
#include "Money.h"
#include "OrderList.h"
#include "Orders.h"
#include "Sql.h"
#include "TFZakazka.h"
#include "TPraceF.h"
#include "TPrenosF.h"
#include "TPreviewF.h"
#include "TSbernaF.h"
#include "TSplashF.h"
#include "TUpravaF.h"
#include "Utils.h"
#include "WaitCursor.h"
#include "WindowPlacement.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QCursor>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QSqlRecord>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace
{

// Translated at each call, so the caption follows the translator installed at that moment.
QString kCaption()
{
    return QCoreApplication::translate("TMainF", "Lumora - Offline client pro přípravu zakázky virtuální sběrny");
}

// No explicit order: the list shows the orders as the database returns them.

struct FolderRule {
    QString name;
    // Passed to ReadOrderList to select the orders listed in this folder.
    int status;
    QString dateColumn;
    // Replaces the date column's header whenever the folder is shown.
    QString dateCaption;
    // Read by ShowFolder through enableForFolder; copyToMedium and confirmMedium are also applied
    // by setArchive when the medium commands get their handlers.
    bool confirm, remove, unmark, copyToMedium, confirmMedium;
    // Switches the list to extended selection, which the medium commands read through
    // selectedOrders.
    bool severalRows;
};

// The index is clamped into 0..2: -1 (a combo box with no current item) gives the first rule and
// anything above 2 gives the last. The array is a function-local static, so the names and captions
// are translated once, on the first call.
const FolderRule &folderRule(int index)
{
    static const FolderRule rules[] = {
        {QCoreApplication::translate("TMainF", "Rozpracované zakázky"), 0, QStringLiteral("DatumZalozeni"),
         QCoreApplication::translate("TMainF", "Datum založení"), true, true, false, false, false, false},
        {QCoreApplication::translate("TMainF", "Zakázky k odeslání"), 1, QStringLiteral("DatumPotvrzeni"),
         QCoreApplication::translate("TMainF", "Datum potvrzení"), false, true, true, true, true, true},
        {QCoreApplication::translate("TMainF", "Odeslané zakázky"), 2, QStringLiteral("DatumOdeslani"),
         QCoreApplication::translate("TMainF", "Datum odeslání"), false, true, false, false, false, false},
    };
    return rules[qBound(0, index, 2)];
}

struct ColumnSpec {
    const char *caption; // translated in the context "TMainF" when shown
    bool right;
    // Passed to ColumnFit::width as the column's default width.
    int width;
};

// Entries follow the column indices used by RefreshOrderList (ColDate through ColPozn); the first
// caption is empty because the date column's header comes from the folder rule.
const ColumnSpec kColumns[] = {
    {"", false, 110},
    {QT_TRANSLATE_NOOP("TMainF", "Cena"), true, 60},
    {"CD", false, 35},
    {QT_TRANSLATE_NOOP("TMainF", "ID Centra"), false, 60},
    {QT_TRANSLATE_NOOP("TMainF", "Sběrna"), true, 60},
    {QT_TRANSLATE_NOOP("TMainF", "Souborů"), true, 52},
    {QT_TRANSLATE_NOOP("TMainF", "Velikost"), true, 65},
    // The list view's own default width.
    {QT_TRANSLATE_NOOP("TMainF", "Typ"), false, 50},
    {QT_TRANSLATE_NOOP("TMainF", "Poznámka"), false, 250},
};

// The stored moment as wall-clock date and time. Kept apart on purpose: a QDateTime in
// local time asks the system for the time zone on every conversion, which made a long
// order list crawl.
struct Moment {
    QDate date;
    QTime time;
};

// Returns an empty Moment (invalid date) when the first ten characters are not an ISO date;
// MomentTexts turns that into an empty cell.
Moment momentOf(const QString &value)
{
    const QString text = value.trimmed();
    // "yyyy-MM-dd HH:mm:ss" or with a "T"; seconds and fractions optional.
    const QDate date = QDate::fromString(text.left(10), Qt::ISODate);
    if (!date.isValid())
        return {};
    QTime time(0, 0);
    // Index 10 is the separator, space or "T", and is skipped either way; a text of 11 characters
    // or fewer keeps midnight.
    if (text.size() > 11) {
        // Eight characters from index 11 read as HH:mm:ss; when only "HH:mm" follows, this fails
        // and the five-character form is tried next.
        time = QTime::fromString(text.mid(11, 8), Qt::ISODate);
        if (!time.isValid())
            time = QTime::fromString(text.mid(11, 5), QStringLiteral("HH:mm"));
    }
    // A time that parses in neither form falls back to midnight rather than dropping the date.
    return {date, time.isValid() ? time : QTime(0, 0)};
}

// Formatting a date through the locale is slow and a list repeats the same days and
// times many times: each distinct one is formatted once per refresh.
class MomentTexts
{
public:
    // Only a reference is kept: the locale must outlive this object, as in RefreshOrderList, where
    // it is declared first.
    explicit MomentTexts(const QLocale &locale) : m_locale(locale) {}
    QString text(const QString &value)
    {
        const Moment m = momentOf(value);
        if (!m.date.isValid())
            return {};
        // operator[] inserts a null string for a new day, so isNull marks a day not yet formatted.
        // Keyed by Julian day number.
        QString &day = m_days[m.date.toJulianDay()];
        if (day.isNull())
            day = m_locale.toString(m.date, QLocale::ShortFormat);
        // Keyed by milliseconds since midnight, so equal clock times share one formatted text.
        QString &clock = m_times[m.time.msecsSinceStartOfDay()];
        if (clock.isNull())
            clock = m_locale.toString(m.time, QLocale::ShortFormat);
        return day + QLatin1Char(' ') + clock;
    }

private:
    const QLocale &m_locale;
    QHash<qint64, QString> m_days;
    QHash<int, QString> m_times;
};

// Thousands separators and exactly two decimals; the fourth-decimal rest rounds half away from zero.
QString priceText(const Money &price, const QLocale &locale)
{
    // Units are ten-thousandths. Example: 123456 units gives magnitude 123456, 1234 hundredths
    // plus 1 for the remainder 56, so 1235 and the text "12" + decimal point + "35".
    const int64_t units = price.units();
    const int64_t magnitude = units < 0 ? -units : units;
    const int64_t hundredths = magnitude / 100 + (magnitude % 100 >= 50 ? 1 : 0);
    QString text = locale.toString(qlonglong(hundredths / 100)) + locale.decimalPoint() +
                   QStringLiteral("%1").arg(int(hundredths % 100), 2, 10, QLatin1Char('0'));
    // The sign is added only when the rounded value is not zero: -49 units rounds to 0 hundredths
    // and prints as 0.00 without a minus sign.
    if (units < 0 && hundredths != 0)
        text.prepend(locale.negativeSign());
    return text;
}

// 0 gives an empty cell, -1 the translated word for the medium, and any other value its number.
QString idCentraText(int id)
{
    if (id == 0)
        return {};
    if (id == -1)
        return QCoreApplication::translate("TMainF", "Médium");
    return QString::number(id);
}

QPixmap logoPixmap()
{
    const QString name = QStringLiteral("Lumora");
    QFont font = QApplication::font();
    font.setPixelSize(22);
    font.setBold(true);
    const int textWidth = QFontMetrics(font).horizontalAdvance(name);
    const int height = 44;
    // 40 pixels on the left hold the disc drawn at x 11..31, then the text, then a 14-pixel right
    // margin.
    const int width = 40 + textWidth + 14;
    QPixmap pixmap(width, height);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x0b, 0x3d, 0x6e));
    p.drawRoundedRect(QRectF(0.5, 0.5, width - 1, height - 1), 8, 8);
    p.setBrush(QColor(0xf2, 0xa9, 0x00));
    p.drawEllipse(QRectF(11, 12, 20, 20));
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(40, 0, textWidth + 4, height), Qt::AlignVCenter | Qt::AlignLeft, name);
    return pixmap;
}

} // namespace

// Argument 0 is the program itself; only argument 1 is compared, without regard to case.
bool TMainF::testArgumentGiven(const QStringList &arguments)
{
    // Only the first argument counts; the rest are ignored.
    return arguments.size() > 1 && arguments.at(1).compare(QLatin1String("TEST"), Qt::CaseInsensitive) == 0;
}

// Goes through folderRule, so an out-of-range index gives the clamped folder's name.
QString TMainF::folderName(int index)
{
    return folderRule(index).name;
}

TMainF::TMainF(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("MainF"));
    // The caption is shown as it is: no application display name is set, which Qt would
    // append to every window's caption.
    setWindowTitle(kCaption());

    // Order matters: menus add the actions built here, the top panel reparents the menu bar built
    // by buildMenus, and the columns are fitted only once the list exists.
    buildActions();
    buildMenus();
    setMenuWidget(buildTopPanel());
    buildOrderList();
    setCentralWidget(m_list);
    statusBar()->setObjectName(QStringLiteral("StatusBar1"));
    // Fits to the header texts only, since the list is still empty.
    fitColumns(ColumnFit(m_list, m_list->header()));

    // A window 600 pixels wide or less is refused.
    setMinimumWidth(601);
    resize(677, 507);
    // A saved placement wins; otherwise the default 677 by 507 size is centred on the primary
    // screen.
    if (!WindowPlacement::restore(this)) {
        if (const QScreen *screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    }
}

TMainF::~TMainF() = default;

// Added to the window too, so its shortcut works even where no menu or toolbar shows it. The
// action stays disabled, whatever enableForFolder asks, until connectCommand registers it.
QAction *TMainF::makeAction(const char *objectName, const QString &caption, const QString &hint)
{
    auto *action = new QAction(caption, this);
    action->setObjectName(QLatin1String(objectName));
    if (!hint.isEmpty()) {
        action->setToolTip(hint);
        action->setStatusTip(hint);
    }
    // Usable only once it has a handler (connectCommand).
    action->setEnabled(false);
    addAction(action);
    return action;
}

// Open, transfer, medium and price-list actions get no handler here; setArchive, setTransferWindow
// and setPriceListWindow connect them once their objects exist.
void TMainF::buildActions()
{
    QStyle *st = style();
    acNova = makeAction("acNova", tr("Nová zakázka"), tr("Nová zakázka"));
    acNova->setIcon(st->standardIcon(QStyle::SP_FileIcon));
    acNovaNormal = makeAction("acNovaNormal", tr("Normal"));
    acNovaNormal->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    acNovaExpress = makeAction("acNovaExpress", tr("Expres"));
    acNovaExpress->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    acNovaHobby = makeAction("acNovaHobby", tr("Hobby"));
    acNovaHobby->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
    acOpen = makeAction("acOpen", tr("Otveřít"), tr("Otevřít zakázku"));
    acOpen->setIcon(st->standardIcon(QStyle::SP_DialogOpenButton));
    acPotvrd = makeAction("acPotvrd", tr("Potvrdit zakázku"), tr("Potvrdit zakázku"));
    acPotvrd->setIcon(st->standardIcon(QStyle::SP_DialogApplyButton));
    acZrusZak = makeAction("acZrusZak", tr("Smazat zakázku"), tr("Smazat zakázku"));
    acZrusZak->setIcon(st->standardIcon(QStyle::SP_TrashIcon));
    acUnmark = makeAction("acUnmark", tr("Zpět do rozpracovaných"),
                          tr("Zakázku zpět do rozpracovaných"));
    acUnmark->setIcon(st->standardIcon(QStyle::SP_ArrowBack));
    acTransmit = makeAction("acTransmit", tr("Přenos souborů"),
                            tr("Přenos zakázek do laboratoře"));
    acTransmit->setIcon(st->standardIcon(QStyle::SP_DriveNetIcon));
    acCopyMOP = makeAction("acCopyMOP", tr("Kopírovat na médium"),
                           tr("Kopírovat vybrané zakázky na přenosné médium"));
    acCopyMOP->setIcon(st->standardIcon(QStyle::SP_DriveFDIcon));
    acConfirmMOP = makeAction("acConfirmMOP", tr("Potvrdit přenos na médium"),
                              tr("Potvrdit úspěšné načtení přenosného média v centrále"));
    acSetup = makeAction("acSetup", tr("Nastavení"));
    acCenaPrace = makeAction("acCenaPrace", tr("Ceník prací"));
    acEditujSnimek = makeAction("acEditujSnimek", tr("Ú&prava snímku"));
    acMaska = makeAction("acMaska", tr("&Vytvoření z masky"));
    acKalibrace = makeAction("acKalibrace", tr("Kalibrační snímek"),
                             tr("Zobrazení kalibračního snímku"));
    acKalibrace->setIcon(st->standardIcon(QStyle::SP_FileDialogContentsView));
    acAbout = makeAction("acAbout", tr("O aplikaci"));

    m_newOrderMenu = new QMenu(this);
    m_newOrderMenu->setObjectName(QStringLiteral("pmNovaZakazka"));
    m_newOrderMenu->addActions({acNovaNormal, acNovaExpress, acNovaHobby});
    // Gives the toolbar button its arrow; the button itself goes through acNovaExecute, which pops
    // up the same menu.
    acNova->setMenu(m_newOrderMenu);

    // The order menu names the open command properly; the action keeps its own caption.
    mnOpen = new QAction(tr("Otevřít"), this);
    mnOpen->setObjectName(QStringLiteral("mnOpen"));
    mnOpen->setStatusTip(acOpen->statusTip());
    // Copied once because enabledChanged reports only later changes; from then on the connection
    // keeps the two in step.
    mnOpen->setEnabled(acOpen->isEnabled());
    connect(mnOpen, &QAction::triggered, acOpen, &QAction::trigger);
    connect(acOpen, &QAction::enabledChanged, mnOpen, &QAction::setEnabled);

    mnNapoveda = new QAction(tr("Ná&pověda"), this);
    mnNapoveda->setObjectName(QStringLiteral("mnNapoveda"));

    connectCommand(acNova, &TMainF::acNovaExecute);
    connectCommand(acNovaNormal, [](TMainF *w) { w->CreateOrder(Orders::Normal); });
    connectCommand(acNovaExpress, [](TMainF *w) { w->CreateOrder(Orders::Express); });
    connectCommand(acNovaHobby, [](TMainF *w) { w->CreateOrder(Orders::Hobby); });
    connectCommand(acPotvrd, &TMainF::acPotvrdExecute);
    connectCommand(acZrusZak, &TMainF::acZrusZakExecute);
    connectCommand(acUnmark, &TMainF::acUnmarkExecute);
    connectCommand(acKalibrace, &TMainF::acKalibraceExecute);
    connectCommand(acEditujSnimek, &TMainF::acEditujSnimekExecute);
    connectCommand(acMaska, [](TMainF *w) {
        if (w->m_dm)
            CreateFromMask(*w->m_dm, nullptr, w);
    });
    connectCommand(acAbout, &TMainF::acAboutExecute);
    // Connected directly rather than through connectCommand, so this action is not in m_handled
    // and stays enabled.
    connect(mnNapoveda, &QAction::triggered, this,
            [this] { runGuarded(this, [this] { mnNapovedaClick(); }); });
}

void TMainF::buildMenus()
{
    // The menu bar is one of the top panel's bands, not the window's own.
    auto *bar = m_menuBar = new QMenuBar;
    bar->setObjectName(QStringLiteral("MainMenu"));
    // Kept inside the window so it can sit in the top panel's band instead of a platform-wide menu
    // bar.
    bar->setNativeMenuBar(false);

    QMenu *mnAplikace = bar->addMenu(tr("&Aplikace"));
    mnAplikace->setObjectName(QStringLiteral("mnAplikace"));
    mnAplikace->addAction(acTransmit);
    QMenu *mnPreklad = mnAplikace->addMenu(tr("Preklad"));
    mnPreklad->setObjectName(QStringLiteral("mnPreklad"));
    BuildLanguageMenu(mnPreklad, homeFolder());
    mnAplikace->addActions({acCenaPrace, acSetup, acKalibrace, acAbout});

    QMenu *mnZakazka = bar->addMenu(tr("&Zakázka"));
    mnZakazka->setObjectName(QStringLiteral("mnZakazka"));
    mnZakazka->addAction(acNova);
    mnZakazka->addActions({mnOpen, acPotvrd, acZrusZak, acCopyMOP, acConfirmMOP});

    QMenu *mnNastroje = bar->addMenu(tr("&Nástroje"));
    mnNastroje->setObjectName(QStringLiteral("mnNastroje"));
    mnNastroje->addActions({acEditujSnimek, acMaska});

    bar->addAction(mnNapoveda);

    // The list's context menu, with Open as its default entry.
    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("PopupMenu1"));
    m_popup->addAction(acOpen);
    m_popup->setDefaultAction(acOpen);
    QFont bold = acOpen->font();
    bold.setBold(true);
    // The font is set on the action itself, so Open appears bold wherever acOpen is shown.
    acOpen->setFont(bold);
    m_popup->addActions({acPotvrd, acZrusZak});
    m_popup->addSeparator();
    m_popup->addAction(acNova);
    m_popup->addSeparator();
    m_popup->addActions({acCopyMOP, acConfirmMOP});
}

// Must run after buildMenus: the menu bar built there is reparented into this panel.
QWidget *TMainF::buildTopPanel()
{
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("pnTop"));

    m_menuBar->setParent(panel);

    auto *tbCommands = new QToolBar(panel);
    tbCommands->setObjectName(QStringLiteral("tbPrikazy"));
    tbCommands->setIconSize(QSize(20, 20));
    tbCommands->setMovable(false);
    auto *btNova = new QToolButton(tbCommands);
    btNova->setObjectName(QStringLiteral("btNovaZakazka"));
    btNova->setDefaultAction(acNova);
    btNova->setPopupMode(QToolButton::MenuButtonPopup);
    btNova->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    tbCommands->addWidget(btNova);
    tbCommands->addActions({acPotvrd, acTransmit, acZrusZak, acUnmark, acKalibrace});

    auto *tbFolder = new QToolBar(panel);
    tbFolder->setObjectName(QStringLiteral("tbSlozka"));
    tbFolder->setMovable(false);
    auto *lbSlozka = new QLabel(tr("&Složka : "), tbFolder);
    lbSlozka->setObjectName(QStringLiteral("lbSlozka"));
    m_cbSlozka = new QComboBox(tbFolder);
    m_cbSlozka->setObjectName(QStringLiteral("cbSlozka"));
    const QStyle::StandardPixmap folderIcons[] = {QStyle::SP_DirOpenIcon, QStyle::SP_DirLinkIcon,
                                                  QStyle::SP_DirClosedIcon};
    // Item index equals folder index, which currentFolder and folderRule rely on.
    for (int i = 0; i < 3; ++i)
        m_cbSlozka->addItem(style()->standardIcon(folderIcons[i]), folderName(i));
    m_cbSlozka->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    lbSlozka->setBuddy(m_cbSlozka);
    tbFolder->addWidget(lbSlozka);
    tbFolder->addWidget(m_cbSlozka);
    // User changes go through ShowFolder; when ShowFolder sets the index itself it blocks the
    // signal, so the two do not call each other.
    connect(m_cbSlozka, &QComboBox::currentIndexChanged, this,
            [this](int index) { runGuarded(this, [this, index] { ShowFolder(index); }); });

    m_logo = new QLabel(panel);
    m_logo->setObjectName(QStringLiteral("imLogo"));
    m_logo->setPixmap(logoPixmap());
    m_logo->setCursor(Qt::PointingHandCursor);
    // The filter turns a left click on the logo into the About command.
    m_logo->installEventFilter(this);

    // Three bands one above the other, so that none is cut at the narrowest allowed width.
    auto *band = new QVBoxLayout;
    band->setSpacing(0);
    band->addWidget(m_menuBar);
    band->addWidget(tbCommands);
    band->addWidget(tbFolder);
    auto *layout = new QHBoxLayout(panel);
    layout->setContentsMargins(0, 0, 6, 0);
    layout->addLayout(band, 1);
    layout->addWidget(m_logo, 0, Qt::AlignRight | Qt::AlignVCenter);
    return panel;
}

void TMainF::buildOrderList()
{
    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("LView"));
    m_list->setRootIsDecorated(false);
    m_list->setItemsExpandable(false);
    m_list->setUniformRowHeights(true);
    m_list->setAllColumnsShowFocus(true);
    // Rows stay in the order ReadOrderList returns them.
    m_list->setSortingEnabled(false);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setColumnCount(int(std::size(kColumns)));
    QTreeWidgetItem *header = m_list->headerItem();
    for (int c = 0; c < int(std::size(kColumns)); ++c) {
        header->setText(c, tr(kColumns[c].caption));
        header->setTextAlignment(c, (kColumns[c].right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    }
    header->setText(ColDate, folderRule(0).dateCaption);
    m_list->header()->setStretchLastSection(false);
    m_list->header()->setSectionsMovable(false);
    // A column the user sized keeps its width; the note takes whatever room is left.
    connect(m_list->header(), &QHeaderView::sectionResized, this, [this](int column, int, int width) {
        if (m_fittingColumns)
            return;
        m_userWidths.insert(column, width);
        fitNoteColumn();
    });
    // The viewport filter refits the note column on resize; the list filter handles Enter and
    // Delete.
    m_list->viewport()->installEventFilter(this);
    m_list->installEventFilter(this);

    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_list, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { m_popup->popup(m_list->viewport()->mapToGlobal(pos)); });
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this] { LViewDblClick(); });
}

// Registers the action in m_handled, which enableForFolder requires before enabling anything, and
// enables it at once; the setters check m_handled first so each action gets one connection. The
// handler runs inside runGuarded.
void TMainF::connectCommand(QAction *action, std::function<void(TMainF *)> handler)
{
    m_handled.insert(action);
    action->setEnabled(true);
    connect(action, &QAction::triggered, this,
            [this, handler] { runGuarded(this, [this, &handler] { handler(this); }); });
}

// Returns 0 without a data module or order store. Orders::CreateOrder gets a callback that lets
// the user choose a collection point starting from the current one.
int TMainF::CreateOrder(int type)
{
    if (!m_dm || !m_orders)
        return 0;
    const int id = m_orders->CreateOrder(type, [this](const QString &current) {
        return ChooseCollectionPoint(*m_dm, current, this);
    });
    // The list is re-read only when the in-progress folder is shown; the new order then opens in
    // its editor, and OpenOrder does nothing for an id of 0 or below.
    if (currentFolder() == FolderInProgress)
        RefreshOrderList();
    OpenOrder(id);
    return id;
}

// OpenOrder(int) refuses without an archive, so Open gets its handler only here.
void TMainF::setArchive(TArchiv *archiv)
{
    m_archiv = archiv;
    if (archiv && !m_handled.contains(acOpen))
        connectCommand(acOpen, [](TMainF *w) { w->OpenOrder(); });
    // Marking an order sent removes its archive pictures: the media commands need the archive.
    if (archiv && !m_handled.contains(acCopyMOP)) {
        connectCommand(acCopyMOP, &TMainF::acCopyMOPExecute);
        connectCommand(acConfirmMOP, &TMainF::acConfirmMOPExecute);
        // Usable only where the folder rules allow.
        enableForFolder(acCopyMOP, folderRule(currentFolder()).copyToMedium);
        enableForFolder(acConfirmMOP, folderRule(currentFolder()).confirmMedium);
    }
}

void TMainF::setTransferWindow(TPrenosF *window)
{
    m_transfer = window;
    if (window && !m_handled.contains(acTransmit))
        connectCommand(acTransmit, &TMainF::acTransmitExecute);
}

void TMainF::setPriceListWindow(TPraceF *window)
{
    m_priceList = window;
    if (window && !m_handled.contains(acCenaPrace))
        connectCommand(acCenaPrace, [](TMainF *w) {
            if (w->m_priceList)
                w->m_priceList->ShowModal();
        });
}

TPrenosF *TMainF::transferWindow() const
{
    return m_transfer.data();
}

void TMainF::acTransmitExecute()
{
    if (!m_transfer)
        return;
    // Every order editor closes first (each may refuse); the run must not send an
    // order that is still being changed.
    if (!closeOrderEditors())
        return;
    // Modal; the list is re-read afterwards so it shows the orders as the run left them.
    m_transfer->exec();
    RefreshOrderList();
}

void TMainF::OpenOrder()
{
    // Uses the first selected row; nothing happens when no row is selected.
    if (const std::optional<int> order = selectedOrder())
        OpenOrder(*order);
}

TFZakazka *TMainF::OpenOrder(int orderId)
{
    if (!m_dm || !m_orders || !m_archiv || orderId <= 0)
        return nullptr;
    // One editor per order: an open one is restored, raised and focused instead of a second being
    // made.
    if (TFZakazka *open = m_editors.value(orderId)) {
        open->showNormal();
        open->raise();
        open->activateWindow();
        return open;
    }
    auto *editor = new TFZakazka(*m_dm, *m_archiv, *m_orders, this);
    // Set before show, since showing the editor opens the order.
    editor->setOrderID(orderId);
    // The preview window is created on first need and shared by every editor.
    editor->setPreviewWindow(previewWindow());
    m_editors.insert(orderId, editor);
    connect(editor, &TFZakazka::orderChanged, this, [this] { scheduleRefresh(); });
    // The entry is removed when the editor reports closing, so a later OpenOrder for that id
    // builds a fresh editor.
    connect(editor, &TFZakazka::closed, this, [this](int id) {
        m_editors.remove(id);
        scheduleRefresh();
    });
    editor->show();
    return editor;
}

QList<TFZakazka *> TMainF::orderEditors() const
{
    QList<TFZakazka *> editors;
    // Entries whose editor has already been destroyed read as null and are skipped.
    for (const QPointer<TFZakazka> &editor : m_editors)
        if (editor)
            editors << editor.data();
    return editors;
}

bool TMainF::closeOrderEditors()
{
    // Iterates a copy, since each close removes its editor from m_editors. Stops at the first
    // editor that refuses; the ones after it stay open.
    for (TFZakazka *editor : orderEditors()) {
        if (!editor->close())
            return false;
        // Lets events queued by this close be handled before the next editor is asked.
        QCoreApplication::processEvents();
    }
    return true;
}

// Several change signals within one event-loop turn give one re-read. The flag is cleared before
// the refresh runs, so a change signalled during the refresh schedules another.
void TMainF::scheduleRefresh()
{
    if (m_refreshScheduled)
        return;
    m_refreshScheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_refreshScheduled = false;
        runGuarded(this, [this] { RefreshOrderList(); });
    });
}

void TMainF::acPotvrdExecute()
{
    const std::optional<int> order = selectedOrder();
    if (!order || !m_orders)
        return;
    m_orders->ConfirmOrder(*order);
    RefreshOrderList();
}

void TMainF::acZrusZakExecute()
{
    const std::optional<int> order = selectedOrder();
    if (!order || !m_orders)
        return;
    // The list is re-read only when DeleteOrder returns true.
    if (m_orders->DeleteOrder(*order))
        RefreshOrderList();
}

void TMainF::acUnmarkExecute()
{
    const std::optional<int> order = selectedOrder();
    if (!order || !m_orders)
        return;
    m_orders->UnconfirmOrder(*order);
    RefreshOrderList();
}

// Acts on every selected row; only the folder whose rule allows several rows also enables the
// medium commands.
void TMainF::acCopyMOPExecute()
{
    const QList<int> orders = selectedOrders();
    if (orders.isEmpty() || !m_dm || !m_archiv)
        return;
    const WaitCursor wait;
    MediaHandover(*m_dm, *m_archiv).CopyToMedia(orders);
    RefreshOrderList();
}

void TMainF::acConfirmMOPExecute()
{
    const QList<int> orders = selectedOrders();
    if (orders.isEmpty() || !m_dm || !m_archiv)
        return;
    const WaitCursor wait;
    MediaHandover(*m_dm, *m_archiv).ConfirmMedia(orders);
    RefreshOrderList();
}

// An action without a handler stays disabled whatever the folder allows.
void TMainF::enableForFolder(QAction *action, bool appliesHere)
{
    action->setEnabled(appliesHere && m_handled.contains(action));
}

QString TMainF::homeFolder() const
{
    return m_dm ? m_dm->homeFolder() : Home::folder();
}

void TMainF::setPreviewWindow(TPreviewF *preview)
{
    m_preview = preview;
}

// Created on first call and reused while it exists.
TPreviewF *TMainF::previewWindow()
{
    if (!m_preview)
        m_preview = new TPreviewF(this);
    return m_preview;
}

int TMainF::currentFolder() const
{
    return m_cbSlozka->currentIndex();
}

void TMainF::ShowFolder(int index)
{
    // Indexes outside the three folders are ignored.
    if (index < 0 || index > 2)
        return;
    if (m_cbSlozka->currentIndex() != index) {
        const QSignalBlocker quiet(m_cbSlozka);
        m_cbSlozka->setCurrentIndex(index);
    }
    const FolderRule &rule = folderRule(index);
    m_list->headerItem()->setText(ColDate, rule.dateCaption);
    enableForFolder(acPotvrd, rule.confirm);
    enableForFolder(acZrusZak, rule.remove);
    enableForFolder(acUnmark, rule.unmark);
    enableForFolder(acCopyMOP, rule.copyToMedium);
    enableForFolder(acConfirmMOP, rule.confirmMedium);
    // The selection is cleared before the mode changes, so no multi-row selection carries into
    // single selection; the list is re-read last.
    m_list->clearSelection();
    m_list->setSelectionMode(rule.severalRows ? QAbstractItemView::ExtendedSelection
                                              : QAbstractItemView::SingleSelection);
    RefreshOrderList();
}

void TMainF::RefreshOrderList()
{
    if (!m_dm) {
        m_list->clear();
        return;
    }
    const WaitCursor wait;
    const FolderRule &rule = folderRule(currentFolder());
    // Rows are read in full before the list changes, so a failed read leaves it as it was.
    const QList<OrderListRow> orders = ReadOrderList(m_dm->userDb(), rule.status);
    QList<QTreeWidgetItem *> rows;
    rows.reserve(orders.size());
    // Declared before moments, which holds a reference to it.
    const QLocale locale;
    MomentTexts moments(locale);
    ColumnFit fit(m_list, m_list->header());
    // Alignment is the same in every row: set once on a prototype and cloned.
    QTreeWidgetItem prototype;
    for (int c = 0; c < int(std::size(kColumns)); ++c)
        prototype.setTextAlignment(c, (kColumns[c].right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    for (const OrderListRow &o : orders) {
        QTreeWidgetItem *item = prototype.clone();
        // The order id rides in the date column's user data; selectedOrder and selectedOrders read
        // it back from there.
        item->setData(ColDate, Qt::UserRole, o.id);
        item->setText(ColDate, moments.text(o.date));
        item->setText(ColCena, priceText(o.price, locale));
        // Only bit 0 of special is shown, as "CD".
        item->setText(ColCD, (o.special & 1) ? QStringLiteral("CD") : QString());
        item->setText(ColIDCentra, idCentraText(o.idCentra));
        item->setText(ColSberna, o.point);
        item->setText(ColSouboru, QString::number(o.files));
        item->setText(ColVelikost, FormatSize(o.size, locale));
        item->setText(ColTyp, Orders::typeText(o.type));
        item->setText(ColPozn, o.note);
        rows.append(item);
        // The note column is left out of the fit: it takes whatever width is left.
        for (int c = 0; c < ColPozn; ++c)
            fit.add(c, item->text(c));
    }
    // Cleared and refilled in one step, with rows built beforehand.
    m_list->clear();
    m_list->addTopLevelItems(rows);
    fitColumns(fit);
}

// Columns the user sized keep their width; the note column's content width becomes its minimum
// before it is stretched into the remaining room.
void TMainF::fitColumns(const ColumnFit &fit)
{
    QHeaderView *header = m_list->header();
    // Set so the sectionResized handler does not record these widths as the user's.
    m_fittingColumns = true;
    for (int c = 0; c < ColPozn; ++c)
        if (!m_userWidths.contains(c))
            header->resizeSection(c, fit.width(c, kColumns[c].width));
    m_noteMinimum = fit.width(ColPozn, kColumns[ColPozn].width);
    m_fittingColumns = false;
    fitNoteColumn();
}

// A note column the user sized is left alone; otherwise it gets ColumnFit::lastColumnWidth for the
// current viewport width and m_noteMinimum.
void TMainF::fitNoteColumn()
{
    if (m_userWidths.contains(ColPozn))
        return;
    QHeaderView *header = m_list->header();
    m_fittingColumns = true;
    header->resizeSection(ColPozn, ColumnFit::lastColumnWidth(header, m_list->viewport()->width(), m_noteMinimum));
    m_fittingColumns = false;
}

// Walks the rows in list order and returns the first selected one's order id, or nothing when no
// row is selected.
std::optional<int> TMainF::selectedOrder() const
{
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = m_list->topLevelItem(i);
        if (item->isSelected())
            return item->data(ColDate, Qt::UserRole).toInt();
    }
    return std::nullopt;
}

QList<int> TMainF::selectedOrders() const
{
    QList<int> orders;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = m_list->topLevelItem(i);
        if (item->isSelected())
            orders << item->data(ColDate, Qt::UserRole).toInt();
    }
    return orders;
}

void TMainF::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Only the first show fills the list; later shows, such as after minimising, leave it alone.
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    runGuarded(this, [this] { ShowFolder(FolderInProgress); });
    if (m_startedWithTest)
        // After the window is on screen, as the transfer window opens over it.
        QTimer::singleShot(0, this, [this] {
            if (acTransmit->isEnabled())
                acTransmit->trigger();
        });
}

void TMainF::closeEvent(QCloseEvent *event)
{
    // Saved before the base close handling; open order editors are not closed here.
    WindowPlacement::save(this);
    QMainWindow::closeEvent(event);
}

bool TMainF::eventFilter(QObject *watched, QEvent *event)
{
    if (m_list && watched == m_list->viewport() && event->type() == QEvent::Resize)
        fitNoteColumn();
    if (m_list && watched == m_list && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Any modifier other than the keypad one lets the key pass through, so Ctrl+Delete is not
        // taken; OR-ing in the keypad flag makes the keypad Enter count like Return.
        if ((key->modifiers() | Qt::KeypadModifier) != Qt::KeypadModifier)
            return QMainWindow::eventFilter(watched, event);
        // Enter opens the order in the row, Delete deletes it (asking first), as their commands do.
        QAction *command = nullptr;
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            command = acOpen;
        else if (key->key() == Qt::Key_Delete)
            command = acZrusZak;
        if (command) {
            if (command->isEnabled() && selectedOrder())
                command->trigger();
            // Enter and Delete are consumed even when the command is disabled or nothing is
            // selected, so the tree never acts on them itself.
            return true;
        }
    }
    // Only a left-button release on the logo is taken; other buttons pass on.
    if (watched == m_logo && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        if (acAbout->isEnabled())
            acAbout->trigger();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void TMainF::acNovaExecute()
{
    // The button itself (not its arrow) offers the same three commands where the mouse is.
    m_newOrderMenu->popup(QCursor::pos());
}

void TMainF::acKalibraceExecute()
{
    previewWindow()->ShowPreview(homeFolder() + QStringLiteral("Kalibrace.JPG"));
}

void TMainF::acEditujSnimekExecute()
{
    // The editor asks and reports through the data module's interaction once it exists.
    static GuiInteraction fallback;
    TUpravaF::openEmpty(m_dm ? m_dm->ui() : static_cast<Interaction &>(fallback));
}

void TMainF::acAboutExecute()
{
    TSplashF about(this);
    if (m_dm)
        about.readSettings(*m_dm);
    about.exec();
}

void TMainF::mnNapovedaClick()
{
    // The help page sits under the home folder, the same folder that holds the calibration
    // picture.
    const QString help = homeFolder() + QStringLiteral("HELP/OfflineHelp.htm");
    // Without a program that opens web pages nothing would happen at all.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(help)))
        throw PixlaneError(tr("Nápovědu nelze otevřít: v systému není nastaven program pro "
                                          "zobrazení webových stránek.\nNápověda je v souboru\n%1")
                               .arg(QDir::toNativeSeparators(help)));
}

void TMainF::LViewDblClick()
{
    // Goes through acOpen, so a double click opens nothing until setArchive has given Open its
    // handler.
    if (acOpen->isEnabled())
        acOpen->trigger();
}
