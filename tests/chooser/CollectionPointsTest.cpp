/*
 * Checks CollectionPoints against the demo home of thirty points LUM-101 to LUM-130. completeCode
 * prefixes only all-digit input with the site key. find folds case, Czech letters included, over
 * the name or town of enabled points. The guide lists stay under one site and offer only public,
 * enabled points. point() finds only enabled points by full code. lastSearch belongs to each data
 * module. The small helpers reduce result lists to codes or keys so they can be compared as string
 * lists.
 */
#include "CollectionPoints.h"
#include "ChooserTestSupport.h"

#include <vector>

namespace {

// Keeps the order the points came in. Callers sort when the order is not what the test checks.
QStringList codes(const QList<CollectionPoint> &points)
{
    QStringList list;
    for (const CollectionPoint &p : points)
        list.append(p.kooperant);
    return list;
}

// Order is kept, and the guide tests compare these keys unsorted. The order of regions and
// districts is therefore part of what they expect.
QStringList keys(const QList<Place> &places)
{
    QStringList list;
    for (const Place &p : places)
        list.append(p.klic);
    return list;
}

// For example, {118, 119} gives "LUM-118", "LUM-119". Passing the numbers in ascending order makes
// the list equal to a sorted() result.
QStringList demoCodes(std::initializer_list<int> numbers)
{
    QStringList list;
    for (int n : numbers)
        list.append(QStringLiteral("LUM-%1").arg(n));
    return list;
}

// Every enabled demo point: all but 107, 120 and 126, the non-public ones included.
QStringList enabledDemoCodes()
{
    // 30 points minus the 3 disabled ones gives 27 codes, in ascending order. The search grid in
    // the dialog tests expects the same 27.
    QStringList list;
    for (int n = 101; n <= 130; ++n)
        if (n != 107 && n != 120 && n != 126)
            list.append(QStringLiteral("LUM-%1").arg(n));
    return list;
}

struct CompleteCase {
    const char *name;
    QString typed;
    QString expected;
};
// gtest prints parameters through PrintTo. Printing only the case name keeps failure messages
// readable.
void PrintTo(const CompleteCase &c, std::ostream *os) { *os << c.name; }

class CompleteCode : public ::testing::TestWithParam<CompleteCase>
{
};

TEST_P(CompleteCode, PrefixesOnlyBareNumbers)
{
    // With the site key "LUM", only all-digit text gets a prefix: "123" becomes "LUM-123", and
    // "007" becomes "LUM-007" with its zeros kept. Text with a letter, point or space comes back
    // unchanged, and so does empty text.
    EXPECT_EQ(CollectionPoints::completeCode(GetParam().typed, QStringLiteral("LUM")), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Typed, CompleteCode,
    ::testing::Values(CompleteCase{"Number", QStringLiteral("123"), QStringLiteral("LUM-123")},
                      CompleteCase{"LeadingZerosKeptAsTyped", QStringLiteral("007"),
                                   QStringLiteral("LUM-007")},
                      CompleteCase{"FullCode", QStringLiteral("LUM-105"), QStringLiteral("LUM-105")},
                      CompleteCase{"Empty", QString(), QString()},
                      CompleteCase{"DigitsThenLetter", QStringLiteral("12a"), QStringLiteral("12a")},
                      CompleteCase{"DecimalFraction", QStringLiteral("1.5"), QStringLiteral("1.5")},
                      CompleteCase{"SpaceInside", QStringLiteral("1 23"), QStringLiteral("1 23")}),
    [](const auto &info) { return std::string(info.param.name); });

struct FindCase {
    const char *name;
    QString text;
    QStringList expected;
};
void PrintTo(const FindCase &c, std::ostream *os) { *os << c.name; }

class FindPoints : public ::testing::TestWithParam<FindCase>
{
protected:
    // Each parameter gets its own fresh demo home, so no search or config state carries from one
    // case to the next.
    DemoHome demo;
};

TEST_P(FindPoints, MatchesNameOrTownOfEnabledPoints)
{
    const CollectionPoints points(*demo.dm);
    // Sorted because find does not fix the order of its results.
    EXPECT_EQ(sorted(codes(points.find(GetParam().text))), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, FindPoints,
    ::testing::Values(
        // Czech letters fold in both directions; the town is matched, not only the name.
        FindCase{"LowerCaseFindsCapitals", QStringLiteral("říčany"), demoCodes({101, 102, 103})},
        FindCase{"CapitalsFindMixedCase", QStringLiteral("ČESKÉ"), demoCodes({124, 125})},
        FindCase{"DisabledLeftOut", QStringLiteral("brno"), demoCodes({118, 119})},
        FindCase{"NameMatches", QStringLiteral("papírnictví"), demoCodes({102, 108, 115, 122, 128})},
        FindCase{"EmptyTextListsEveryEnabledPoint", QString(), enabledDemoCodes()},
        FindCase{"UnderscoreIsAWildcard", QStringLiteral("Pr_ha"), demoCodes({112, 113, 114, 115, 116, 117})},
        FindCase{"NoMatch", QStringLiteral("xyz"), QStringList()}),
    [](const auto &info) { return std::string(info.param.name); });

class CollectionPointsTest : public ::testing::Test
{
protected:
    DemoHome demo;
    // Declared after demo so the data module exists when points is built. Members are built in
    // declaration order.
    CollectionPoints points{*demo.dm};
};

TEST_F(CollectionPointsTest, GuideListsStayInTheSiteAndOfferOnlyPublicEnabledPoints)
{
    EXPECT_EQ(points.siteKey(), QStringLiteral("LUM"));
    // The Slovak region hangs under another site key.
    EXPECT_EQ(keys(points.regions(QStringLiteral("LUM"))), QStringList({"STC", "PHA", "JHM", "JHC"}));
    // Only the two districts of JHM appear, in that order.
    EXPECT_EQ(keys(points.districts(QStringLiteral("JHM"))), QStringList({"JHM-BM", "JHM-BV"}));
    EXPECT_EQ(keys(points.municipalities(QStringLiteral("JHC-JH"))),
              QStringList({"JHC-JH-JHR", "JHC-JH-DAC"}));

    EXPECT_EQ(sorted(codes(points.publicPoints(QStringLiteral("PHA-PR-PRA")))),
              demoCodes({112, 113, 114, 116}));
    EXPECT_EQ(sorted(codes(points.publicPoints(QStringLiteral("JHM-BM-BRN")))), demoCodes({118, 119}));
    // Dačice has no public point. The dialog test with the municipality Dačice relies on this
    // empty list.
    EXPECT_TRUE(points.publicPoints(QStringLiteral("JHC-JH-DAC")).isEmpty());
}

TEST_F(CollectionPointsTest, PointIsFoundOnlyWhenEnabled)
{
    // LUM-103 is enabled but not public. point() still finds it, even though publicPoints leaves
    // such points out.
    const std::optional<CollectionPoint> hidden = points.point(QStringLiteral("LUM-103"));
    ASSERT_TRUE(hidden.has_value());
    EXPECT_EQ(hidden->nazev, QStringLiteral("Drogerie Lenka"));
    EXPECT_EQ(hidden->ulice, QStringLiteral("Černokostelecká 2021"));
    EXPECT_EQ(hidden->obec, QStringLiteral("STC-PV-RIC"));

    // LUM-107 and LUM-120 are disabled and LUM-999 does not exist. A bare "103" is not completed
    // here, and empty text finds nothing.
    for (const char *code : {"LUM-107", "LUM-120", "LUM-999", "103", ""})
        EXPECT_FALSE(points.point(QString::fromUtf8(code)).has_value()) << code;
}

TEST(CollectionPointsSearch, EachDataModuleKeepsItsOwnLastSearch)
{
    DemoHome first;
    // lastSearch returns a reference tied to the given data module. Setting it on the first module
    // must not show up on a second module started afterwards.
    CollectionPoints::lastSearch(*first.dm).done = true;
    DemoHome second;
    EXPECT_FALSE(CollectionPoints::lastSearch(*second.dm).done);
    EXPECT_TRUE(CollectionPoints::lastSearch(*first.dm).done);
}

} // namespace
