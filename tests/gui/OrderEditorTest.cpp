/*
 * Tests the order editor window TFZakazka and its use from the main window. The tests cover which
 * works and commands it offers by order type and status, how its settings panel writes values into
 * the selected items, and pricing. They also cover adding, duplicating and removing pictures, drag
 * and drop between editors, previews, background thumbnails with their cache, layout and the
 * picture file dialog. The fixture starts a home, builds the data module, archive and orders, and
 * inserts order rows directly. Pictures are written into a temporary folder as p1.jpg, p2.jpg and
 * so on, in order of creation, and tests match descriptions against those names. Editors made by
 * open() are tracked by QPointer and deleted in TearDown. Questions are answered by the scripted
 * interaction, whose recorded texts the tests check.
 */
#include "DM.h"
#include "EnvGuard.h"
#include "Money.h"
#include "Orders.h"
#include "PictureBox.h"
#include "PictureFileDialog.h"
#include "Pictures.h"
#include "ScriptedInteraction.h"
#include "Sql.h"
#include "TArchiv.h"
#include "TFZakazka.h"
#include "TMainF.h"
#include "TestHome.h"
#include "ThumbnailCache.h"
#include "ThumbnailView.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFocusEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

namespace
{

template <typename T> T *child(QWidget *w, const char *name)
{
    // A missing child records a failure naming it but still returns null.
    T *found = w->findChild<T *>(QLatin1String(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

QAction *action(QWidget *w, const char *name)
{
    return child<QAction>(w, name);
}

QTreeWidget *itemList(QWidget *w)
{
    return child<QTreeWidget>(w, "LView");
}

QStringList tabTexts(QTabWidget *tabs)
{
    QStringList texts;
    for (int i = 0; i < tabs->count(); ++i)
        texts << tabs->tabText(i);
    return texts;
}

QStringList comboTexts(QComboBox *box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

// Leaving a box for another control of the window, as a click elsewhere does.
void leave(QWidget *box)
{
    // The event goes straight to the box, so the box runs its leave handling without focus moving
    // anywhere.
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(box, &out);
}

// How colourful a picture is: the highest saturation of its visible pixels.
int saturation(const QImage &image)
{
    // The copy in ARGB32 gives every source format an alpha channel. Pixels with alpha of 128 or
    // less are skipped, so a transparent icon background counts for nothing; an image with no
    // visible pixel gives 0.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    int most = 0;
    for (int y = 0; y < argb.height(); ++y)
        for (int x = 0; x < argb.width(); ++x)
            if (const QColor c = argb.pixelColor(x, y); c.alpha() > 128)
                most = std::max(most, c.hsvSaturation());
    return most;
}

// One stored item as the tests compare it: the soubor row's quantity, work and modifier, plus the
// description of its archive row. The defaulted == compares all four fields.
struct ItemRow {
    int quantity, work, modifier;
    QString description;
    bool operator==(const ItemRow &) const = default;
};

// gtest uses this to print an ItemRow in a failed comparison.
void PrintTo(const ItemRow &r, std::ostream *os)
{
    *os << "{quantity " << r.quantity << ", work " << r.work << ", modifier " << r.modifier << ", \""
        << r.description.toStdString() << "\"}";
}

// A started client home with the demo catalogue, and orders made to measure.
class OrderEditor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dm = home.startDm(ui);
        archiv = std::make_unique<TArchiv>(*dm);
        orders = std::make_unique<Orders>(*dm, *archiv);
    }
    // An editor the code under test has already deleted leaves a null QPointer here, and deleting
    // null does nothing.
    void TearDown() override
    {
        // Deleted, not closed: a window may be left on an order without work on purpose.
        for (const QPointer<TFZakazka> &w : windows)
            delete w.data();
    }

    // Inserts a zakazka row directly, without Orders, so a test can set any type, status, price or
    // a missing work.
    int insertOrder(const QVariantMap &values) { return insertRow(dm->userDb(), QStringLiteral("zakazka"), values); }
    // By default an order is normal, with work 102 and cooperant LUM-101; passing a null QVariant
    // as work stores no work at all.
    int order(int type = Orders::Normal, QVariant work = 102)
    {
        return insertOrder({{"Kooperant", "LUM-101"}, {"Prace", work}, {"Typ", type}});
    }
    QString picture(int width = 60, int height = 40)
    {
        // The counter is increased before the name is built, so the first picture is p1.jpg and
        // names follow creation order across a whole test.
        return Pictures::write(pictures.filePath(QStringLiteral("p%1.jpg").arg(++pictureCount)), width,
                               height);
    }
    int addItem(int orderId, int quantity = 1, int work = 102, int modifier = 0)
    {
        // AddPicture takes the order, the file, 0, the work, the quantity and the modifier, and
        // returns the new item's id, which must be positive.
        const int id = orders->AddPicture(orderId, picture(), 0, work, quantity, modifier);
        EXPECT_GT(id, 0);
        return id;
    }
    TFZakazka *open(int orderId)
    {
        // Each editor is made without a parent and gets its order before it is shown; it is
        // recorded for TearDown.
        auto *w = new TFZakazka(*dm, *archiv, *orders);
        w->setOrderID(orderId);
        w->show();
        windows << w;
        return w;
    }

    QList<ItemRow> items(int orderId)
    {
        // The left join keeps items whose archive row is missing, with an empty description; rows
        // come in position (Poradi) order, as the editor lists them.
        QSqlQuery q =
            Sql::run(dm->userDb(),
                     QStringLiteral("select s.Mnozstvi, s.Prace, s.Modifikator, a.Popis from soubor s "
                                    "left join archiv a on a.ArchivID=s.ArchivID "
                                    "where s.ZakazkaID=:z order by s.Poradi"),
                     {{"z", orderId}});
        QList<ItemRow> rows;
        while (q.next())
            rows << ItemRow{Sql::toInt(q.value(0)), Sql::toInt(q.value(1)), Sql::toInt(q.value(2)),
                            Sql::toText(q.value(3))};
        return rows;
    }
    QVariant orderValue(int orderId, const char *column)
    {
        return Sql::scalar(dm->userDb(),
                           QStringLiteral("select %1 from zakazka where ZakazkaID=:z").arg(column),
                           {{"z", orderId}});
    }
    // Cena is read as Money, so amounts compare in units, not floating point.
    Money price(int orderId) { return Money::fromVariant(orderValue(orderId, "Cena")); }

    // Ctrl-clicks in the list, as a user selects several rows.
    void selectRows(TFZakazka *w, const QList<int> &rows)
    {
        // setCurrentItem with Select | Rows adds each row to the selection and makes it current,
        // so the last row given is the current one.
        QTreeWidget *list = itemList(w);
        list->clearSelection();
        for (int row : rows) {
            list->setCurrentItem(list->topLevelItem(row), 0,
                                 QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }

    TestHome home;
    ScriptedInteraction ui;
    std::unique_ptr<TDM> dm;
    std::unique_ptr<TArchiv> archiv;
    std::unique_ptr<Orders> orders;
    QTemporaryDir pictures;
    int pictureCount = 0;
    QList<QPointer<TFZakazka>> windows;
    // No message box may ever wait for a click here.
    EnvGuard autoAnswer{"PIXLANE_TEST_AUTOANSWER", QByteArray("no")};
};

// --- opening ---------------------------------------------------------------------------------

struct OpeningCase {
    // One opening case: the stored order type, status and IDCentra, the expected caption start,
    // the item work codes offered, and which pages, texts and commands the editor should show or
    // enable.
    const char *name;
    int type, status, idCentra;
    QString captionStart;
    QList<int> works;
    bool itemWorkEnabled, outputPage, previewArea, thumbnailPage;
    QString info;
    bool canDelete, canUnmark, canAdd, canPreview, panelEnabled;
};

void PrintTo(const OpeningCase &c, std::ostream *os)
{
    *os << c.name;
}

class OpeningRules : public OrderEditor, public ::testing::WithParamInterface<OpeningCase>
{
};

// Expected info texts and the work codes offered per type; an unknown type offers all three lists
// joined.
const QString kConfirmed = QStringLiteral("Zakázka je potvrzena, již nelze upravovat !");
const QString kSent = QStringLiteral("Zakázka je již odeslána, nelze upravovat a nejsou náhledy !");
const QList<int> kNormalWorks{101, 102, 103, 104, 105, 106, 107, 190};
const QList<int> kExpressWorks{201, 202, 203, 204};
const QList<int> kHobbyWorks{301, 302, 303, 304};

// Types 0, 1 and 2 are normal, express and hobby, and 7 is unknown. Express locks the item work
// and hobby has no output page. A confirmed order can be unmarked but not added to. Once it is
// known to the laboratory (IDCentra 4711), it can be neither deleted nor unmarked. A sent order
// loses the previews and the thumbnail page.
INSTANTIATE_TEST_SUITE_P(
    ByTypeAndStatus, OpeningRules,
    ::testing::Values(OpeningCase{"normal", 0, 0, 0, "Zakázka Normal - Datum založení ", kNormalWorks, true,
                                  true, true, true, "", true, false, true, true, true},
                      OpeningCase{"express", 1, 0, 0, "Zakázka Express - Datum založení ", kExpressWorks,
                                  false, true, true, true, "", true, false, true, true, true},
                      OpeningCase{"hobby", 2, 0, 0, "Zakázka Hobby - Datum založení ", kHobbyWorks, true,
                                  false, true, true, "", true, false, true, true, true},
                      OpeningCase{"unknown type", 7, 0, 0, "Zakázka - Datum založení ",
                                  kNormalWorks + kExpressWorks + kHobbyWorks, true, true, true, true, "",
                                  true, false, true, true, true},
                      OpeningCase{"confirmed", 0, 1, 0, "Zakázka Normal - Datum potvrzení ", kNormalWorks,
                                  false, true, true, true, kConfirmed, true, true, false, true, false},
                      OpeningCase{"confirmed, known to the laboratory", 0, 1, 4711,
                                  "Zakázka Normal - Datum potvrzení ", kNormalWorks, false, true, true, true,
                                  kConfirmed, false, false, false, true, false},
                      OpeningCase{"sent", 0, 2, 4711, "Zakázka Normal - Datum odeslání ", kNormalWorks, false,
                                  true, false, false, kSent, true, false, false, false, false}),
    [](const ::testing::TestParamInfo<OpeningCase> &info) {
        // gtest parameter names may hold only letters, digits and underscores, so every other
        // character becomes "_". For example, "confirmed, known to the laboratory" becomes
        // "confirmed__known_to_the_laboratory".
        std::string name = info.param.name;
        std::replace_if(
            name.begin(), name.end(), [](char c) { return !std::isalnum(uchar(c)); }, '_');
        return name;
    });

TEST_P(OpeningRules, CaptionWorksAndWhatCanChange)
{
    const OpeningCase &c = GetParam();
    // Both dates are set so that whichever date the status picks, confirmation or sending, a date
    // follows the caption.
    const int id = insertOrder({{"Kooperant", "LUM-101"},
                                {"Typ", c.type},
                                {"Status", c.status},
                                {"IDCentra", c.idCentra},
                                {"Cena", "123.5"},
                                {"DatumPotvrzeni", "2025-06-02 10:11:12"},
                                {"DatumOdeslani", "2025-06-03 08:00:00"}});
    // The item uses the case's first work code, so its work is one the order type offers.
    addItem(id, 2, c.works.first());
    TFZakazka *w = open(id);

    EXPECT_TRUE(w->windowTitle().startsWith(c.captionStart)) << w->windowTitle().toStdString();
    EXPECT_GT(w->windowTitle().size(), c.captionStart.size()) << "the date follows";
    EXPECT_EQ(w->size(), QSize(771, 568));
    auto *itemWork = child<QComboBox>(w, "LookPraceSoubor");
    QList<int> offered;
    // The offered works are read from each entry's data, not its text, so the check is by work
    // code.
    for (int i = 0; i < itemWork->count(); ++i)
        offered << itemWork->itemData(i).toInt();
    EXPECT_EQ(offered, c.works);
    EXPECT_EQ(comboTexts(child<QComboBox>(w, "LookPrace")), comboTexts(itemWork));
    EXPECT_EQ(itemWork->isEnabled(), c.itemWorkEnabled);

    const QStringList previews = tabTexts(child<QTabWidget>(w, "PCPreview"));
    EXPECT_EQ(previews.contains(QStringLiteral("Finální výstup")), c.outputPage);
    EXPECT_EQ(!child<QWidget>(w, "PCPreview")->isHidden(), c.previewArea);
    EXPECT_EQ(tabTexts(child<QTabWidget>(w, "PageControl2")).contains(QStringLiteral("Náhledy")),
              c.thumbnailPage);
    EXPECT_EQ(child<QLabel>(w, "lbInfo")->text(), c.info);
    EXPECT_EQ(action(w, "acDelete")->isEnabled(), c.canDelete);
    EXPECT_EQ(action(w, "acUnmark")->isEnabled(), c.canUnmark);
    for (const char *name : {"acAddFile", "acDelFile", "acCopy", "acSberna", "acPotvrd", "acUpravy", "acMaska"})
        EXPECT_EQ(action(w, name)->isEnabled(), c.canAdd) << name;
    EXPECT_EQ(action(w, "acPreview")->isEnabled(), c.canPreview);
    EXPECT_EQ(child<QWidget>(w, "edMnozstvi")->isEnabled(), c.panelEnabled);
    EXPECT_EQ(child<QWidget>(w, "edZakaznik")->isEnabled(), c.panelEnabled);
    EXPECT_EQ(child<QWidget>(w, "mePozn")->isEnabled(), c.panelEnabled);

    // Opening shows the stored price and the first item, and recomputes nothing.
    EXPECT_EQ(price(id), Money::fromUnits(1235000));
    EXPECT_EQ(itemList(w)->topLevelItemCount(), 1);
    EXPECT_TRUE(itemList(w)->topLevelItem(0)->isSelected());
    EXPECT_EQ(child<QSpinBox>(w, "edMnozstvi")->value(), 2);
}

TEST_F(OrderEditor, ListTextsLightsAndCommands)
{
    const int id = order();
    // Modifier (1, 2, 0) shows as surface "Lesk" and format "Okraje" in columns 5 and 6.
    addItem(id, 3, 102, Orders::modifier(1, 2, 0));
    orders->AddPicture(id, picture(1800, 1200), 0, 190, 1, 0); // CD work: neither surface nor format
    TFZakazka *w = open(id);
    QTreeWidget *list = itemList(w);
    QStringList headers;
    for (int c = 0; c < list->columnCount(); ++c)
        headers << list->headerItem()->text(c);
    EXPECT_EQ(headers,
              QStringList({"Kvalita / Popis", "Název", "Velikost", "Množství", "Práce", "Povrch", "Formát"}));
    ASSERT_EQ(list->topLevelItemCount(), 2);
    QTreeWidgetItem *small = list->topLevelItem(0);
    EXPECT_EQ(small->text(0), QStringLiteral("p1.jpg"));
    EXPECT_EQ(small->text(3), QStringLiteral("3"));
    EXPECT_EQ(small->text(4), QStringLiteral("Fotografie 10×15"));
    EXPECT_EQ(small->text(5), QStringLiteral("Lesk"));
    EXPECT_EQ(small->text(6), QStringLiteral("Okraje"));
    // The 60 × 40 picture is below what work 102 needs, so its light is LightTooSmall; the CD item
    // has no size to meet and its light is LightOk.
    EXPECT_EQ(small->data(0, TFZakazka::LightRole).toInt(), TFZakazka::LightTooSmall);
    QTreeWidgetItem *cd = list->topLevelItem(1);
    EXPECT_EQ(cd->text(5), QString());
    EXPECT_EQ(cd->text(6), QString());
    EXPECT_EQ(cd->data(0, TFZakazka::LightRole).toInt(), TFZakazka::LightOk);

    // Each toolbar command's expected caption, tooltip and shortcut; an empty key sequence means
    // the command has none.
    struct Command {
        const char *name, *caption, *hint;
        QKeySequence key;
    };
    const Command commands[] = {
        {"acClose", "Uzavřít", "Uzavřít zakázku", {}},
        {"acPotvrd", "Potvrdit k odeslání", "Potvrdit k odeslání a uzavřít", {}},
        {"acDelete", "Smazat zakázku", "Smazat zakázku", {}},
        {"acUnmark", "Zpět do rozpracovaných", "Zpět do rozpracovaných", {}},
        {"acSberna", "Výběr sběrny", "Změna sběrny", {}},
        {"acPreview", "Náhled", "Náhled snímku", QKeySequence(Qt::CTRL | Qt::Key_Return)},
        {"acUpravy", "U&pravit snímek", "Upravit snímek", {}},
        {"acMaska", "&Vytvořit z masky", "Vytvořit snímek z masky", {}},
        {"acAddFile", "Vlož soubor", "Vložit nový soubor", QKeySequence(Qt::Key_Insert)},
        {"acDelFile", "O&dstraň soubor", "Dostraň soubor ze zakázky",
         QKeySequence(Qt::CTRL | Qt::Key_Delete)},
        {"acCopy", "Duplikuj snímek", "Vytvořit duplikát snímku", {}},
    };
    for (const Command &c : commands) {
        QAction *a = action(w, c.name);
        EXPECT_EQ(a->text(), QString::fromUtf8(c.caption)) << c.name;
        EXPECT_EQ(a->toolTip(), QString::fromUtf8(c.hint)) << c.name;
        EXPECT_EQ(a->shortcut(), c.key) << c.name;
    }
    EXPECT_EQ(child<QLabel>(w, "lbKooperant")->text(), QStringLiteral("LUM-101"));
    EXPECT_EQ(child<QLabel>(w, "lbNazev")->text(), QStringLiteral("Foto Novák"));
    // The CD charge of the point's group (Rezie 50) in the master's pattern.
    EXPECT_EQ(child<QCheckBox>(w, "cbVypaleni")->text(), QStringLiteral("Vypálení na CD (50,00 Kč)"));
}

// --- the settings panel ----------------------------------------------------------------------

TEST_F(OrderEditor, PanelGivesEverySelectedRowAllOfItsValues)
{
    // Three items with modifier (0, 1, 2) and quantities 1 to 3, plus a fourth with quantity 9
    // that stays unselected.
    const int id = order();
    for (int q : {1, 2, 3})
        addItem(id, q, 102, Orders::modifier(0, 1, 2));
    addItem(id, 9);
    TFZakazka *w = open(id);
    selectRows(w, {0, 1, 2});
    auto *quantity = child<QSpinBox>(w, "edMnozstvi");
    EXPECT_EQ(quantity->value(), 3) << "the row selected last";

    // Assigned by the program while nobody is in the panel: nothing is written.
    child<QComboBox>(w, "cbFormat")->setCurrentIndex(2);
    EXPECT_EQ(items(id).first(), (ItemRow{1, 102, Orders::modifier(0, 1, 2), "p1.jpg"}));

    auto *surface = child<QComboBox>(w, "cbPovrch");
    // With focus in the surface box, its change writes the whole panel into all three selected
    // rows. They get quantity 3 from the last selected row, surface 1 and format 2, so modifier
    // (0, 1, 2) becomes (1, 2, 2); row 3 keeps quantity 9.
    surface->setFocus();
    surface->setCurrentIndex(1);
    QList<ItemRow> rows = items(id);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(rows[i], (ItemRow{3, 102, Orders::modifier(1, 2, 2), QStringLiteral("p%1.jpg").arg(i + 1)}))
            << i;
    EXPECT_EQ(rows[3].quantity, 9);
    EXPECT_EQ(itemList(w)->topLevelItem(0)->text(5), QStringLiteral("Lesk"));
    EXPECT_EQ(itemList(w)->topLevelItem(1)->text(6), QStringLiteral("Okraje"));

    // Leaving the description without typing still writes the whole panel, and the description.
    auto *description = child<QLineEdit>(w, "edPopis");
    // The text is set by the program, yet leaving the box still writes it to every selected row's
    // description, and the list shows it in column 0.
    description->setText(QStringLiteral("Dovolená"));
    leave(description);
    rows = items(id);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(rows[i].description, QStringLiteral("Dovolená")) << i;
    EXPECT_EQ(itemList(w)->topLevelItem(0)->text(0), QStringLiteral("Dovolená"));
    EXPECT_EQ(rows[3].description, QStringLiteral("p4.jpg"));
}

TEST_F(OrderEditor, TypedQuantityIsBroughtIntoRange)
{
    struct Case {
        const char *typed;
        int stored;
        QString shownAfterLeaving;
    };
    // Each typed text is stored while typing: 600 is held at the maximum 500, the minus of -7 is
    // dropped to give 7, and letters or an empty box give 0.
    const Case cases[] = {
        {"600", 500, "500"}, {"-7", 7, "7"}, {"abc", 0, "0"}, {"", 0, "0"}, {"42", 42, "42"}};
    const int id = order();
    addItem(id, 1);
    TFZakazka *w = open(id);
    auto *quantity = child<QSpinBox>(w, "edMnozstvi");
    auto *edit = quantity->findChild<QLineEdit *>();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        quantity->setFocus();
        edit->selectAll();
        // Backspace on the selected text empties the box, so the typed text replaces the old
        // value.
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, QLatin1String(c.typed));
        EXPECT_EQ(items(id).first().quantity, c.stored);
        // Leaving the box shows what was stored.
        quantity->interpretText();
        EXPECT_EQ(quantity->text(), c.shownAfterLeaving);
    }
    // An item of quantity 0 stays in the order and adds nothing to the price.
    quantity->setFocus();
    // Focus is set first so the program's setValue counts as a user change and is written.
    quantity->setValue(0);
    EXPECT_EQ(items(id).size(), 1);
    EXPECT_EQ(price(id), Money());
}

TEST_F(OrderEditor, ItemWorkChangesOnlyTheFirstSelectedRow)
{
    const int id = order();
    addItem(id, 1, 102);
    addItem(id, 1, 102);
    // The third picture is 1300 × 900, large enough for 102 but not for the 20 × 30 work 105
    // chosen below.
    orders->AddPicture(id, picture(1300, 900), 0, 102, 1, 0);
    TFZakazka *w = open(id);
    // Rows 2 and 1 are selected, row 1 last; only row 1's work changes, to 105, and rows 0 and 2
    // keep 102.
    selectRows(w, {2, 1});
    auto *itemWork = child<QComboBox>(w, "LookPraceSoubor");
    itemWork->setCurrentIndex(itemWork->findData(105));
    QList<int> works;
    for (const ItemRow &r : items(id))
        works << r.work;
    EXPECT_EQ(works, QList<int>({102, 105, 102}));
    EXPECT_EQ(itemList(w)->topLevelItem(1)->text(4), QStringLiteral("Fotografie 20×30"));
    // 20×30 asks for more pixels than the picture has: the light turns red, without a message.
    EXPECT_EQ(itemList(w)->topLevelItem(1)->data(0, TFZakazka::LightRole).toInt(), TFZakazka::LightTooSmall);
    EXPECT_TRUE(ui.texts(QStringLiteral("information")).isEmpty());
    // Price: 29 + 2 × 4.90 + the 20×30 handling charge of 20.
    EXPECT_EQ(price(id), Money::fromUnits(588000));
}

TEST_F(OrderEditor, OrderWorkChangeAsksExceptForExpress)
{
    // With no answer queued, the scripted question gets No. The order's work and the PRACE default
    // still change, but the item keeps 102.
    const int normal = order(Orders::Normal);
    addItem(normal, 1, 102);
    TFZakazka *w = open(normal);
    auto *orderWork = child<QComboBox>(w, "LookPrace");
    orderWork->setCurrentIndex(orderWork->findData(101));
    EXPECT_EQ(ui.texts(QStringLiteral("yesno")), QStringList{"Chcete změnit práci u všech snímků zakázky ?"});
    EXPECT_EQ(orderValue(normal, "Prace").toInt(), 101);
    EXPECT_EQ(dm->GetConfig(QStringLiteral("PRACE")), QStringLiteral("101"));
    EXPECT_EQ(items(normal).first().work, 102) << "answered No";
    // Answering Yes applies the newly chosen work 103 to every item, and the list text follows.
    ui.queue(Interaction::Answer::Yes);
    orderWork->setCurrentIndex(orderWork->findData(103));
    EXPECT_EQ(items(normal).first().work, 103);
    EXPECT_EQ(itemList(w)->topLevelItem(0)->text(4), QStringLiteral("Fotografie 13×18"));

    ui.clear();
    // An express order changes every item's work without asking, and the item-work box follows to
    // 204.
    const int express = order(Orders::Express, 202);
    addItem(express, 1, 202);
    addItem(express, 1, 202);
    TFZakazka *e = open(express);
    auto *expressWork = child<QComboBox>(e, "LookPrace");
    expressWork->setCurrentIndex(expressWork->findData(204));
    EXPECT_TRUE(ui.texts(QStringLiteral("yesno")).isEmpty());
    for (const ItemRow &r : items(express))
        EXPECT_EQ(r.work, 204);
    EXPECT_EQ(child<QComboBox>(e, "LookPraceSoubor")->currentData().toInt(), 204);
}

// --- adding, pricing, closing ----------------------------------------------------------------

TEST_F(OrderEditor, PriceFollowsAddedPicturesAndQuantity)
{
    const int id = order();
    TFZakazka *w = open(id);
    // The chooser replaces the file dialog; it checks the filter it is given and returns a 60 × 40
    // and a 1500 × 1000 picture.
    w->setFileChooser([this](QWidget *, const QString &filter) {
        EXPECT_TRUE(filter.startsWith(QStringLiteral("All graphics (")));
        EXPECT_TRUE(filter.contains(QStringLiteral("JPEG Bitmap (JPG;JPEG;JPE) (*.jpg *.JPG")));
        return QStringList{picture(60, 40), picture(1500, 1000)};
    });
    // Without an item work in the box there is nothing to add the pictures as.
    child<QComboBox>(w, "LookPraceSoubor")->setCurrentIndex(-1);
    ::testing::internal::CaptureStderr();
    action(w, "acAddFile")->trigger();
    EXPECT_TRUE(QString::fromStdString(::testing::internal::GetCapturedStderr())
                    .contains(QStringLiteral("error: Nemáte vybranou práci pro vložení snímku !")));
    EXPECT_TRUE(items(id).isEmpty());

    auto *itemWork = child<QComboBox>(w, "LookPraceSoubor");
    itemWork->setCurrentIndex(itemWork->findData(102));
    action(w, "acAddFile")->trigger();
    ASSERT_EQ(items(id).size(), 2);
    // One warning for the picture below 1200 × 800, none for the large one.
    EXPECT_EQ(ui.texts(QStringLiteral("warning")),
              QStringList{"p1.jpg\nSnímek nemá pro vybranou práci dostatečné rozlišení !"});
    EXPECT_EQ(ui.progressMaximum, 2);
    EXPECT_FALSE(ui.progressVisible);
    // Two items at 4.90 make 9.80, stored as 98000 units and shown in the locale's currency format
    // with two decimals and no symbol.
    EXPECT_EQ(price(id), Money::fromUnits(98000));
    EXPECT_EQ(orderValue(id, "Souboru").toInt(), 2);
    EXPECT_EQ(child<QLabel>(w, "lbCena")->text(), QLocale().toCurrencyString(9.8, QString(), 2));

    selectRows(w, {1});
    auto *quantity = child<QSpinBox>(w, "edMnozstvi");
    quantity->setFocus();
    // Raising row 1 to quantity 4 gives 4.90 + 4 × 4.90 = 24.50, stored as 245000 units.
    quantity->setValue(4);
    EXPECT_EQ(price(id), Money::fromUnits(245000));

    // CD burning adds the group's CD charge.
    child<QCheckBox>(w, "cbVypaleni")->setChecked(true);
    EXPECT_EQ(orderValue(id, "Special").toInt(), 1);
    // Adding the CD charge of 50 gives 24.50 + 50 = 74.50, stored as 745000 units, and Special is
    // set to 1.
    EXPECT_EQ(price(id), Money::fromUnits(745000));
}

TEST_F(OrderEditor, NewItemGoesAfterTheLastPositionWithGapsKept)
{
    const int id = order();
    for (int i = 0; i < 3; ++i)
        addItem(id);
    // The third item's position is moved from 3 to 5, leaving a gap after 2.
    Sql::run(dm->userDb(), QStringLiteral("update soubor set Poradi=5 where Poradi=3 and ZakazkaID=:z"),
             {{"z", id}});
    TFZakazka *w = open(id);
    selectRows(w, {0});
    // The duplicate goes after the highest position, 5 + 1 = 6, and positions 1, 2 and 5 keep
    // their gap.
    action(w, "acCopy")->trigger();
    QSqlQuery q =
        Sql::run(dm->userDb(), QStringLiteral("select Poradi from soubor where ZakazkaID=:z order by Poradi"),
                 {{"z", id}});
    QList<int> positions;
    while (q.next())
        positions << q.value(0).toInt();
    EXPECT_EQ(positions, QList<int>({1, 2, 5, 6}));
    // A duplicate of a small picture gets the red light but no message.
    EXPECT_EQ(itemList(w)->topLevelItem(3)->data(0, TFZakazka::LightRole).toInt(), TFZakazka::LightTooSmall);
    EXPECT_TRUE(ui.texts(QStringLiteral("information")).isEmpty());
}

TEST_F(OrderEditor, RemovingAsksAndReleasesThePictures)
{
    const int id = order();
    for (int i = 0; i < 3; ++i)
        addItem(id);
    TFZakazka *w = open(id);
    selectRows(w, {0, 2});
    // The first removal gets the default No and removes nothing; the second gets Yes.
    action(w, "acDelFile")->trigger();
    EXPECT_EQ(items(id).size(), 3) << "answered No";
    ui.queue(Interaction::Answer::Yes);
    action(w, "acDelFile")->trigger();
    EXPECT_EQ(ui.texts(QStringLiteral("yesno")).last(), QStringLiteral("Smazat soubory ze zakázky ?"));
    ASSERT_EQ(items(id).size(), 1);
    EXPECT_EQ(items(id).first().description, QStringLiteral("p2.jpg"));
    EXPECT_EQ(itemList(w)->topLevelItemCount(), 1);
    // Only the remaining item's archive row is left, so the removed items' archive rows are
    // deleted with them.
    EXPECT_EQ(Sql::scalar(dm->userDb(), QStringLiteral("select count(*) from archiv")).toInt(), 1);
}

TEST_F(OrderEditor, ClosingWithoutWorkIsRefused)
{
    // A QVariant of type Int holding no value stores the order with no work.
    const int id = order(Orders::Normal, QVariant(QMetaType(QMetaType::Int)));
    QPointer<TFZakazka> w = open(id);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(w->close());
    EXPECT_TRUE(QString::fromStdString(::testing::internal::GetCapturedStderr())
                    .contains(QStringLiteral("error: Prosím vyplňte kód práce!")));
    auto *orderWork = child<QComboBox>(w, "LookPrace");
    // Once a work is chosen, closing is accepted and the closed signal fires exactly once.
    orderWork->setCurrentIndex(orderWork->findData(104));
    QSignalSpy closed(w.data(), &TFZakazka::closed);
    EXPECT_TRUE(w->close());
    EXPECT_EQ(closed.count(), 1);
}

TEST_F(OrderEditor, CustomerBoxesWriteTheDefaultsOnlyAfterAChange)
{
    const int id = insertOrder({{"Kooperant", "LUM-101"}, {"Prace", 102}, {"Zakaznik", "Jana"}});
    dm->UpdateConfigRow(QStringLiteral("ZAKAZNIK"), QStringLiteral("někdo jiný"));
    TFZakazka *w = open(id);
    auto *customer = child<QLineEdit>(w, "edZakaznik");
    // Leaving the box without a change leaves the ZAKAZNIK default as it was.
    leave(customer);
    EXPECT_EQ(dm->GetConfig(QStringLiteral("ZAKAZNIK")), QStringLiteral("někdo jiný"));
    customer->setFocus();
    customer->end(false);
    // Typing " Nova" after the stored name and then leaving writes "Jana Nova" both to the order
    // and to the ZAKAZNIK default.
    QTest::keyClicks(customer, QStringLiteral(" Nova"));
    leave(customer);
    EXPECT_EQ(orderValue(id, "Zakaznik").toString(), QStringLiteral("Jana Nova"));
    EXPECT_EQ(dm->GetConfig(QStringLiteral("ZAKAZNIK")), QStringLiteral("Jana Nova"));
}

TEST_F(OrderEditor, ConfirmRecomputesFirstAndClosesOnlyWhenAccepted)
{
    // The stored price of 999 is wrong on purpose; the first confirm attempt recomputes it to 2 ×
    // 4.90 = 9.80 even though the missing customer name refuses the confirm.
    const int id = insertOrder({{"Kooperant", "LUM-101"}, {"Prace", 102}, {"Cena", "999"}});
    addItem(id, 2);
    QPointer<TFZakazka> w = open(id);
    ::testing::internal::CaptureStderr();
    action(w, "acPotvrd")->trigger();
    EXPECT_TRUE(QString::fromStdString(::testing::internal::GetCapturedStderr())
                    .contains(QStringLiteral("error: Nelze potvrdit zakázku bez jména zákazníka !")));
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(price(id), Money::fromUnits(98000));

    for (auto [name, text] : {std::pair{"edZakaznik", "Jana"}, std::pair{"edEMail", "j@example.cz"}}) {
        auto *box = child<QLineEdit>(w, name);
        box->setFocus();
        QTest::keyClicks(box, QString::fromUtf8(text));
    }
    // With a name and an e-mail typed, the confirm sets Status 1 and schedules the window's
    // deletion. Posting the deferred deletes then leaves the QPointer null.
    action(w, "acPotvrd")->trigger();
    EXPECT_EQ(orderValue(id, "Status").toInt(), 1);
    EXPECT_EQ(orderValue(id, "Zakaznik").toString(), QStringLiteral("Jana"));
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.isNull());
}

// --- drops and drags ---------------------------------------------------------------------------

TEST_F(OrderEditor, RowsDraggedToAnotherOrderAreCopiedNeverIntoTheirOwnList)
{
    const int from = order();
    addItem(from, 2, 102, Orders::modifier(1, 0, 0));
    // Another picture, not the same one twice: that would be questioned in the target.
    EXPECT_GT(orders->AddPicture(from, picture(62, 40), 0, 102, 3, 0), 0);
    const int to = order();
    TFZakazka *source = open(from);
    TFZakazka *target = open(to);
    selectRows(source, {0, 1});
    // The payload describes the source's selected rows; the test owns it.
    const std::unique_ptr<QMimeData> payload(source->selectedItemsPayload());
    ASSERT_TRUE(payload);

    // A drop into the rows' own editor is refused. Dropping there anyway, from its own list or
    // from no list, adds nothing.
    EXPECT_FALSE(source->acceptsDrop(payload.get(), itemList(source)));
    source->dropPayload(payload.get(), itemList(source));
    source->dropPayload(payload.get(), nullptr);
    EXPECT_EQ(items(from).size(), 2);

    EXPECT_TRUE(target->acceptsDrop(payload.get(), itemList(source)));
    // The target copies both rows, so the four items hold four distinct archive entries. The
    // copies take the quantity shown in the target's panel.
    target->dropPayload(payload.get(), itemList(source));
    ASSERT_EQ(items(to).size(), 2);
    EXPECT_EQ(itemList(target)->topLevelItemCount(), 2);
    // Copies: pictures of their own, taking the target panel's values.
    EXPECT_EQ(
        Sql::scalar(dm->userDb(), QStringLiteral("select count(distinct ArchivID) from soubor")).toInt(), 4);
    EXPECT_EQ(items(to).first().quantity, child<QSpinBox>(target, "edMnozstvi")->value());
    // Small pictures dropped in are warned about, one message each.
    EXPECT_EQ(ui.texts(QStringLiteral("warning")).size(), 2);

    // A confirmed order takes nothing.
    Sql::run(dm->userDb(), QStringLiteral("update zakazka set Status=1 where ZakazkaID=:z"), {{"z", to}});
    // The editor is opened after the status change, so it sees the order as confirmed and refuses
    // the drop.
    TFZakazka *confirmed = open(to);
    EXPECT_FALSE(confirmed->acceptsDrop(payload.get(), itemList(source)));
}

TEST_F(OrderEditor, DroppedFolderIsRefusedAndTheFilesAdded)
{
    const int id = order();
    TFZakazka *w = open(id);
    QTemporaryDir folder;
    QMimeData data;
    // One folder between two picture files: the files are added and the folder is named once in an
    // information message, with native separators.
    data.setUrls({QUrl::fromLocalFile(picture()), QUrl::fromLocalFile(folder.path()),
                  QUrl::fromLocalFile(picture(62, 40))});
    ASSERT_TRUE(w->acceptsDrop(&data, nullptr));
    w->dropPayload(&data, nullptr);
    EXPECT_EQ(items(id).size(), 2);
    const QStringList messages = ui.texts(QStringLiteral("information"));
    EXPECT_EQ(messages.count(QStringLiteral("Nelze přijímat celé adresáře, pouze soubory ! ") +
                             QDir::toNativeSeparators(folder.path())),
              1);
}

// --- previews and thumbnails -------------------------------------------------------------------

TEST_F(OrderEditor, PreviewsShowWhatTheyCanForDamagedData)
{
    const int id = order();
    addItem(id, 1, 102);                  // fine
    addItem(id, 1, 190);                  // CD: a product without size
    const int gone = addItem(id, 1, 102); // its archive file disappears
    addItem(id, 1, 102);                  // its work is not in the catalogue at all
    // The third item's archive file is deleted from disk. The fourth item, the highest SouborID,
    // gets work 999, which the catalogue lacks.
    const int archive =
        Sql::scalar(dm->userDb(), QStringLiteral("select ArchivID from soubor where SouborID=:s"),
                    {{"s", gone}})
            .toInt();
    ASSERT_TRUE(QFile::remove(archiv->GetArchiveFile(archive)));
    Sql::run(dm->userDb(),
             QStringLiteral("update soubor set Prace=999 where SouborID=(select max(SouborID) from soubor)"));
    TFZakazka *w = open(id);
    QTreeWidget *list = itemList(w);
    EXPECT_EQ(list->topLevelItem(3)->text(4), QStringLiteral("Práce není v katalogu"));
    EXPECT_EQ(list->topLevelItem(3)->data(0, TFZakazka::LightRole).toInt(), TFZakazka::LightUnknown);

    auto *previews = child<QTabWidget>(w, "PCPreview");
    // Page 2 is the output preview; while it shows, the list allows only one selected row.
    previews->setCurrentIndex(2);
    EXPECT_EQ(list->selectionMode(), QAbstractItemView::SingleSelection);
    auto *out = child<PictureBox>(w, "ImageOut");
    struct Case {
        int row;
        QSize size;
        QString placeholder;
    };
    const Case cases[] = {
        {0, QSize(450, 300), {}},                                  // 15 × 10 turned to the landscape picture
        {1, QSize(300, 150), {}},                                  // no product size: white
        {2, QSize(300, 200), {}},                                  // grey picture saying it is missing
        {3, QSize(0, 0), QStringLiteral("Práce není v katalogu")}, // nothing rendered, nothing stale
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.row);
        // The output image is 450 × 300 for the 15 × 10 print, blank white for the CD and grey for
        // the missing file. Nothing is rendered for the unknown work, which shows only a
        // placeholder.
        list->setCurrentItem(list->topLevelItem(c.row));
        EXPECT_EQ(out->image().size(), c.size);
        EXPECT_EQ(out->placeholder(), c.placeholder);
    }

    // Page 1 shows the picture itself; the missing file gives a placeholder, and a real file is
    // decoded in the background, hence the wait.
    previews->setCurrentIndex(1);
    auto *picture = child<PictureBox>(w, "Image");
    list->setCurrentItem(list->topLevelItem(2));
    EXPECT_FALSE(picture->placeholder().isEmpty());
    list->setCurrentItem(list->topLevelItem(0));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !picture->image().isNull(); }, 5000));
    EXPECT_EQ(picture->image().size(), QSize(60, 40));

    // Page 0 restores multiple selection and drops the shown picture.
    previews->setCurrentIndex(0);
    EXPECT_EQ(list->selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_TRUE(picture->image().isNull());
}

TEST_F(OrderEditor, ThumbnailsLoadInTheBackgroundAndFollowTheList)
{
    const int id = order();
    for (int i = 0; i < 3; ++i)
        addItem(id);
    // The first archive row loses its description, so the thumbnail shows the picture's file name
    // instead.
    Sql::run(
        dm->userDb(),
        QStringLiteral("update archiv set Popis=NULL where ArchivID=(select min(ArchivID) from archiv)"));
    TFZakazka *w = open(id);
    selectRows(w, {1});
    // The thumbnail page hides the preview area; the thumbnail view starts on the list's selected
    // row and loads all three images in the background.
    child<QTabWidget>(w, "PageControl2")->setCurrentIndex(1);
    auto *thumbs = child<ThumbnailView>(w, "Thumbs");
    ASSERT_EQ(thumbs->count(), 3);
    EXPECT_TRUE(child<QWidget>(w, "PCPreview")->isHidden());
    EXPECT_EQ(thumbs->currentRow(), 1);
    EXPECT_EQ(thumbs->item(0)->text(), QStringLiteral("p1.jpg"))
        << "the name stands in for an empty description";
    EXPECT_TRUE(QTest::qWaitFor([&] { return thumbs->loadedCount() == 3; }, 5000));

    // Choosing a thumbnail selects that list row, and the panel shows its values.
    thumbs->setCurrentRow(2);
    EXPECT_EQ(w->selectedRows(), QList<int>{2});
    EXPECT_EQ(child<QSpinBox>(w, "edMnozstvi")->value(), 1);

    // Leaving the thumbnail page empties the view and shows the preview area again.
    child<QTabWidget>(w, "PageControl2")->setCurrentIndex(0);
    EXPECT_EQ(thumbs->count(), 0);
    EXPECT_FALSE(child<QWidget>(w, "PCPreview")->isHidden());
}

TEST_F(OrderEditor, ThumbnailsOpenedAgainComeFromTheCacheWhileTheFileIsUnchanged)
{
    const int id = order();
    for (int i = 0; i < 2; ++i)
        addItem(id);
    // Opens a fresh editor on the thumbnail page, waits for both images and returns the first. The
    // editor is taken out of the TearDown list before it is deleted here.
    auto showThumbnails = [&] {
        TFZakazka *w = open(id);
        child<QTabWidget>(w, "PageControl2")->setCurrentIndex(1);
        auto *thumbs = child<ThumbnailView>(w, "Thumbs");
        EXPECT_TRUE(QTest::qWaitFor([&] { return thumbs->loadedCount() == 2; }, 5000));
        const QImage first = thumbs->item(0)->data(ThumbnailView::ImageRole).value<QImage>();
        windows.removeAll(w);
        delete w;
        return first;
    };
    const QImage made = showThumbnails();
    ASSERT_FALSE(made.isNull());

    // Mark the stored entry: a second opening that shows the mark read the cache.
    const QString file = archiv->GetArchiveFile(
        Sql::toInt(Sql::scalar(dm->userDb(), QStringLiteral("select min(ArchivID) from soubor where ZakazkaID=:z"),
                               {{"z", id}})));
    // The cache is built for the same picture area as the view, so entryPath names the file the
    // view stored.
    const ThumbnailCache cache(ThumbnailView::pictureArea());
    QImage entry(cache.entryPath(file));
    ASSERT_FALSE(entry.isNull()) << "the first opening stored the thumbnail";
    entry.fill(Qt::green);
    ASSERT_TRUE(entry.save(cache.entryPath(file), "png"));
    EXPECT_EQ(showThumbnails().pixel(2, 2), QColor(Qt::green).rgb());

    // The picture changed since: the entry is stale and the picture is read again.
    QFile picture(file);
    ASSERT_TRUE(picture.open(QIODevice::ReadWrite));
    // Moving the picture's modification time 5 s later makes the cached entry older than the
    // picture, so the thumbnail is decoded again and matches the first one.
    ASSERT_TRUE(picture.setFileTime(QFileInfo(file).lastModified().addSecs(5), QFileDevice::FileModificationTime));
    picture.close();
    EXPECT_EQ(showThumbnails().pixel(2, 2), made.pixel(2, 2));
}

// --- main window -----------------------------------------------------------------------------

TEST_F(OrderEditor, MainWindowOpensOneEditorPerOrder)
{
    // Removes the stored TMainF settings so the main window starts from the same state as in other
    // runs.
    QSettings(QStringLiteral("ORVANE"), QStringLiteral("Pixlane")).remove(QStringLiteral("TMainF"));
    const int first = order();
    const int second = order();
    TMainF main;
    main.setDataModule(dm.get());
    main.setOrders(orders.get());
    // Opening needs the archive, so acOpen stays disabled until setArchive.
    EXPECT_FALSE(main.findChild<QAction *>(QStringLiteral("acOpen"))->isEnabled()) << "no archive yet";
    main.setArchive(archiv.get());
    main.show();
    auto *list = main.findChild<QTreeWidget *>(QStringLiteral("LView"));
    ASSERT_EQ(list->topLevelItemCount(), 2);
    auto openRow = [&](int row) {
        list->clearSelection();
        list->topLevelItem(row)->setSelected(true);
        main.findChild<QAction *>(QStringLiteral("acOpen"))->trigger();
    };
    openRow(0);
    ASSERT_EQ(main.orderEditors().size(), 1);
    TFZakazka *editor = main.orderEditors().first();
    // Opening an order that already has an editor reuses it instead of making a second one.
    openRow(0);
    EXPECT_EQ(main.orderEditors(), QList<TFZakazka *>{editor});
    openRow(1);
    ASSERT_EQ(main.orderEditors().size(), 2);
    QList<int> open;
    for (TFZakazka *e : main.orderEditors())
        open << e->orderID();
    std::sort(open.begin(), open.end());
    EXPECT_EQ(open, QList<int>({first, second}));

    // What the editor changes shows in the list.
    editor->AddPicture(picture(), 0, false);
    auto filesOf = [&](int orderId) {
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (list->topLevelItem(i)->data(0, Qt::UserRole).toInt() == orderId)
                return list->topLevelItem(i)->text(TMainF::ColSouboru);
        return QString();
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return filesOf(editor->orderID()) == QStringLiteral("1"); }, 2000));

    // A new order opens in its editor.
    dm->SetConfig(QStringLiteral("KOOPERANT"), QStringLiteral("LUM-101"));
    // A new order is opened in an editor at once; OpenOrder on it returns that editor and adds
    // none.
    const int created = main.CreateOrder(Orders::Express);
    ASSERT_EQ(main.orderEditors().size(), 3);
    EXPECT_EQ(main.OpenOrder(created)->orderID(), created);
    EXPECT_EQ(main.orderEditors().size(), 3);
    // Closing the editors succeeds; the list empties only after the deferred deletes are
    // processed.
    EXPECT_TRUE(main.closeOrderEditors());
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(main.orderEditors().isEmpty());
}

// --- what the user sees ------------------------------------------------------------------------

TEST_F(OrderEditor, ResolutionWarningIsAWarningNamingEachPicture)
{
    const int id = order();
    TFZakazka *w = open(id);
    const QString first = picture(60, 40);
    const QString second = picture(80, 50);
    // The chooser returns p1.jpg (60 × 40), a 1500 × 1000 picture made inside the lambda and
    // p2.jpg (80 × 50), in that order.
    w->setFileChooser([&](QWidget *, const QString &) {
        return QStringList{first, picture(1500, 1000), second};
    });
    action(w, "acAddFile")->trigger();
    ASSERT_EQ(items(id).size(), 3);
    const QString sentence = QStringLiteral("Snímek nemá pro vybranou práci dostatečné rozlišení !");
    // One warning per small picture, naming its file, in the order chosen; the large picture gets
    // none.
    EXPECT_EQ(ui.texts(QStringLiteral("warning")),
              QStringList({QFileInfo(first).fileName() + QLatin1Char('\n') + sentence,
                           QFileInfo(second).fileName() + QLatin1Char('\n') + sentence}));
    EXPECT_TRUE(ui.texts(QStringLiteral("information")).isEmpty());
}

TEST_F(OrderEditor, RemovedItemLeavesNothingOfItOnShow)
{
    const int id = order();
    for (int i = 0; i < 3; ++i)
        addItem(id);
    TFZakazka *w = open(id);
    auto *previews = child<QTabWidget>(w, "PCPreview");
    auto *description = child<QLineEdit>(w, "edPopis");
    struct Case {
        int page;
        const char *image;
        int row;
    };
    // Page 1 with row 2 (p3.jpg), then page 2 with row 1 (p2.jpg), which is still row 1 after the
    // first removal.
    for (const Case &c : {Case{1, "Image", 2}, Case{2, "ImageOut", 1}}) {
        SCOPED_TRACE(c.image);
        previews->setCurrentIndex(c.page);
        selectRows(w, {c.row});
        auto *box = child<PictureBox>(w, c.image);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !box->image().isNull(); }, 5000));
        EXPECT_EQ(description->text(), QStringLiteral("p%1.jpg").arg(c.row + 1));
        ui.queue(Interaction::Answer::Yes);
        action(w, "acDelFile")->trigger();
        EXPECT_TRUE(w->selectedRows().isEmpty());
        EXPECT_EQ(description->text(), QString());
        // A decoding still under way must not bring the picture back either.
        QTest::qWait(100);
        EXPECT_TRUE(box->image().isNull());
        EXPECT_EQ(box->placeholder(), QString());
    }
    EXPECT_EQ(items(id).size(), 1);
}

TEST_F(OrderEditor, CommandIconsLookAsEnabledAsTheCommandsAre)
{
    TFZakazka *w = open(order());
    int disabled = 0;
    // Separators and unnamed actions are skipped. Every command must look coloured when enabled
    // and grey when disabled, and on a new order only one is disabled.
    for (QAction *a : child<QToolBar>(w, "ToolBar1")->actions()) {
        if (a->isSeparator() || a->objectName().isEmpty())
            continue;
        SCOPED_TRACE(a->objectName().toStdString());
        const QImage normalLook = a->icon().pixmap(QSize(20, 20), QIcon::Normal).toImage();
        const QImage disabledLook = a->icon().pixmap(QSize(20, 20), QIcon::Disabled).toImage();
        // An enabled command shows colour; a disabled one is greyed out.
        EXPECT_GE(saturation(normalLook), 120);
        EXPECT_LT(saturation(disabledLook), 60);
        disabled += a->isEnabled() ? 0 : 1;
    }
    EXPECT_EQ(disabled, 1) << "back to in-progress";
}

TEST_F(OrderEditor, FurtherEditorsOpenOffsetSoEveryCaptionShows)
{
    QPointer<TFZakazka> first = open(order());
    const QPoint centre = first->pos();
    TFZakazka *second = open(order());
    TFZakazka *third = open(order());
    // The second editor's offset from the first must be at least 20 px both ways, and the third
    // keeps the same step.
    const QPoint step = second->pos() - first->pos();
    EXPECT_GE(step.x(), 20);
    EXPECT_GE(step.y(), 20) << "at least a title bar lower";
    EXPECT_EQ(third->pos() - second->pos(), step);
    // The place a closed editor left is taken again.
    delete first.data();
    EXPECT_EQ(open(order())->pos(), centre);
}

TEST_F(OrderEditor, OutputPreviewStandsOnAGreyGroundWithAFrame)
{
    const int id = order();
    addItem(id, 1, 102, Orders::modifier(0, 2, 0)); // "Bílé okraje": the output has white borders
    TFZakazka *w = open(id);
    child<QTabWidget>(w, "PCPreview")->setCurrentIndex(2);
    selectRows(w, {0});
    auto *out = child<PictureBox>(w, "ImageOut");
    ASSERT_FALSE(out->image().isNull());
    const QImage shot = out->grab().toImage();
    const QRect picture = out->pictureRect();
    // The picture lies at least one pixel inside the grab, so the corner pixels show the ground.
    ASSERT_TRUE(QRect(QPoint(1, 1), shot.size() - QSize(2, 2)).contains(picture));
    auto neutralGrey = [](const QColor &c) {
        return qAbs(c.red() - c.green()) < 8 && qAbs(c.green() - c.blue()) < 8 && c.red() >= 64 &&
               c.red() <= 192;
    };
    const QColor ground = shot.pixelColor(0, 0);
    EXPECT_TRUE(neutralGrey(ground)) << ground.name().toStdString();
    EXPECT_EQ(shot.pixelColor(shot.width() - 1, shot.height() - 1), ground);
    const int middle = picture.center().y();
    // Just left of the picture is the darker frame; the picture's own first column is the output's
    // white border.
    EXPECT_LT(shot.pixelColor(picture.left() - 1, middle).lightness(), ground.lightness()) << "the frame";
    EXPECT_GT(shot.pixelColor(picture.left(), middle).lightness(), 230) << "the output's own white border";
}

TEST_F(OrderEditor, TabsAndColumnsShowTheirWholeTextsOnSmallScreens)
{
    const int id = order();
    addItem(id, 3, 102, Orders::modifier(1, 2, 0));
    TFZakazka *w = open(id);
    EXPECT_EQ(w->size(), QSize(771, 568));
    // Two rounds of event processing let layout changes posted in the first round be handled as
    // well.
    auto settle = [] {
        QApplication::processEvents();
        QApplication::processEvents();
    };
    auto expectWholeTabs = [&] {
        for (const char *name : {"PageControl1", "PCPreview", "PageControl2"}) {
            auto *tabs = child<QTabWidget>(w, name);
            const QTabBar *bar = tabs->tabBar();
            // Each tab bar stays inside its tab widget, and each tab is at least as wide as its
            // caption.
            EXPECT_LE(bar->geometry().right(), tabs->rect().right()) << name;
            for (int i = 0; i < bar->count(); ++i) {
                EXPECT_GE(bar->tabRect(i).width(), bar->fontMetrics().horizontalAdvance(bar->tabText(i)))
                    << name << " " << bar->tabText(i).toStdString();
                EXPECT_TRUE(bar->rect().contains(bar->tabRect(i))) << name << " " << i;
            }
        }
    };
    for (const QSize screen : {QSize(1024, 768), QSize(1366, 900)}) {
        SCOPED_TRACE(screen.width());
        w->resize(screen);
        settle();
        expectWholeTabs();
        QTreeWidget *list = itemList(w);
        const QHeaderView *header = list->header();
        int total = 0;
        for (int c = 0; c < list->columnCount(); ++c) {
            SCOPED_TRACE(list->headerItem()->text(c).toStdString());
            EXPECT_GE(header->sectionSize(c), header->sectionSizeHint(c)) << "the caption";
            EXPECT_GE(header->sectionSize(c), static_cast<QAbstractItemView *>(list)->sizeHintForColumn(c))
                << "the texts";
            total += header->sectionSize(c);
        }
        // The columns, not the boxes above them, take the room.
        EXPECT_EQ(total, header->viewport()->width());
        auto *format = child<QComboBox>(w, "cbFormat");
        // The format box may grow to at most one and a half times its size hint.
        EXPECT_LE(format->width(), format->sizeHint().width() * 3 / 2);
    }
    // A desktop's larger font: the left column widens rather than cutting its page captions.
    QFont large = w->font();
    // A font 1.4 times larger, checked again at 1024 × 768.
    large.setPointSizeF(large.pointSizeF() * 1.4);
    w->setFont(large);
    w->resize(1024, 768);
    settle();
    expectWholeTabs();
}

TEST_F(OrderEditor, AddFileUsesThePictureDialogWithItsPreviewAndLastFolder)
{
    // Forgetting the last folder makes the dialog open in its start folder.
    PictureFileDialog::rememberFolder(QString());
    const QString start = PictureFileDialog::startFolder();
    const QString file = picture(300, 200);
    TFZakazka *w = open(order());
    QString openedIn;
    bool previewed = false;
    auto answer = [&](bool take) {
        // The dialog runs its own event loop, so the answer is posted with a zero timer and runs
        // once the dialog is the active modal widget.
        QTimer::singleShot(0, [&, take] {
            auto *dialog = qobject_cast<PictureFileDialog *>(QApplication::activeModalWidget());
            if (!dialog) {
                // Another dialog: close it so the test fails instead of waiting for ever.
                if (QWidget *other = QApplication::activeModalWidget())
                    other->close();
                ADD_FAILURE() << "\"Vlož soubor\" did not open the picture dialog";
                return;
            }
            openedIn = dialog->directory().absolutePath();
            if (!take) {
                dialog->reject();
                return;
            }
            QSignalSpy updates(dialog, &PictureFileDialog::previewUpdated);
            Q_EMIT dialog->currentChanged(file);
            // The preview counts only if previewUpdated fired, or fires within 5 s, and the dialog
            // previews this file.
            previewed = (!updates.isEmpty() || updates.wait(5000)) && dialog->previewedFile() == file;
            // The file name box takes a chosen file only while the user is not typing in it.
            if (QWidget *typing = QApplication::focusWidget())
                typing->clearFocus();
            dialog->selectFile(file);
            static_cast<QDialog *>(dialog)->accept();
        });
    };
    answer(true);
    action(w, "acAddFile")->trigger();
    EXPECT_EQ(openedIn, QDir(start).absolutePath());
    EXPECT_TRUE(previewed);
    EXPECT_EQ(items(w->orderID()).size(), 1);
    // The next dialog opens where the last picture came from.
    answer(false);
    action(w, "acAddFile")->trigger();
    EXPECT_EQ(openedIn, QDir(QFileInfo(file).absolutePath()).absolutePath());
    EXPECT_EQ(items(w->orderID()).size(), 1);
}

// --- the same picture twice, the light's tooltip ---------------------------------------------

TEST_F(OrderEditor, AddingAPictureTheOrderHoldsAsksAndDuplicatingDoesNot)
{
    const int id = order();
    TFZakazka *w = open(id);
    const QString file = picture(1500, 1000);
    // Chosen twice in one go: the second is the same picture, and the answer is No.
    w->setFileChooser([&](QWidget *, const QString &) { return QStringList{file, file}; });
    ui.queue(Interaction::Answer::No);
    action(w, "acAddFile")->trigger();
    EXPECT_EQ(items(id).size(), 1);
    EXPECT_EQ(itemList(w)->topLevelItemCount(), 1);
    EXPECT_EQ(ui.texts(QStringLiteral("yesno")), QStringList{Orders::duplicateQuestion(QStringLiteral("p1.jpg"))});
    // Yes adds it again.
    w->setFileChooser([&](QWidget *, const QString &) { return QStringList{file}; });
    ui.queue(Interaction::Answer::Yes);
    action(w, "acAddFile")->trigger();
    EXPECT_EQ(items(id).size(), 2);
    EXPECT_EQ(ui.texts(QStringLiteral("yesno")).size(), 2);
    // "Duplikovat" copies deliberately: no question.
    selectRows(w, {0});
    // Duplicating copies the selected item without the question, so the count of questions stays
    // 2.
    action(w, "acCopy")->trigger();
    EXPECT_EQ(items(id).size(), 3);
    EXPECT_EQ(itemList(w)->topLevelItemCount(), 3);
    EXPECT_EQ(ui.texts(QStringLiteral("yesno")).size(), 2);
}

TEST_F(OrderEditor, ResolutionLightSaysTheDpiAndTheMinimum)
{
    const int id = order();
    // 10 × 15 (work 102, minimum 1200 × 800), format Ořez: the landscape picture lies
    // on a 15 × 10 cm print; its 1800 px across 15 cm are 305 dpi, the minimum's 203.
    orders->AddPicture(id, picture(1800, 1200), 0, 102, 1, Orders::modifier(0, 1, 0));
    // Too small for 10 × 15 as panorama: 600 px along the print's 10 cm side are 152 dpi.
    orders->AddPicture(id, picture(900, 600), 0, 102, 1, Orders::modifier(0, 0, 0));
    TFZakazka *w = open(id);
    QTreeWidget *list = itemList(w);
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->topLevelItem(0)->toolTip(0),
              QStringLiteral("Efektivní rozlišení: 305 dpi při tisku 15 × 10 cm (Ořez)\n"
                             "Požadováno nejméně: 203 dpi (1200 × 800 px)"));
    EXPECT_EQ(list->topLevelItem(1)->data(0, TFZakazka::LightRole).toInt(), TFZakazka::LightTooSmall);
    EXPECT_EQ(list->topLevelItem(1)->toolTip(0),
              QStringLiteral("Efektivní rozlišení: 152 dpi při tisku 15 × 10 cm (Panorama)\n"
                             "Požadováno nejméně: 203 dpi (1200 × 800 px)"));
}

} // namespace
