/*
 * Checks which masks the catalogue offers for a language, both through MaskCatalog::offeredMasks
 * and through the command line's mask list. SetUp starts DM on a test home, empties the mask
 * tables of its master database and fills them with masks that each test one rule: a background
 * file that was never written, a text only in English, a lower-case language code, two texts in
 * one language, and tabs and line breaks inside a text. Offered reduces each entry to ID and name,
 * so a whole list compares in one EXPECT_EQ.
 */
#include "DM.h"
#include "MaskCatalog.h"
#include "MaskCatalogRows.h"
#include "ProcessRun.h"
#include "ScriptedInteraction.h"
#include "TestHome.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

// ID and name of one offered mask; the defaulted == lets gtest compare whole lists of them.
struct Offered {
    int id;
    QString name;
    bool operator==(const Offered &) const = default;
};

// Lets gtest print an Offered as {id, "name"} in failure messages instead of raw bytes.
void PrintTo(const Offered &o, std::ostream *os)
{
    *os << "{" << o.id << ", \"" << o.name.toStdString() << "\"}";
}

QList<Offered> offered(const QSqlDatabase &master, const QString &language)
{
    QList<Offered> list;
    for (const MaskCatalogEntry &e : MaskCatalog::offeredMasks(master, language))
        list << Offered{e.id, e.name};
    return list;
}

class MaskCatalogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dm = home.startDm(ui);
        const QSqlDatabase db = dm->masterDb();
        using namespace MaskCatalogRows;
        clear(db);
        QImage background(40, 30, QImage::Format_RGB32);
        background.fill(Qt::white);
        // Inserted out of ID order: the list is ordered by ID all the same.
        addCanvasMask(db, 7, 100, 100);
        addText(db, 7, "CZ", "Sedm", "bez podkladu");
        addBackgroundMask(home, db, 1, background, "jedna.png");
        addText(db, 1, "CZ", "Jedna", "s podkladem");
        addText(db, 1, "EN", "One", "with background");
        addCanvasMask(db, 2, 100, 100, "EN");
        addText(db, 2, "EN", "Two only", "no Czech row");
        // The file is not written, so mask 3 is not installed and must be missing from every list
        // despite its CZ text.
        addBackgroundMask(home, db, 3, background, "chybi.png", false);
        addText(db, 3, "CZ", "Tři", "soubor chybí");
        addCanvasMask(db, 5, 100, 100);
        // The language code is lower case, yet the expected CZ list still holds mask 5.
        addText(db, 5, "cz", "Pět", "kód jazyka malými písmeny");
        addCanvasMask(db, 8, 100, 100);
        addText(db, 8, "CZ", "Osm", "první řádek");
        // A second CZ text for mask 8: the expected list holds mask 8 once, with the first name,
        // "Osm".
        addText(db, 8, "CZ", "Osm znovu", "druhý řádek téhož jazyka");
        addCanvasMask(db, 9, 100, 100);
        addText(db, 9, "CZ", "Devět\tse\ttabulátory", "řádek\nna dva");
    }

    TestHome home;
    ScriptedInteraction ui;
    std::unique_ptr<TDM> dm;
};

} // namespace

TEST_F(MaskCatalogTest, OffersInstalledMasksWithATextInTheLanguageByID)
{
    const QList<Offered> czech{{1, "Jedna"}, {5, "Pět"}, {7, "Sedm"}, {8, "Osm"}, {9, "Devět\tse\ttabulátory"}};
    EXPECT_EQ(offered(dm->masterDb(), "CZ"), czech);
    // The default is the running translation's code, which is CZ here.
    EXPECT_EQ(MaskCatalog::offeredMasks(dm->masterDb()).size(), czech.size());
    // Mask 2 has only an EN text and mask 1 has both, so each language gets its own name for mask
    // 1.
    EXPECT_EQ(offered(dm->masterDb(), "EN"), (QList<Offered>{{1, "One"}, {2, "Two only"}}));
    EXPECT_TRUE(offered(dm->masterDb(), "DE").isEmpty());

    // first() is mask 1, the lowest ID; its size is the 40 × 30 of the background picture written
    // in SetUp.
    const MaskCatalogEntry one = MaskCatalog::offeredMasks(dm->masterDb(), "CZ").first();
    EXPECT_EQ(one.description, QStringLiteral("s podkladem"));
    EXPECT_EQ(one.podklad, QStringLiteral("jedna.png"));
    EXPECT_EQ(one.language, QStringLiteral("CZ"));
    EXPECT_EQ(QSize(one.width, one.height), QSize(40, 30));
}

TEST_F(MaskCatalogTest, CliListsWhatTheChooserOffers)
{
    // The DM is released before the separate CLI process works on the same home.
    dm.reset();
    const ProcessResult r = runCli({"mask", "list"}, home.path());
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0) << u8(r.err);
    // One line per mask with ID, name and description separated by tabs, in the same order and
    // with the same masks as the CZ list above.
    EXPECT_EQ(r.outLines(), (QStringList{
                                "1\tJedna\ts podkladem",
                                "5\tPět\tkód jazyka malými písmeny",
                                "7\tSedm\tbez podkladu",
                                "8\tOsm\tprvní řádek",
                                // Tabs and line breaks of a text would break the columns.
                                "9\tDevět se tabulátory\třádek na dva",
                            }));
}
