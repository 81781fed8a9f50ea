/*
 * Exercises the order client's main window through Google Test and Qt widgets. It covers the frame
 * and captions, the list columns, command texts and states, the folder chooser, row texts, the
 * order commands, and the help and calibration files. Fixtures build in layers: MainWindow clears
 * the window's stored settings, MainWindowWithOrders adds a started data module on a fresh test
 * home with scripted prompts, and MainWindowCommands adds an archive and an Orders service and
 * shows the window. Results are read back through the order list, whose column 0 carries each
 * order's id under Qt::UserRole, and through actions found by object name. Prompts are answered by
 * queued answers, or with an auto-answer environment variable set, by capturing the message line
 * written to standard error.
 */
#include "DM.h"
#include "Orders.h"
#include "Pictures.h"
#include "Sql.h"
#include "TArchiv.h"
#include "TSbernaF.h"
#include "EnvGuard.h"
#include "ScriptedInteraction.h"
#include "TMainF.h"
#include "TFZakazka.h"
#include "TPreviewF.h"
#include "TProgressF.h"
#include "TSplashF.h"
#include "TestHome.h"
#include "UrlRecorder.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QFile>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSettings>
#include <QSqlQuery>
#include <QStyle>
#include <QTreeWidget>
#include <QWindow>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace
{

// Thousands separator in expected figures, e.g. a price of 1234.5 is listed as "1", this
// character, then "234,50".
const QChar nbsp(0x00A0);

// Finds the order list by object name; gives null if the window has no such child, which only
// OrderListColumns asserts against.
QTreeWidget *orderList(TMainF &w)
{
    return w.findChild<QTreeWidget *>(QStringLiteral("LView"));
}
// Looks an action up by its object name, so a renamed action makes the caller dereference null.
QAction *action(TMainF &w, const char *name)
{
    return w.findChild<QAction *>(QLatin1String(name));
}

// The caption the window system shows. Qt appends " — " and the application display
// name to every window's title that does not already end with it, once a display name
// was set; one never set follows the application name.
QString shownCaption(const QWidget &w)
{
    // A widget gets a window handle only once it has a native window, e.g. after show(); without
    // one the title is taken as empty.
    const QString title = w.windowHandle() ? w.windowHandle()->title() : QString();
    const QString name = QCoreApplication::applicationName();
    // Probe: a display name never set follows the application name, so changing the name changes
    // it too; if it still differs from the changed name, one was set explicitly.
    QCoreApplication::setApplicationName(name + QStringLiteral(".probe"));
    const bool displayNameSet = QGuiApplication::applicationDisplayName() != QCoreApplication::applicationName();
    // The name is restored before the display name is read, so the result and later tests see the
    // real names.
    QCoreApplication::setApplicationName(name);
    const QString displayName = QGuiApplication::applicationDisplayName();
    // With display name "X", a title "O aplikaci" becomes "O aplikaci — X"; a title already ending
    // in "X", or no display name set, comes back unchanged.
    if (!displayNameSet || title.endsWith(displayName))
        return title;
    return title + QStringLiteral(" — ") + displayName;
}

// Every window starts from "never opened before".
class MainWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Removes the window's whole settings group, so a placement stored by another test, such
        // as PlacementComesBack, cannot change size or position here.
        QSettings(QStringLiteral("ORVANE"), QStringLiteral("Pixlane")).remove(QStringLiteral("TMainF"));
    }
};

// A started data module on a fresh home, and a way to put orders into it.
class MainWindowWithOrders : public MainWindow
{
protected:
    void SetUp() override
    {
        // The base step runs first so the stored settings are cleared before the data module and
        // window are wired together.
        MainWindow::SetUp();
        // The data module prompts through the scripted interaction ui, so tests can queue its
        // answers; the fixture owns the module and the window gets only a raw pointer.
        dm = home.startDm(ui);
        window.setDataModule(dm.get());
    }

    // Writes a row straight into the zakazka table and returns its id, which is what the list
    // stores under Qt::UserRole of column 0.
    int insertOrder(const QVariantMap &values) { return insertRow(dm->userDb(), QStringLiteral("zakazka"), values); }

    // Ids in the order the list shows them, so tests can check both content and sequence.
    QList<int> listedOrders()
    {
        QList<int> ids;
        QTreeWidget *list = orderList(window);
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            ids << list->topLevelItem(i)->data(0, Qt::UserRole).toInt();
        return ids;
    }

    // Members are destroyed in reverse order, so the window goes before the data module it points
    // to, and the module before ui and the home.
    TestHome home;
    ScriptedInteraction ui;
    std::unique_ptr<TDM> dm;
    TMainF window;
};

TEST_F(MainWindow, FrameOnFirstOpen)
{
    // No settings exist here, so size and position are the first-open defaults.
    TMainF w;
    EXPECT_EQ(w.windowTitle(),
              QStringLiteral("Lumora - Offline client pro přípravu zakázky virtuální sběrny"));
    EXPECT_EQ(w.size(), QSize(677, 507));
    const QPoint screenCentre = QGuiApplication::primaryScreen()->availableGeometry().center();
    // Allows up to 2 pixels of Manhattan distance, room for halving odd differences between the
    // window and the available screen area.
    EXPECT_LE((w.geometry().center() - screenCentre).manhattanLength(), 2);

    QStringList menus;
    // Menu texts are compared raw, with their & mnemonic markers.
    for (QAction *a : w.findChild<QMenuBar *>()->actions())
        menus << a->text();
    EXPECT_EQ(menus, QStringList({"&Aplikace", "&Zakázka", "&Nástroje", "Ná&pověda"}));
}

// Each window's caption exactly as the system has it, with nothing appended.
TEST_F(MainWindowWithOrders, CaptionsAreShownExactly)
{
    // The chooser needs the data module; the other windows are built standalone.
    TSbernaF chooser(*dm, QString());
    TPreviewF preview;
    TProgressF progress;
    TSplashF about;
    struct Case {
        QWidget *window;
        QString caption;
    };
    const Case cases[] = {
        {&window, QStringLiteral("Lumora - Offline client pro přípravu zakázky virtuální sběrny")},
        {&chooser, QStringLiteral("Výběr sběrny")},
        {&preview, QStringLiteral("Náhled na obrázek")},
        {&progress, QStringLiteral("Práce s obrázkem")},
        {&about, QStringLiteral("O aplikaci")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.caption.toStdString());
        // Each window is shown so it has a native handle for shownCaption, then hidden so the next
        // one starts alone.
        c.window->show();
        EXPECT_EQ(c.window->windowTitle(), c.caption);
        EXPECT_EQ(shownCaption(*c.window), c.caption);
        c.window->hide();
    }
}

TEST_F(MainWindow, WidthOfSixHundredOrLessIsRefused)
{
    TMainF w;
    w.show();
    // 400, 600 and 601 all end at 601, so 601 is the least width kept, while 700 is taken as
    // asked.
    for (int asked : {400, 600, 601}) {
        w.resize(asked, 507);
        EXPECT_EQ(w.width(), 601) << asked;
    }
    w.resize(700, 507);
    EXPECT_EQ(w.width(), 700);
}

TEST_F(MainWindow, OrderListColumns)
{
    struct Column {
        QString caption;
        int width;
        bool right;
    };
    const Column columns[] = {
        {"Datum založení", 110, false}, {"Cena", 60, true},   {"CD", 35, false},
        {"ID Centra", 60, false},       {"Sběrna", 60, true}, {"Souborů", 52, true},
        {"Velikost", 65, true},         {"Typ", 50, false},   {"Poznámka", 250, false},
    };
    TMainF w;
    QTreeWidget *list = orderList(w);
    ASSERT_NE(list, nullptr);
    // Nine columns; a different count stops the test before columns[c] could be read past its end.
    ASSERT_EQ(list->columnCount(), int(std::size(columns)));
    EXPECT_EQ(list->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(list->selectionBehavior(), QAbstractItemView::SelectRows);
    for (int c = 0; c < list->columnCount(); ++c) {
        SCOPED_TRACE(columns[c].caption.toStdString());
        EXPECT_EQ(list->headerItem()->text(c), columns[c].caption);
        // The designed widths are minimums; the running font may need more.
        EXPECT_GE(list->header()->sectionSize(c), columns[c].width);
        // Only the right-alignment bit is checked: Cena, Sběrna, Souborů and Velikost are
        // right-aligned, the rest are not.
        EXPECT_EQ(bool(list->headerItem()->textAlignment(c) & Qt::AlignRight), columns[c].right);
    }
}

TEST_F(MainWindow, CommandsWithTheirTextsAndOnlyWorkingOnesEnabled)
{
    struct Command {
        const char *name;
        QString caption;
        QString hint;
        QKeySequence shortcut;
        bool enabled;
    };
    const Command commands[] = {
        {"acNova", "Nová zakázka", "Nová zakázka", {}, true},
        {"acNovaNormal", "Normal", "", QKeySequence(Qt::CTRL | Qt::Key_N), true},
        {"acNovaExpress", "Expres", "", QKeySequence(Qt::CTRL | Qt::Key_E), true},
        {"acNovaHobby", "Hobby", "", QKeySequence(Qt::CTRL | Qt::Key_H), true},
        {"acOpen", "Otveřít", "Otevřít zakázku", {}, false},
        {"acPotvrd", "Potvrdit zakázku", "Potvrdit zakázku", {}, true},
        {"acZrusZak", "Smazat zakázku", "Smazat zakázku", {}, true},
        {"acUnmark", "Zpět do rozpracovaných", "Zakázku zpět do rozpracovaných", {}, false},
        {"acTransmit", "Přenos souborů", "Přenos zakázek do laboratoře", {}, false},
        {"acCopyMOP", "Kopírovat na médium", "Kopírovat vybrané zakázky na přenosné médium", {}, false},
        {"acConfirmMOP",
         "Potvrdit přenos na médium",
         "Potvrdit úspěšné načtení přenosného média v centrále",
         {},
         false},
        {"acSetup", "Nastavení", "", {}, false},
        {"acCenaPrace", "Ceník prací", "", {}, false},
        {"acEditujSnimek", "Ú&prava snímku", "", {}, true},
        {"acMaska", "&Vytvoření z masky", "", {}, true},
        {"acKalibrace", "Kalibrační snímek", "Zobrazení kalibračního snímku", {}, true},
        {"acAbout", "O aplikaci", "", {}, true},
    };
    TMainF w;
    // Folder 0 is shown first, so the enabled states below are those of the working folder.
    w.ShowFolder(0);
    // An empty hint means no status tip and an empty key sequence means no shortcut.
    for (const Command &c : commands) {
        SCOPED_TRACE(c.name);
        QAction *a = action(w, c.name);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->text(), c.caption);
        EXPECT_EQ(a->statusTip(), c.hint);
        EXPECT_EQ(a->shortcut(), c.shortcut);
        EXPECT_EQ(a->isEnabled(), c.enabled);
    }
    // The order list's pop-up opens an order by default, shown in bold.
    auto *popup = w.findChild<QMenu *>(QStringLiteral("PopupMenu1"));
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->defaultAction(), action(w, "acOpen"));
    EXPECT_TRUE(popup->defaultAction()->font().bold());
}

// Only the first argument after the executable counts, matched whole and in any case: "TESTS", a
// later "TEST" or no argument at all give false.
TEST(MainWindowArguments, TestInAnyCaseAsFirstArgument)
{
    const QString exe = QStringLiteral("Pixlane");
    EXPECT_TRUE(TMainF::testArgumentGiven({exe, "TEST"}));
    EXPECT_TRUE(TMainF::testArgumentGiven({exe, "test"}));
    EXPECT_TRUE(TMainF::testArgumentGiven({exe, "Test", "x"}));
    EXPECT_FALSE(TMainF::testArgumentGiven({exe}));
    EXPECT_FALSE(TMainF::testArgumentGiven({exe, "TESTS"}));
    EXPECT_FALSE(TMainF::testArgumentGiven({exe, "x", "TEST"}));
}

TEST_F(MainWindow, PlacementComesBack)
{
    const QRect placed(40, 30, 720, 540);
    {
        // Building, closing and destroying the first window inside this block lets it store its
        // placement before `again` is built; `again` is never shown, so its geometry comes from
        // storage alone.
        TMainF w;
        w.show();
        w.setGeometry(placed);
        w.close();
    }
    TMainF again;
    EXPECT_EQ(again.size(), placed.size());
    EXPECT_EQ(again.geometry().topLeft(), placed.topLeft());
}

// --- folders ------------------------------------------------------------------------------

struct FolderCase {
    // Index in the chooser, and also the Status of the one order this folder lists.
    int folder;
    QString name;
    QString dateCaption;
    // Dates are listed as dd.MM.yy with the hour unpadded: "2024-01-05 08:15:00" gives "05.01.24
    // 8:15".
    QString dateText; // of the order dated for this folder's column
    // True where the list allows extended selection, false where it allows single selection.
    bool severalRows;
    QStringList disabledHere; // besides anything that has no handler yet
    QStringList enabledHere;
};

// Lets Google Test name a failing case by its folder number.
void PrintTo(const FolderCase &c, std::ostream *os)
{
    *os << "folder " << c.folder;
}

class Folders : public MainWindowWithOrders, public ::testing::WithParamInterface<FolderCase>
{
};

TEST_P(Folders, ChooserSwitchesRowsColumnCommandsAndSelection)
{
    // Three orders with Status 0, 1 and 2; each carries all three dates with different moments, so
    // the text in column 0 shows which date column the folder reads.
    const FolderCase &c = GetParam();
    // One order per status; each date column holds its own moment.
    const QVariantMap dates{{"DatumZalozeni", "2024-01-05 08:15:00"},
                            {"DatumPotvrzeni", "2024-02-06 09:25:00"},
                            {"DatumOdeslani", "2024-03-07 10:35:00"}};
    QList<int> ids;
    for (int status = 0; status < 3; ++status) {
        QVariantMap row = dates;
        row.insert("Status", status);
        ids << insertOrder(row);
    }
    window.show();
    ASSERT_EQ(listedOrders(), QList<int>{ids[0]}); // showing the window opens folder 0

    auto *chooser = window.findChild<QComboBox *>(QStringLiteral("cbSlozka"));
    // Switching to another index first makes the next call a real change even for folder 0, which
    // showing the window already opened, so the change handler runs in every case.
    chooser->setCurrentIndex((c.folder + 1) % 3);
    chooser->setCurrentIndex(c.folder);

    EXPECT_EQ(window.currentFolder(), c.folder);
    EXPECT_EQ(chooser->currentText(), c.name);
    QTreeWidget *list = orderList(window);
    EXPECT_EQ(list->headerItem()->text(0), c.dateCaption);
    ASSERT_EQ(listedOrders(), QList<int>{ids[c.folder]});
    EXPECT_EQ(list->topLevelItem(0)->text(0), c.dateText);
    EXPECT_EQ(list->selectionMode(),
              c.severalRows ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    // Only the listed actions are checked; others may differ per folder.
    for (const QString &name : c.disabledHere)
        EXPECT_FALSE(action(window, name.toLatin1().constData())->isEnabled()) << name.toStdString();
    for (const QString &name : c.enabledHere)
        EXPECT_TRUE(action(window, name.toLatin1().constData())->isEnabled()) << name.toStdString();
}

// The name generator gives the cases the names "0", "1" and "2"; folder 1 alone allows several
// rows and enables acUnmark.
INSTANTIATE_TEST_SUITE_P(
    AllThree, Folders,
    ::testing::Values(FolderCase{0,
                                 "Rozpracované zakázky",
                                 "Datum založení",
                                 "05.01.24 8:15",
                                 false,
                                 {"acUnmark", "acCopyMOP", "acConfirmMOP"},
                                 {"acPotvrd", "acZrusZak"}},
                      FolderCase{
                          1, "Zakázky k odeslání", "Datum potvrzení", "06.02.24 9:25", true, {"acPotvrd"},
                          {"acZrusZak", "acUnmark"}},
                      FolderCase{2,
                                 "Odeslané zakázky",
                                 "Datum odeslání",
                                 "07.03.24 10:35",
                                 false,
                                 {"acPotvrd", "acUnmark", "acCopyMOP", "acConfirmMOP"},
                                 {"acZrusZak"}}),
    [](const auto &info) { return std::to_string(info.param.folder); });

// --- rows -----------------------------------------------------------------------------------

struct RowCase {
    const char *name;
    QVariantMap values;
    // Cena, CD, ID Centra, Sběrna, Souborů, Velikost, Typ, Poznámka
    QStringList texts;
};

// Lets Google Test name a failing case by its name field.
void PrintTo(const RowCase &c, std::ostream *os)
{
    *os << c.name;
}

class OrderRows : public MainWindowWithOrders, public ::testing::WithParamInterface<RowCase>
{
};

TEST_P(OrderRows, ColumnTexts)
{
    const RowCase &c = GetParam();
    // One order with Status left unset still lands in folder 0, where the test reads it.
    const int id = insertOrder(c.values);
    window.ShowFolder(0);
    QTreeWidget *list = orderList(window);
    ASSERT_EQ(list->topLevelItemCount(), 1);
    const QTreeWidgetItem *row = list->topLevelItem(0);
    EXPECT_EQ(row->data(0, Qt::UserRole).toInt(), id);
    QStringList texts;
    // Column 0, the date, is skipped because these cases give no dates.
    for (int col = 1; col < list->columnCount(); ++col)
        texts << row->text(col);
    EXPECT_EQ(texts, c.texts);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OrderRows,
    ::testing::Values(
        RowCase{"cd_on_medium_normal",
                {{"Special", 1},
                 {"IDCentra", -1},
                 {"Typ", 0},
                 {"Velikost", 1024},
                 {"Cena", "1234.5"},
                 {"Kooperant", "PH01"},
                 {"Souboru", 3},
                 {"Pozn", "Dovolená"}},
                {QStringLiteral("1") + nbsp + "234,50", "CD", "Médium", "PH01", "3",
                 QStringLiteral("1") + nbsp + "024,00   B", "Normal", "Dovolená"}},
        RowCase{"calibration_only_express",
                {{"Special", 2}, {"IDCentra", 57}, {"Typ", 1}, {"Velikost", 1025}, {"Cena", "0.125"}},
                {"0,13", "", "57", "", "0", "1,00 kB", "Express", ""}},
        RowCase{"both_flags_hobby",
                {{"Special", 3}, {"IDCentra", 0}, {"Typ", 2}, {"Velikost", 2500000}, {"Cena", "99.994"}},
                {"99,99", "CD", "", "", "0", "2,38 MB", "Hobby", ""}},
        RowCase{"unknown_type_and_empty_values",
                {{"Special", QVariant()}, {"IDCentra", QVariant()}, {"Typ", 7}, {"Cena", QVariant()}},
                {"0,00", "", "", "", "0", "0,00   B", "???", ""}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(MainWindowWithOrders, SeveralSelectedRowsGiveTheFirstInTheList)
{
    QList<int> ids;
    // Status 1 puts all three orders in folder 1, leaving folder 0 empty.
    for (int i = 0; i < 3; ++i)
        ids << insertOrder({{"Status", 1}});
    window.show();
    // Folder 0 is shown and empty, so there is no selected order.
    EXPECT_EQ(window.selectedOrder(), std::nullopt);
    window.ShowFolder(1);
    QTreeWidget *list = orderList(window);
    // Rows 2 then 1 are selected, yet the answer is ids[1]: the topmost selected row wins, not the
    // first one selected; adding row 0 then gives ids[0].
    list->topLevelItem(2)->setSelected(true);
    list->topLevelItem(1)->setSelected(true);
    EXPECT_EQ(window.selectedOrder(), ids[1]);
    list->topLevelItem(0)->setSelected(true);
    EXPECT_EQ(window.selectedOrder(), ids[0]);
}

// Large figures in every column at the sizes of common screens: nothing is cut to "12 601…",
// and the note takes the room that is left.
TEST_F(MainWindowWithOrders, FiguresAreShownWholeAndTheNoteTakesTheRest)
{
    insertOrder({{"Cena", "12601.5"}, {"Velikost", 987654321}, {"DatumZalozeni", "2024-12-28 23:59:00"},
                 {"Souboru", 1234}, {"IDCentra", 1234567}, {"Kooperant", "LUM-101"}, {"Typ", 1}});
    insertOrder({{"Cena", "1234567.89"}, {"Velikost", 1023}, {"DatumZalozeni", "2024-11-30 10:08:00"},
                 {"IDCentra", -1}, {"Special", 1}, {"Pozn", "Fotky z dovolené"}});
    QTreeWidget *list = orderList(window);
    // Room kept beside text in each cell: the focus frame margin plus one pixel on each side.
    const int padding = 2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
    for (const QSize size : {QSize(1024, 768), QSize(1366, 900), QSize(677, 507)}) {
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
        // The same window is resized across three sizes, from common screens down to its
        // first-open size.
        window.resize(size);
        window.show();
        // The list is rebuilt at each size and events are processed so column widths settle before
        // they are measured.
        window.RefreshOrderList();
        QCoreApplication::processEvents();
        QHeaderView *header = list->header();
        for (int c = 0; c < list->columnCount(); ++c) {
            SCOPED_TRACE(list->headerItem()->text(c).toStdString());
            EXPECT_LE(header->sectionSizeHint(c), header->sectionSize(c)); // the caption whole
            // The note column takes what is left and may cut its text, so only its caption is
            // checked.
            if (c == TMainF::ColPozn)
                continue;
            for (int r = 0; r < list->topLevelItemCount(); ++r) {
                const QString text = list->topLevelItem(r)->text(c);
                EXPECT_LE(list->fontMetrics().horizontalAdvance(text) + padding, header->sectionSize(c))
                    << text.toStdString();
            }
        }
        // Widening the window widens the note, not the figures.
        EXPECT_GE(header->length(), list->viewport()->width());
        if (size.width() > 1000) {
            EXPECT_EQ(header->length(), list->viewport()->width());
        }
    }
}

// --- order commands ---------------------------------------------------------------------------

class MainWindowCommands : public MainWindowWithOrders
{
protected:
    void SetUp() override
    {
        MainWindowWithOrders::SetUp();
        // The archive is built first because Orders takes both the data module and the archive.
        archiv = std::make_unique<TArchiv>(*dm);
        ordersPtr = std::make_unique<Orders>(*dm, *archiv);
        window.setOrders(&orders());
        window.show();
    }
    void select(int row)
    {
        QTreeWidget *list = orderList(window);
        // Clearing first leaves exactly the given row selected.
        list->clearSelection();
        list->topLevelItem(row)->setSelected(true);
    }
    int readyOrder()
    {
        // Collection point, work code 102, customer name and e-mail are set here, with one 32 by
        // 24 picture added; AddPicture must report a positive result for the order to be complete.
        const int id = insertOrder({{"Kooperant", "LUM-101"}, {"Prace", 102}, {"Zakaznik", "Jana"}, {"EMail", "j@example.cz"}});
        EXPECT_GT(orders().AddPicture(id, Pictures::write(pictures.filePath(QStringLiteral("a.jpg")), 32, 24), 0, 102, 1, 0), 0);
        return id;
    }
    int status(int id)
    {
        // Reads Status straight from the database, independent of what the list shows.
        return Sql::scalar(dm->userDb(), QStringLiteral("select Status from zakazka where ZakazkaID=:z"), {{"z", id}}).toInt();
    }

    Orders &orders() { return *ordersPtr; }

    std::unique_ptr<TArchiv> archiv;
    std::unique_ptr<Orders> ordersPtr;
    QTemporaryDir pictures;
};

TEST_F(MainWindowCommands, FirstNewOrderAsksForTheCollectionPoint)
{
    int shown = 0;
    // The chooser comes back after a cancel until a point is chosen.
    std::function<void()> operate = [&] {
        TSbernaF *dialog = nullptr;
        for (TSbernaF *d : window.findChildren<TSbernaF *>())
            if (d->isVisible())
                dialog = d;
        if (!dialog) {
            QTimer::singleShot(10, operate);
            return;
        }
        // The first showing is cancelled and operate is queued again for the chooser that follows;
        // the second time the second tab is chosen, 105 typed and BitBtn1 clicked, giving
        // "LUM-105".
        if (++shown == 1) {
            dialog->reject();
            QTimer::singleShot(0, operate);
            return;
        }
        dialog->findChild<QTabWidget *>()->setCurrentIndex(1);
        dialog->findChild<QLineEdit *>(QStringLiteral("edCislo"))->setText(QStringLiteral("105"));
        dialog->findChild<QAbstractButton *>(QStringLiteral("BitBtn1"))->click();
    };
    QTimer::singleShot(0, operate);
    action(window, "acNovaNormal")->trigger();
    // Two showings prove the chooser came back after the cancel.
    EXPECT_EQ(shown, 2);
    ASSERT_EQ(listedOrders().size(), 1);
    EXPECT_EQ(orderList(window)->topLevelItem(0)->text(TMainF::ColSberna), QStringLiteral("LUM-105"));
    // The chosen point is also kept in the configuration, which is why the next new order asks
    // nothing.
    EXPECT_EQ(dm->GetConfig(QStringLiteral("KOOPERANT")), QStringLiteral("LUM-105"));

    // Remembered now: Express goes straight in; shown in folder 0 only.
    window.ShowFolder(1);
    action(window, "acNovaExpress")->trigger();
    // Adding an order keeps the current folder; the new order has status 0, so folder 1 stays
    // empty until folder 0 is shown.
    EXPECT_EQ(window.currentFolder(), 1);
    EXPECT_TRUE(listedOrders().isEmpty());
    window.ShowFolder(0);
    EXPECT_EQ(listedOrders().size(), 2);
}

TEST_F(MainWindowCommands, ConfirmReturnAndDeleteFromTheList)
{
    const int id = readyOrder();
    window.RefreshOrderList();
    select(0);
    // Confirming sets Status 1, drops the order from folder 0 and writes order.xml into a
    // directory named by the id under TransferPath.
    action(window, "acPotvrd")->trigger();
    EXPECT_EQ(status(id), 1);
    EXPECT_TRUE(listedOrders().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(dm->TransferPath + QString::number(id) + QStringLiteral("/order.xml")));

    window.ShowFolder(1);
    select(0);
    // Returning sets Status back to 0, so folder 1 is empty again.
    action(window, "acUnmark")->trigger();
    EXPECT_EQ(status(id), 0);
    EXPECT_TRUE(listedOrders().isEmpty());

    window.ShowFolder(0);
    select(0);
    // Answers are queued before each prompt: No keeps the order, then Yes deletes it.
    ui.queue(Interaction::Answer::No);
    action(window, "acZrusZak")->trigger();
    EXPECT_EQ(listedOrders(), QList<int>{id});
    ui.queue(Interaction::Answer::Yes);
    action(window, "acZrusZak")->trigger();
    EXPECT_TRUE(listedOrders().isEmpty());
}

TEST_F(MainWindowCommands, EnterOpensTheOrderAndDeleteDeletesItAfterAsking)
{
    window.setArchive(archiv.get());
    const int id = readyOrder();
    window.RefreshOrderList();
    QTreeWidget *list = orderList(window);
    list->setCurrentItem(list->topLevelItem(0));
    list->setFocus();

    // Return and keypad Enter are both checked; keypad Enter arrives with the keypad modifier.
    for (const auto &[key, modifiers] : {std::pair{Qt::Key_Return, Qt::NoModifier},
                                         std::pair{Qt::Key_Enter, Qt::KeypadModifier}}) {
        SCOPED_TRACE(key);
        // The list is read again when an editor closes: the row is chosen anew.
        list->setCurrentItem(list->topLevelItem(0));
        QTest::keyClick(list, key, modifiers);
        ASSERT_EQ(window.orderEditors().size(), 1);
        EXPECT_EQ(window.orderEditors().first()->orderID(), id);
        // Closing must succeed; processing events lets the closing editor finish and the list be
        // read again before the next key.
        EXPECT_TRUE(window.closeOrderEditors());
        QCoreApplication::processEvents();
    }

    ui.clear();
    ui.queue(Interaction::Answer::No);
    list->setCurrentItem(list->topLevelItem(0));
    QTest::keyClick(list, Qt::Key_Delete);
    // Delete asks exactly one yes/no question, and with No the order stays.
    EXPECT_EQ(ui.texts(QStringLiteral("yesno")), QStringList{QStringLiteral("Opravdu chcete smazat zakázku ?")});
    EXPECT_EQ(listedOrders(), QList<int>{id});
    ui.queue(Interaction::Answer::Yes);
    list->setCurrentItem(list->topLevelItem(0));
    QTest::keyClick(list, Qt::Key_Delete);
    EXPECT_TRUE(listedOrders().isEmpty());

    // Without a row nothing happens.
    ui.clear();
    // The one order is gone, so no row is current: neither key shows a prompt or opens an editor.
    QTest::keyClick(list, Qt::Key_Delete);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_TRUE(ui.shown.isEmpty());
    EXPECT_TRUE(window.orderEditors().isEmpty());
}

TEST_F(MainWindowCommands, RefusalIsShownAndTheListKept)
{
    // No customer name, so confirming is refused.
    const int id = insertOrder({{"Kooperant", "LUM-101"}, {"Prace", 102}});
    window.RefreshOrderList();
    // A row that appeared behind the window's back stays unseen: no refresh after a refusal.
    insertOrder({{"Status", 0}});
    select(0);
    // With auto-answer set, message boxes are written to standard error instead of waiting for a
    // user.
    const EnvGuard env("PIXLANE_TEST_AUTOANSWER", QByteArray("yes"));
    ::testing::internal::CaptureStderr();
    action(window, "acPotvrd")->trigger();
    const QString err = QString::fromStdString(::testing::internal::GetCapturedStderr());
    EXPECT_TRUE(err.contains(QStringLiteral("PIXLANE-MESSAGE error: Nelze potvrdit zakázku bez jména zákazníka !")))
        << err.toStdString();
    EXPECT_EQ(status(id), 0);
    // Status stays 0 and the list still holds only the first order, so no refresh followed the
    // refusal.
    EXPECT_EQ(listedOrders(), QList<int>{id});
}

TEST_F(MainWindowCommands, DeleteInTheSendFolderTakesOnlyTheFirstSelected)
{
    QList<int> ids;
    for (int i = 0; i < 3; ++i) {
        ids << readyOrder();
        // Confirming each order moves it to folder 1.
        orders().ConfirmOrder(ids.last());
    }
    window.ShowFolder(1);
    QTreeWidget *list = orderList(window);
    for (int i = 0; i < 3; ++i)
        list->topLevelItem(i)->setSelected(true);
    // Several rows are selected, so confirming is disabled there.
    EXPECT_FALSE(action(window, "acPotvrd")->isEnabled());
    ui.queue(Interaction::Answer::Yes);
    action(window, "acZrusZak")->trigger();
    // One Yes removes only ids[0], the topmost selected row; the other two stay.
    EXPECT_EQ(listedOrders(), (QList<int>{ids[1], ids[2]}));
}

// --- files beside the client ------------------------------------------------------------------

TEST_F(MainWindowWithOrders, HelpOpensTheHelpPageOfTheHome)
{
    UrlRecorder recorder;
    // File URLs are routed to the recorder's open slot instead of a desktop program.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &recorder, "open");
    window.findChild<QAction *>(QStringLiteral("mnNapoveda"))->trigger();
    // Unset at once so later tests reach the desktop again.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    ASSERT_EQ(recorder.opened.size(), 1);
    // The help page is the file HELP/OfflineHelp.htm in the test home.
    EXPECT_EQ(recorder.opened.first().toLocalFile(), home.file("HELP/OfflineHelp.htm"));
}

// A desktop without a program for web pages: openUrl reports failure, and the user learns
// where the help is instead of seeing nothing happen.
TEST_F(MainWindowWithOrders, HelpWithoutABrowserSaysWhereTheHelpIs)
{
    UrlRecorder recorder;
    // A method the recorder does not have: the call fails, as without any launcher.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &recorder, "noLauncher");
    const EnvGuard env("PIXLANE_TEST_AUTOANSWER", QByteArray("yes"));
    ::testing::internal::CaptureStderr();
    window.findChild<QAction *>(QStringLiteral("mnNapoveda"))->trigger();
    const QString err = QString::fromStdString(::testing::internal::GetCapturedStderr());
    // Standard error is read before the handler is unset, so only the trigger's output is checked.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    EXPECT_TRUE(recorder.opened.isEmpty());
    EXPECT_TRUE(err.contains(QStringLiteral("PIXLANE-MESSAGE error: Nápovědu nelze otevřít"))) << err.toStdString();
    // The path in the message uses the platform's native separators.
    EXPECT_TRUE(err.contains(QDir::toNativeSeparators(home.file("HELP/OfflineHelp.htm")))) << err.toStdString();
}

TEST_F(MainWindowWithOrders, CalibrationPictureInThePreview)
{
    window.show();
    action(window, "acKalibrace")->trigger();
    // The preview shows Kalibrace.JPG from the home at the picture's own size.
    TPreviewF *preview = window.previewWindow();
    EXPECT_TRUE(preview->isVisible());
    EXPECT_EQ(preview->picture().size(), QImage(home.file("Kalibrace.JPG")).size());
    preview->close();

    // Without the file the error box says so and nothing else happens.
    ASSERT_TRUE(QFile::remove(home.file("Kalibrace.JPG")));
    const EnvGuard env("PIXLANE_TEST_AUTOANSWER", QByteArray("yes"));
    ::testing::internal::CaptureStderr();
    action(window, "acKalibrace")->trigger();
    const QString err = QString::fromStdString(::testing::internal::GetCapturedStderr());
    EXPECT_TRUE(err.contains(QStringLiteral("PIXLANE-MESSAGE error: "))) << err.toStdString();
    // The error line names the missing file.
    EXPECT_TRUE(err.contains(QStringLiteral("Kalibrace.JPG"))) << err.toStdString();
    preview->close();
}

} // namespace
