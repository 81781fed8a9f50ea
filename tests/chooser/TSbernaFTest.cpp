/*
 * Operates the TSbernaF chooser the way a user would, reaching its child widgets by object name.
 * The lookup helpers throw std::runtime_error when a widget, tab or list entry is missing, so a
 * renamed widget fails loudly. One group runs ChooseCollectionPoint through runChooser: a
 * zero-delay timer acts on the modal dialog inside exec(), and the group checks what is returned
 * and stored under KOOPERANT. Other groups check how a directly built dialog positions itself on
 * opening, how the guide cascades, how the number box and search behave, and the layout at several
 * sizes.
 */
#include "TSbernaF.h"
#include "ChooserTestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// Throws instead of returning null, so an action stops at the first missing widget. runChooser
// turns the exception into a test failure.
template <class T> T *child(const QWidget &dialog, const char *name)
{
    auto *w = dialog.findChild<T *>(QString::fromLatin1(name));
    if (!w)
        throw std::runtime_error(std::string("no child ") + name);
    return w;
}

QComboBox *combo(const QWidget &d, const char *name)
{
    return child<QComboBox>(d, name);
}
QLineEdit *edit(const QWidget &d, const char *name)
{
    return child<QLineEdit>(d, name);
}
QString label(const QWidget &d, const char *name)
{
    return child<QLabel>(d, name)->text();
}
QTableView *grid(const QWidget &d)
{
    return child<QTableView>(d, "DBGrid1");
}
void click(const QWidget &d, const char *button)
{
    child<QPushButton>(d, button)->click();
}

void showPage(const QWidget &d, const char *title)
{
    // Tabs are found by their title, not their index, so these tests follow the titles "Výběr" and
    // "Hledání".
    auto *pages = child<QTabWidget>(d, "PageControl1");
    for (int i = 0; i < pages->count(); ++i)
        if (pages->tabText(i) == QString::fromUtf8(title)) {
            pages->setCurrentIndex(i);
            return;
        }
    throw std::runtime_error(std::string("no page ") + title);
}

// Picks an entry as the user does: the list moves and reports the choice.
void choose(QComboBox *box, const char *text)
{
    // findText compares the shown text. For cbSberna that is the point's name, not its code.
    const int i = box->findText(QString::fromUtf8(text));
    if (i < 0)
        throw std::runtime_error(std::string("no entry ") + text);
    box->setCurrentIndex(i);
    // setCurrentIndex alone emits currentIndexChanged but not activated, which Qt sends only for a
    // user's choice. Emitting activated by hand reaches handlers that react only to the user.
    Q_EMIT box->activated(i);
}

void typeNumber(const QWidget &d, const char *text)
{
    showPage(d, "Výběr");
    // setText does not press Return, so nothing is looked up until OK or Enter.
    edit(d, "edCislo")->setText(QString::fromUtf8(text));
}

void search(const QWidget &d, const char *text)
{
    showPage(d, "Hledání");
    edit(d, "edFind")->setText(QString::fromUtf8(text));
    click(d, "btFind");
}

QStringList sbernaCodes(const QComboBox *box)
{
    QStringList list;
    // Reads the codes stored under Qt::UserRole, not the shown names that itemTexts returns.
    for (int i = 0; i < box->count(); ++i)
        list.append(box->itemData(i, Qt::UserRole).toString());
    return list;
}

QStringList itemTexts(const QComboBox *box)
{
    QStringList list;
    for (int i = 0; i < box->count(); ++i)
        list.append(box->itemText(i));
    return list;
}

struct GuideView {
    QString kraj, okres, obec, sberna;
    // The defaulted == compares all four texts, so an unexpected district or municipality fails as
    // well.
    bool operator==(const GuideView &) const = default;
};
void PrintTo(const GuideView &g, std::ostream *os)
{
    *os << '[' << g.kraj.toStdString() << " / " << g.okres.toStdString() << " / " << g.obec.toStdString()
        << " / " << g.sberna.toStdString() << ']';
}

GuideView guide(const QWidget &d)
{
    return {combo(d, "cbKraj")->currentText(), combo(d, "cbOkres")->currentText(),
            combo(d, "cbObec")->currentText(), combo(d, "cbSberna")->currentText()};
}

QStringList currentGroup(const QWidget &d)
{
    // The point group shown in the dialog: name, street, town and phone. An unknown point shows
    // four empty texts.
    return {label(d, "lbNazev"), label(d, "lbUlice"), label(d, "lbMesto"), label(d, "lbTelefon")};
}

using Action = std::function<void(TSbernaF &)>;

struct Outcome {
    QString result;
    bool stayedOpen = false;
};

// Runs ChooseCollectionPoint and operates the modal dialog while exec() runs.
// A dialog the action leaves open is cancelled afterwards, and reported as such.
Outcome runChooser(TDM &dm, const QString &code, const Action &act)
{
    Outcome out;
    bool ran = false;
    // Queued before ChooseCollectionPoint is called, so it runs once exec() has started its event
    // loop. By then the modal chooser is a visible top-level widget.
    QTimer::singleShot(0, [&] {
        TSbernaF *dialog = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<TSbernaF *>(w); d && d->isVisible())
                dialog = d;
        // Without a chooser, the active modal widget is closed so that exec() returns and the test
        // does not hang.
        if (!dialog) {
            ADD_FAILURE() << "the chooser is not shown";
            if (QWidget *w = QApplication::activeModalWidget())
                w->close();
            return;
        }
        // An exception must not leave a slot called from the event loop. Here it becomes a gtest
        // failure instead.
        try {
            act(*dialog);
        } catch (const std::exception &e) {
            ADD_FAILURE() << e.what();
        }
        // Set even when the action failed. The check after the call then catches only a timer that
        // never ran.
        ran = true;
        if (dialog->isVisible()) {
            out.stayedOpen = true;
            // A dialog still open after the action is rejected so that exec() returns. The case
            // records that OK did not close it.
            dialog->reject();
        }
    });
    out.result = ChooseCollectionPoint(dm, code);
    EXPECT_TRUE(ran);
    return out;
}

// Preset in KOOPERANT and different from every given code, so any store shows up as a changed
// value.
const QString kRemembered = QStringLiteral("LUM-130");

// ---- What the chooser returns and stores, by way of the user's actions ----

struct ChoiceCase {
    const char *name;
    QString given;
    Action act;
    QString result;  // what ChooseCollectionPoint returns
    bool stayedOpen; // OK (or nothing) left the dialog open
    bool stored;     // KOOPERANT became the result
};
void PrintTo(const ChoiceCase &c, std::ostream *os) { *os << c.name; }

class Choice : public ::testing::TestWithParam<ChoiceCase>
{
protected:
    DemoHome demo;
};

TEST_P(Choice, ReturnsAndStores)
{
    const ChoiceCase &c = GetParam();
    demo.dm->SetConfig(QStringLiteral("KOOPERANT"), kRemembered);

    const Outcome out = runChooser(*demo.dm, c.given, c.act);

    EXPECT_EQ(out.result, c.result);
    EXPECT_EQ(out.stayedOpen, c.stayedOpen);
    // When the case stores, KOOPERANT must equal the returned code. Otherwise it must still hold
    // the preset.
    EXPECT_EQ(demo.dm->GetConfig(QStringLiteral("KOOPERANT")), c.stored ? c.result : kRemembered);
}

const auto ok = [](TSbernaF &d) { click(d, "BitBtn1"); };

INSTANTIATE_TEST_SUITE_P(
    Dialog, Choice,
    ::testing::Values(ChoiceCase{"NumberCompletedWithSiteKey", QString(),
                                 [](TSbernaF &d) {
                                     // "123" is completed with the site key to LUM-123, an enabled
                                     // demo point, so OK accepts and stores it.
                                     typeNumber(d, "123");
                                     click(d, "BitBtn1");
                                 },
                                 QStringLiteral("LUM-123"), false, true},
                      ChoiceCase{"FullCodeTakenAsTyped", QString(),
                                 [](TSbernaF &d) {
                                     typeNumber(d, "LUM-105");
                                     click(d, "BitBtn1");
                                 },
                                 QStringLiteral("LUM-105"), false, true},
                      ChoiceCase{"NonPublicPointByNumber", QStringLiteral("LUM-101"),
                                 [](TSbernaF &d) {
                                     // LUM-117 is not public, so the guide never offers it. Typing
                                     // its number still chooses it.
                                     typeNumber(d, "117");
                                     click(d, "BitBtn1");
                                 },
                                 QStringLiteral("LUM-117"), false, true},
                      ChoiceCase{"DisabledPointKeepsDialogOpen", QStringLiteral("LUM-101"),
                                 [](TSbernaF &d) {
                                     // LUM-107 is disabled. OK leaves the dialog open, and after
                                     // the reject the given code comes back unstored.
                                     typeNumber(d, "107");
                                     click(d, "BitBtn1");
                                 },
                                 QStringLiteral("LUM-101"), true, false},
                      ChoiceCase{"UnknownPointKeepsDialogOpen", QString(),
                                 [](TSbernaF &d) {
                                     // With no given code, an unknown point returns empty text.
                                     typeNumber(d, "LUM-999");
                                     click(d, "BitBtn1");
                                 },
                                 QString(), true, false},
                      ChoiceCase{"SamePointStoresNothing", QStringLiteral("LUM-101"), ok,
                                 QStringLiteral("LUM-101"), false, false},
                      ChoiceCase{"SamePointByNumberStoresNothing", QStringLiteral("LUM-101"),
                                 [](TSbernaF &d) {
                                     // "101" completes to the given code. The result is the same
                                     // point, so nothing is written.
                                     typeNumber(d, "101");
                                     click(d, "BitBtn1");
                                 },
                                 QStringLiteral("LUM-101"), false, false},
                      ChoiceCase{"GuideMunicipalityTakesItsFirstPoint", QStringLiteral("LUM-101"),
                                 [](TSbernaF &d) {
                                     // Choosing a municipality makes its first public point
                                     // current. For Tišnov that is LUM-122, which OK returns and
                                     // stores.
                                     choose(combo(d, "cbKraj"), "Jihomoravský kraj");
                                     choose(combo(d, "cbOkres"), "Brno-venkov");
                                     choose(combo(d, "cbObec"), "Tišnov");
                                     click(d, "BitBtn1");
                                 },
                                 QStringLiteral("LUM-122"), false, true},
                      ChoiceCase{"GuidePointChosen", QString(),
                                 [](TSbernaF &d) {
                                     choose(combo(d, "cbKraj"), "Jihomoravský kraj");
                                     // The point list offers the points of the first district and
                                     // municipality of the chosen region. Fotoslužba Královo Pole
                                     // is LUM-119.
                                     choose(combo(d, "cbSberna"), "Fotoslužba Královo Pole");
                                     click(d, "BitBtn1");
                                 },
                                 QStringLiteral("LUM-119"), false, true},
                      ChoiceCase{"NumberTypedAfterGuideWins", QString(),
                                 [](TSbernaF &d) {
                                     choose(combo(d, "cbKraj"), "Jihomoravský kraj");
                                     // OK takes the number box. Text typed after a guide choice
                                     // replaces the point that the guide put there.
                                     typeNumber(d, "110");
                                     click(d, "BitBtn1");
                                 },
                                 QStringLiteral("LUM-110"), false, true},
                      ChoiceCase{"CancelReturnsGivenCode", QStringLiteral("LUM-101"),
                                 [](TSbernaF &d) {
                                     typeNumber(d, "105");
                                     // BitBtn3 only looks up the typed number. BitBtn2 then
                                     // cancels, so the given code returns and nothing is stored.
                                     click(d, "BitBtn3");
                                     click(d, "BitBtn2");
                                 },
                                 QStringLiteral("LUM-101"), false, false},
                      ChoiceCase{"EmptyCodeOkKeepsDialogOpen", QString(), ok, QString(), true, false},
                      ChoiceCase{"OkOnSearchPageBeforeAnySearchKeepsDialogOpen", QStringLiteral("LUM-101"),
                                 [](TSbernaF &d) {
                                     // Before any search the grid has no row to take, so OK keeps
                                     // the dialog open.
                                     showPage(d, "Hledání");
                                     click(d, "BitBtn1");
                                 },
                                 QStringLiteral("LUM-101"), true, false},
                      ChoiceCase{"OkOnSearchPageTakesGridRow", QStringLiteral("LUM-101"),
                                 [](TSbernaF &d) {
                                     // "brno" finds LUM-118 and LUM-119. The test expects row 1 to
                                     // hold LUM-119, which OK copies and returns.
                                     search(d, "brno");
                                     grid(d)->selectRow(1);
                                     click(d, "BitBtn1");
                                 },
                                 QStringLiteral("LUM-119"), false, true},
                      ChoiceCase{"OkOnSearchPageWithEmptyResultKeepsDialogOpen", QStringLiteral("LUM-101"),
                                 [](TSbernaF &d) {
                                     // A search with no result leaves nothing to take, so OK keeps
                                     // the dialog open.
                                     search(d, "xyz");
                                     click(d, "BitBtn1");
                                 },
                                 QStringLiteral("LUM-101"), true, false}),
    [](const auto &info) { return std::string(info.param.name); });

// ---- What the dialog shows when it opens ----

struct OpenCase {
    const char *name;
    QString code;
    GuideView guide;
    QString number;
    QString nazev;
};
void PrintTo(const OpenCase &c, std::ostream *os) { *os << c.name; }

class Opening : public ::testing::TestWithParam<OpenCase>
{
protected:
    DemoHome demo;
};

TEST_P(Opening, PositionsOnTheGivenPoint)
{
    const OpenCase &c = GetParam();
    // Built directly and never shown. What it displays is fixed by the constructor alone.
    TSbernaF d(*demo.dm, c.code);

    EXPECT_EQ(guide(d), c.guide);
    EXPECT_EQ(edit(d, "edCislo")->text(), c.number);
    EXPECT_EQ(label(d, "lbNazev"), c.nazev);
    // A current point exists exactly when a name is shown. Disabled and unknown codes leave it
    // empty.
    EXPECT_EQ(d.currentPoint().has_value(), !c.nazev.isEmpty());
    // Every opening starts on the first tab, whatever the code.
    EXPECT_EQ(child<QTabWidget>(d, "PageControl1")->currentIndex(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, Opening,
    ::testing::Values(OpenCase{"PublicPoint",
                               QStringLiteral("LUM-122"),
                               {QStringLiteral("Jihomoravský kraj"), QStringLiteral("Brno-venkov"),
                                QStringLiteral("Tišnov"), QStringLiteral("Papírnictví Tišnov")},
                               QStringLiteral("LUM-122"),
                               QStringLiteral("Papírnictví Tišnov")},
                      // Not in the guide's point list, but still the current point.
                      OpenCase{"NonPublicPoint",
                               QStringLiteral("LUM-103"),
                               {QStringLiteral("Středočeský kraj"), QStringLiteral("Praha-východ"),
                                QStringLiteral("ŘÍČANY"), QString()},
                               QStringLiteral("LUM-103"),
                               QStringLiteral("Drogerie Lenka")},
                      OpenCase{"EmptyCode", QString(), {}, QString(), QString()},
                      OpenCase{"DisabledPoint", QStringLiteral("LUM-126"), {}, QString(), QString()},
                      OpenCase{"UnknownPoint", QStringLiteral("LUM-999"), {}, QString(), QString()}),
    [](const auto &info) { return std::string(info.param.name); });

// ---- The guide, the number box and the search, on a dialog that is not shown ----

class Chooser : public ::testing::Test
{
protected:
    DemoHome demo;
};

TEST_F(Chooser, GuideCascadesToFirstEntriesAndOffersOnlyPublicPoints)
{
    // With no code, each guide list starts at its first entry.
    TSbernaF d(*demo.dm, QString());
    EXPECT_EQ(itemTexts(combo(d, "cbKraj")),
              QStringList({"Středočeský kraj", "Hlavní město Praha", "Jihomoravský kraj", "Jihočeský kraj"}));

    // Choosing a region cascades down the guide. Its first district, that district's first
    // municipality and that municipality's first public point are picked. That point, LUM-118,
    // also fills the number box and the group.
    choose(combo(d, "cbKraj"), "Jihomoravský kraj");
    EXPECT_EQ(itemTexts(combo(d, "cbOkres")), QStringList({"Brno-město", "Brno-venkov"}));
    EXPECT_EQ(itemTexts(combo(d, "cbObec")), QStringList({"Brno"}));
    EXPECT_EQ(sbernaCodes(combo(d, "cbSberna")), QStringList({"LUM-118", "LUM-119"}));
    EXPECT_EQ(guide(d), (GuideView{QStringLiteral("Jihomoravský kraj"), QStringLiteral("Brno-město"),
                                   QStringLiteral("Brno"), QStringLiteral("Foto Brno Centrum")}));
    EXPECT_EQ(edit(d, "edCislo")->text(), QStringLiteral("LUM-118"));
    EXPECT_EQ(currentGroup(d),
              QStringList({"Foto Brno Centrum", "Masarykova 25", "Brno", "+420 542 213 390"}));

    // Changing the district cascades again: the first municipality is Kuřim, and its first point
    // is LUM-121.
    choose(combo(d, "cbOkres"), "Brno-venkov");
    EXPECT_EQ(itemTexts(combo(d, "cbObec")), QStringList({"Kuřim", "Tišnov", "Ivančice"}));
    EXPECT_EQ(edit(d, "edCislo")->text(), QStringLiteral("LUM-121"));

    choose(combo(d, "cbObec"), "Ivančice");
    EXPECT_EQ(edit(d, "edCislo")->text(), QStringLiteral("LUM-123"));
    EXPECT_EQ(label(d, "lbNazev"), QStringLiteral("Drogerie Ivančice"));

    // Points that are not public or not enabled never show in the guide.
    choose(combo(d, "cbKraj"), "Hlavní město Praha");
    // These are the same four points as publicPoints for PHA-PR-PRA. LUM-115 is left out.
    EXPECT_EQ(sbernaCodes(combo(d, "cbSberna")), QStringList({"LUM-112", "LUM-113", "LUM-114", "LUM-116"}));
    EXPECT_EQ(edit(d, "edCislo")->text(), QStringLiteral("LUM-112"));
}

TEST_F(Chooser, MunicipalityWithoutPublicPointsKeepsTheCurrentPoint)
{
    TSbernaF d(*demo.dm, QStringLiteral("LUM-127"));
    // Dačice has no public point. The point list empties, but the current point LUM-127 and its
    // group stay.
    choose(combo(d, "cbObec"), "Dačice");

    EXPECT_EQ(combo(d, "cbSberna")->count(), 0);
    EXPECT_EQ(edit(d, "edCislo")->text(), QStringLiteral("LUM-127"));
    EXPECT_EQ(label(d, "lbNazev"), QStringLiteral("Foto Jindřichův Hradec"));
}

TEST_F(Chooser, EnterInNumberBoxLooksUpAndMovesTheGuideWithoutClosing)
{
    TSbernaF d(*demo.dm, QStringLiteral("LUM-122"));
    // Shown so that key clicks reach the widgets. The default OK button is then in play, and it
    // must not take the Return.
    d.show();
    showPage(d, "Výběr");
    edit(d, "edCislo")->clear();
    QTest::keyClicks(edit(d, "edCislo"), QStringLiteral("110"));
    QTest::keyClick(edit(d, "edCislo"), Qt::Key_Return);

    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(edit(d, "edCislo")->text(), QStringLiteral("LUM-110"));
    // Return completes "110" to LUM-110 and looks it up in place.
    EXPECT_EQ(label(d, "lbNazev"), QStringLiteral("Fotostudio Kročehlavy"));
    // The guide follows, but its first-point handler stays out of the way.
    EXPECT_EQ(guide(d), (GuideView{QStringLiteral("Středočeský kraj"), QStringLiteral("Kladno"),
                                   QStringLiteral("Kladno"), QStringLiteral("Fotostudio Kročehlavy")}));

    // An unknown number empties the group and leaves the guide as it was.
    edit(d, "edCislo")->setText(QStringLiteral("999"));
    // The keypad Enter key is handled like Return. "999" is completed to LUM-999 even though no
    // such point exists.
    QTest::keyClick(edit(d, "edCislo"), Qt::Key_Enter);
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(edit(d, "edCislo")->text(), QStringLiteral("LUM-999"));
    EXPECT_EQ(currentGroup(d), QStringList({"", "", "", ""}));
    // The guide keeps the last point it found.
    EXPECT_EQ(guide(d).sberna, QStringLiteral("Fotostudio Kročehlavy"));
}

// Enter while a "Hledej" button has the focus presses that button: the dialog must not
// close with whatever row OK would take.
TEST_F(Chooser, EnterOnAHledejButtonSearchesInsteadOfClosing)
{
    TSbernaF d(*demo.dm, QStringLiteral("LUM-101"));
    d.show();

    showPage(d, "Hledání");
    edit(d, "edFind")->setText(QStringLiteral("brno"));
    auto *btFind = child<QPushButton>(d, "btFind");
    btFind->setFocus();
    QTest::keyClick(btFind, Qt::Key_Return);
    EXPECT_TRUE(d.isVisible());
    // The button's Return ran the search. Both Brno points are listed and the dialog is still
    // open.
    EXPECT_EQ(grid(d)->model()->rowCount(), 2);

    showPage(d, "Výběr");
    edit(d, "edCislo")->setText(QStringLiteral("110"));
    auto *btHledej = child<QPushButton>(d, "BitBtn3");
    btHledej->setFocus();
    // Enter on BitBtn3 looks up the number box instead of accepting the dialog.
    QTest::keyClick(btHledej, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_TRUE(d.isVisible());
    EXPECT_NE(d.result(), QDialog::Accepted);
    EXPECT_EQ(edit(d, "edCislo")->text(), QStringLiteral("LUM-110"));
    EXPECT_EQ(label(d, "lbNazev"), QStringLiteral("Fotostudio Kročehlavy"));
}

TEST_F(Chooser, SearchListsEveryEnabledPointAndTheGroupFollowsTheGrid)
{
    TSbernaF d(*demo.dm, QString());
    d.show();
    showPage(d, "Hledání");
    QTest::keyClick(edit(d, "edFind"), Qt::Key_Return);
    EXPECT_TRUE(d.isVisible());
    // An empty search text is no filter.
    EXPECT_EQ(grid(d)->model()->rowCount(), 27); // 30 points, 3 disabled; non-public ones included

    edit(d, "edFind")->setText(QStringLiteral("říčany"));
    QTest::keyClick(edit(d, "edFind"), Qt::Key_Return);
    const QAbstractItemModel *rows = grid(d)->model();
    ASSERT_EQ(rows->rowCount(), 3);
    QStringList found;
    for (int r = 0; r < rows->rowCount(); ++r)
        found.append(rows->index(r, 0).data().toString());
    EXPECT_EQ(sorted(found), QStringList({"LUM-101", "LUM-102", "LUM-103"}));
    // After a search the first row becomes current, so the group shows that row's name.
    EXPECT_EQ(label(d, "lbNazev"), rows->index(0, 1).data().toString());

    // Selecting another row moves both the group and currentPoint with it.
    grid(d)->selectRow(2);
    EXPECT_EQ(label(d, "lbNazev"), rows->index(2, 1).data().toString());
    EXPECT_EQ(d.currentPoint()->kooperant, rows->index(2, 0).data().toString());
    // Moving in the grid does not touch the number box; OK copies the row there.
    EXPECT_EQ(edit(d, "edCislo")->text(), QString());
}

TEST_F(Chooser, LastSearchComesBackInTheNextCall)
{
    const Outcome first = runChooser(*demo.dm, QStringLiteral("LUM-101"), [](TSbernaF &d) {
        // The search is made and a row selected, then BitBtn2 cancels. The call returns the given
        // code, but the search result outlives the dialog.
        search(d, "brno");
        grid(d)->selectRow(1);
        click(d, "BitBtn2");
    });
    EXPECT_EQ(first.result, QStringLiteral("LUM-101"));

    const Outcome second = runChooser(*demo.dm, QStringLiteral("LUM-101"), [](TSbernaF &d) {
        // The search text is not kept, but the found rows and the selected row are.
        EXPECT_EQ(edit(d, "edFind")->text(), QString());
        EXPECT_EQ(grid(d)->model()->rowCount(), 2);
        EXPECT_EQ(grid(d)->currentIndex().row(), 1);
        // Opening does not move to the grid's row: the given point stays current.
        EXPECT_EQ(label(d, "lbNazev"), QStringLiteral("Foto Novák"));
        showPage(d, "Hledání");
        // OK on the search tab takes the kept row 1, LUM-119, although opening showed the given
        // point.
        click(d, "BitBtn1");
    });
    EXPECT_EQ(second.result, QStringLiteral("LUM-119"));
}

TEST_F(Chooser, LayoutAsTheUserKnowsIt)
{
    TSbernaF d(*demo.dm, QStringLiteral("LUM-101"));
    d.show();
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Výběr sběrny"));
    // The designed size the dialog opens with.
    EXPECT_EQ(d.size(), QSize(306, 346));
    EXPECT_LT(d.minimumSizeHint().width(), 306); // resizable from its designed size
    EXPECT_TRUE(child<QLabel>(d, "lbNazev")->font().bold());

    const auto *pages = child<QTabWidget>(d, "PageControl1");
    ASSERT_EQ(pages->count(), 3);
    EXPECT_EQ(pages->tabText(0), QStringLiteral("Průvodce"));
    EXPECT_EQ(pages->tabText(1), QStringLiteral("Výběr"));
    EXPECT_EQ(pages->tabText(2), QStringLiteral("Hledání"));

    const QTableView *g = grid(d);
    const QStringList titles = {"Kooperant", "Název", "Ulice", "Město", "PSČ", "Telefon", "Fax", "EMail"};
    // Designed pixel widths of the eight columns, in the order of titles.
    const int widths[] = {54, 110, 118, 53, 57, 75, 75, 99};
    ASSERT_EQ(g->model()->columnCount(), titles.size());
    for (int c = 0; c < titles.size(); ++c) {
        EXPECT_EQ(g->model()->headerData(c, Qt::Horizontal).toString(), titles.at(c));
        // The designed widths are minimums; the running font may need more.
        EXPECT_GE(g->columnWidth(c), widths[c]) << c;
    }
    // The grid is read-only; a row is chosen, never edited.
    EXPECT_EQ(g->editTriggers(), QAbstractItemView::NoEditTriggers);

    // The point list shows name and street, in a drop-down 400 pixels wide.
    const QComboBox *points = combo(d, "cbSberna");
    EXPECT_EQ(points->model()->columnCount(), 2);
    // Column 1 of the point list's model holds the street of its first point.
    EXPECT_EQ(points->model()->index(0, 1).data().toString(), QStringLiteral("Masarykovo náměstí 52"));
    EXPECT_EQ(points->view()->minimumWidth(), 400);
}

// Every header and every found text whole; a maximised window widens the grid's last
// column, not the drop-down lists.
TEST_F(Chooser, ColumnsShowHeadersAndTextsWholeAndTakeTheRoom)
{
    TSbernaF d(*demo.dm, QStringLiteral("LUM-101"));
    d.show();
    // Empty text lists all 27 enabled points, so every text is measured.
    search(d, "");
    QTableView *g = grid(d);
    const QAbstractItemModel *rows = g->model();
    ASSERT_EQ(rows->rowCount(), 27);
    // Room a cell needs beyond its text: the style's focus frame margin plus one pixel, on each
    // side.
    const int padding = 2 * (g->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, g) + 1);
    // The designed size, a medium window and a very wide one.
    for (const QSize size : {QSize(306, 346), QSize(1024, 768), QSize(1800, 900)}) {
        SCOPED_TRACE(std::to_string(size.width()));
        d.resize(size);
        // Lets the resize and the header's layout finish before anything is measured.
        QCoreApplication::processEvents();
        for (int c = 0; c < rows->columnCount(); ++c) {
            SCOPED_TRACE(rows->headerData(c, Qt::Horizontal).toString().toStdString());
            EXPECT_LE(g->horizontalHeader()->sectionSizeHint(c), g->columnWidth(c));
            for (int r = 0; r < rows->rowCount(); ++r) {
                const QString text = rows->index(r, c).data().toString();
                EXPECT_LE(g->fontMetrics().horizontalAdvance(text) + padding, g->columnWidth(c))
                    << text.toStdString();
            }
        }
        // At every size the columns fill at least the grid's visible width, with no empty strip.
        EXPECT_GE(g->horizontalHeader()->length(), g->viewport()->width());
    }
    // At the widest size the header fits the viewport exactly: the room goes into a stretched last
    // column, not a scroll bar.
    EXPECT_EQ(g->horizontalHeader()->length(), g->viewport()->width());
    // Even at 1800 pixels the drop-down lists stay at most 400 wide.
    for (const char *name : {"cbKraj", "cbOkres", "cbObec", "cbSberna"})
        EXPECT_LE(combo(d, name)->width(), 400) << name;
}

} // namespace
