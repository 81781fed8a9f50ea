/*
 * Tests order pricing in Orders and the formatting helpers in Pricing. The PricingHome fixture
 * creates an order for a point and adds soubor rows linked to archiv rows of given sizes. It then
 * calls BusinessGroup, CDPrice and RecalcPrice and reads Cena, Velikost and Souboru back from
 * zakazka. Further suites check FormatMoneyPattern on printf-like patterns with Czech separators,
 * and PictureTooSmall against a minimum resolution in either orientation.
 */
#include "DM.h"
#include "Orders.h"
#include "Pricing.h"
#include "ScriptedInteraction.h"
#include "Sql.h"
#include "TArchiv.h"
#include "TestHome.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

// Records a test failure instead of aborting when the text does not parse, so a bad case still
// compares against a default Money.
Money money(const char *text)
{
    Money m;
    if (!Money::parse(QString::fromLatin1(text), &m))
        ADD_FAILURE() << "bad amount " << text;
    return m;
}

const QLocale czech(QLocale::Czech, QLocale::CzechRepublic);

// ---- Orders with real item rows over the demo catalogue (group 1: 102 at 4.90,
// 105 at 29 + 20, 107 at 199 + 35; CD work 190 charging 50) ----

struct Item {
    std::optional<int> work; // nullopt: the item has no work
    int quantity;
    qint64 bytes; // archive file size; -1: the archive row is missing
};

class PricingHome : public ::testing::Test
{
protected:
    TestHome home;
    ScriptedInteraction ui;
    std::unique_ptr<TDM> dm = home.startDm(ui);
    TArchiv archiv{*dm};
    Orders orders{*dm, archiv};
    // Running Poradi for soubor rows, shared by every order of one test, so each added item gets
    // the next number.
    int poradi = 0;

    void SetUp() override
    {
        // Works the demo list lacks: one priced at 0 with a handling charge, one
        // listed twice for the group (the first row counts).
        price(500, 1, "0", "20");
        // Both 501 rows are in group 1. FirstOfSeveralRowsCounts expects 2 × 10 + 5 = 25, so only
        // the first row is used.
        price(501, 1, "10", "5");
        price(501, 1, "99", "99");
    }

    void price(int work, int group, const char *cena, const char *rezie)
    {
        Sql::run(dm->masterDb(),
                 QStringLiteral("insert into cenik (Prace, ID_Obch_Skupina, Cena, Rezie) values (:p, :g, :c, :r)"),
                 {{"p", work}, {"g", group}, {"c", QString::fromLatin1(cena)}, {"r", QString::fromLatin1(rezie)}});
    }
    // KOOPERANT is set before CreateOrder so the new order takes that point as its Kooperant,
    // which recalc reads later. Special is written straight into the row.
    int newOrder(const QString &point = QStringLiteral("LUM-101"), int special = 0)
    {
        dm->SetConfig(QStringLiteral("KOOPERANT"), point);
        const int id = orders.CreateOrder(Orders::Normal, {});
        set(id, "Special", special);
        return id;
    }
    // For bytes ≥ 0 it adds an archiv row of that size and links the item to its id. Otherwise it
    // links to 999999, which no test creates, to model a missing archive row. A null Prace models
    // an item without a work.
    void addItem(int order, const Item &item)
    {
        QVariant archive{QMetaType(QMetaType::Int)};
        if (item.bytes >= 0) {
            QSqlQuery q = Sql::run(dm->userDb(),
                                   QStringLiteral("insert into archiv (Nazev, Pripona, Velikost, Sirka, Vyska) "
                                                  "values ('foto', '.jpg', :v, 1800, 1200)"),
                                   {{"v", item.bytes}});
            archive = q.lastInsertId();
        } else {
            archive = 999999;
        }
        Sql::run(dm->userDb(),
                 QStringLiteral("insert into soubor (ZakazkaID, Poradi, Mnozstvi, ArchivID, Prace, Modifikator) "
                                "values (:z, :p, :m, :a, :w, 0)"),
                 {{"z", order}, {"p", ++poradi}, {"m", item.quantity}, {"a", archive},
                  {"w", item.work ? QVariant(*item.work) : QVariant(QMetaType(QMetaType::Int))}});
    }
    void set(int order, const char *column, const QVariant &value)
    {
        // The column name is spliced into the SQL text because names cannot be bound; only the
        // literal names in these tests are passed.
        Sql::run(dm->userDb(), QStringLiteral("update zakazka set %1=:v where ZakazkaID=:id").arg(QLatin1String(column)),
                 {{"v", value}, {"id", order}});
    }
    QVariant get(int order, const char *column)
    {
        return Sql::scalar(dm->userDb(), QStringLiteral("select %1 from zakazka where ZakazkaID=:id").arg(QLatin1String(column)),
                           {{"id", order}});
    }
    // Looks up the group from the order's stored point, then recalculates with that group and its
    // CD charge.
    void recalc(int order)
    {
        const int group = orders.BusinessGroup(get(order, "Kooperant").toString());
        orders.RecalcPrice(order, group, orders.CDPrice(group));
    }
};

struct PriceCase {
    const char *name;
    std::vector<Item> items;
    int special;
    const char *price;
    qint64 size;
    int count;
};

// Lets gtest print just the case name instead of the whole struct.
void PrintTo(const PriceCase &c, std::ostream *os) { *os << c.name; }

class RecalcPrice : public PricingHome, public ::testing::WithParamInterface<PriceCase> {};

TEST_P(RecalcPrice, StoresPriceSizeAndCount)
{
    const PriceCase &c = GetParam();
    const int id = newOrder(QStringLiteral("LUM-101"), c.special);
    for (const Item &item : c.items)
        addItem(id, item);
    recalc(id);
    EXPECT_EQ(Money::fromVariant(get(id, "Cena")), money(c.price));
    EXPECT_EQ(get(id, "Velikost").toLongLong(), c.size);
    EXPECT_EQ(get(id, "Souboru").toInt(), c.count);
}

// HandlingIsTheLargestAddedOnce: 2 × 29 + 199 + 29 = 286, plus the largest Rezie (35) once, gives
// 321. HandlingAndCdTogether: 3 × 4.90 + 29 + 20 + CD 50 = 113.7. QuantityZeroOrLess: only 2 ×
// 4.90 = 9.8 is charged, yet all three sizes add up to 70 and all three items count.
INSTANTIATE_TEST_SUITE_P(
    Orders, RecalcPrice,
    ::testing::Values(
        PriceCase{"NoItems", {}, 0, "0", 0, 0},
        PriceCase{"NoItemsWithCd", {}, 1, "50", 0, 0},
        PriceCase{"CalibrationPictureHasNoPrice", {{102, 1, 10}}, 2, "4.9", 10, 1},
        PriceCase{"HandlingIsTheLargestAddedOnce", {{105, 2, 10}, {107, 1, 20}, {105, 1, 30}}, 0, "321", 60, 3},
        PriceCase{"HandlingAndCdTogether", {{102, 3, 10}, {105, 1, 20}}, 1, "113.7", 30, 2},
        PriceCase{"ZeroPricesAddNoHandlingButCd", {{500, 3, 10}, {500, 1, 20}}, 1, "50", 30, 2},
        PriceCase{"QuantityZeroOrLessCountsButAddsNothing", {{102, 2, 10}, {107, 0, 20}, {105, -1, 40}}, 0, "9.8", 70, 3},
        PriceCase{"WorkWithoutPriceRowCountsButAddsNothing", {{102, 1, 10}, {600, 5, 20}, {std::nullopt, 5, 40}}, 0,
                  "4.9", 70, 3},
        PriceCase{"FirstOfSeveralRowsCounts", {{501, 2, 10}}, 0, "25", 10, 1},
        PriceCase{"MissingArchiveRowCountsWithoutSize", {{102, 1, -1}, {102, 1, 5}}, 0, "9.8", 5, 2},
        PriceCase{"SizeBeyondTwoGigabytesIsKept", {{102, 1, 3'000'000'000}, {102, 1, 2'000'000'000}}, 0, "9.8",
                  5'000'000'000, 2}),
    [](const auto &info) { return std::string(info.param.name); });

// The point moves to LUM-102 only after the group and CD charge were taken. A result of 99
// therefore shows RecalcPrice uses its arguments, not the order's current point.
TEST_F(PricingHome, UsesTheGroupItIsGivenAfterThePointChanged)
{
    const int id = newOrder(QStringLiteral("LUM-101"));
    addItem(id, {102, 10, 1});
    const int group = orders.BusinessGroup(QStringLiteral("LUM-101"));
    ASSERT_EQ(group, 1);
    set(id, "Special", 1);
    const Money cd = orders.CDPrice(group);
    set(id, "Kooperant", QStringLiteral("LUM-102")); // group 2: 4.40 and CD 45
    orders.RecalcPrice(id, group, cd);
    EXPECT_EQ(Money::fromVariant(get(id, "Cena")), money("99")); // 10 × 4.90 + 50
}

// BusinessGroup returns 0 for an unknown or empty point. CDPrice returns an empty Money for group
// 0, and also once the CD configuration value is emptied.
TEST_F(PricingHome, BusinessGroupAndCdPriceOfThePoint)
{
    EXPECT_EQ(orders.BusinessGroup(QStringLiteral("LUM-102")), 2);
    EXPECT_EQ(orders.BusinessGroup(QStringLiteral("lum-101")), 1); // codes compare without case
    EXPECT_EQ(orders.BusinessGroup(QStringLiteral("LUM-999")), 0);
    EXPECT_EQ(orders.BusinessGroup(QString()), 0);

    // The charge is the CD row's Rezie; its Cena (0) plays no part.
    EXPECT_EQ(orders.CDPrice(1), money("50"));
    EXPECT_EQ(orders.CDPrice(2), money("45"));
    EXPECT_EQ(orders.CDPrice(0), Money());
    Sql::run(dm->masterDb(), QStringLiteral("update konfigurace set HODNOTA=:v where KOD='CD'"), {{"v", QString()}});
    EXPECT_EQ(orders.CDPrice(1), Money());
}

// Runs with a null and then an empty Kooperant. In both cases RecalcPrice leaves the stored Cena,
// Velikost and Souboru as they were, and an order id that does not exist raises nothing.
TEST_F(PricingHome, OrderWithoutPointKeepsItsStoredValues)
{
    for (const QVariant &point : {QVariant(QMetaType(QMetaType::QString)), QVariant(QString())}) {
        const int id = newOrder(QStringLiteral("LUM-101"), 1);
        addItem(id, {102, 1, 10});
        set(id, "Kooperant", point);
        set(id, "Cena", QStringLiteral("123.5"));
        set(id, "Velikost", 7);
        set(id, "Souboru", 9);
        orders.RecalcPrice(id, 1, money("50"));
        EXPECT_EQ(Money::fromVariant(get(id, "Cena")), money("123.5"));
        EXPECT_EQ(get(id, "Velikost").toInt(), 7);
        EXPECT_EQ(get(id, "Souboru").toInt(), 9);
    }
    EXPECT_NO_THROW(orders.RecalcPrice(424242, 1, Money()));
}

// The caption appends the charge, formatted by the FORMATMENY pattern, in parentheses; with an
// empty pattern the parentheses stay empty.
TEST_F(PricingHome, CdCaptionFollowsTheGroupAndThePattern)
{
    const QString caption = QStringLiteral("Vypálení na CD");
    const QString pattern = dm->GetMasterConfig(QStringLiteral("FORMATMENY"));
    EXPECT_EQ(CDCheckBoxCaption(caption, pattern, orders.CDPrice(1), czech), QStringLiteral("Vypálení na CD (50,00 Kč)"));
    // No CD row for the group: the charge reads 0 and ticking the box adds nothing.
    Sql::run(dm->masterDb(), QStringLiteral("delete from cenik where Prace=190 and ID_Obch_Skupina=1"));
    const Money none = orders.CDPrice(1);
    EXPECT_EQ(CDCheckBoxCaption(caption, pattern, none, czech), QStringLiteral("Vypálení na CD (0,00 Kč)"));
    EXPECT_EQ(CDCheckBoxCaption(caption, QString(), none, czech), QStringLiteral("Vypálení na CD ()"));
    const int id = newOrder(QStringLiteral("LUM-101"), 1);
    orders.RecalcPrice(id, 1, none);
    EXPECT_EQ(Money::fromVariant(get(id, "Cena")), Money());
}

// ---- The money pattern ----

struct PatternCase {
    const char *name;
    const char *pattern;
    const char *amount;
    const char *expected;
};

// Prints the name with the pattern quoted, so a failure shows which pattern misbehaved.
void PrintTo(const PatternCase &c, std::ostream *os) { *os << c.name << " \"" << c.pattern << '"'; }

class MoneyPattern : public ::testing::TestWithParam<PatternCase> {};

TEST_P(MoneyPattern, FormatsWithCzechSeparators)
{
    const PatternCase &c = GetParam();
    EXPECT_EQ(FormatMoneyPattern(QString::fromUtf8(c.pattern), money(c.amount), czech).toStdString(), c.expected);
}

// Qt's Czech group separator is a no-break space.
#define NBSP "\u00A0"

// These cases fix the contract. The types f, n, m, g, e (either case) and s take the amount, with
// optional width, precision, a minus flag and index 0, and rounding is half away from zero. Any
// other pattern, such as %d, %x, a second argument, index 1, a star or an overflowing width,
// yields the amount with two decimals instead.
INSTANTIATE_TEST_SUITE_P(
    Patterns, MoneyPattern,
    ::testing::Values(
        PatternCase{"DemoPattern", "%.2f Kč", "50", "50,00 Kč"},
        PatternCase{"FixedDefaultsToTwoDecimals", "%f", "4.9", "4,90"},
        PatternCase{"FixedRoundsHalfAwayFromZero", "%.1f", "0.25", "0,3"},
        PatternCase{"FixedRoundsHalfAwayFromZeroNotToEven", "%.0f", "2.5", "3"},
        PatternCase{"NegativeFixed", "%.1f", "-0.25", "-0,3"},
        PatternCase{"NegativeRoundedToZeroHasNoSign", "%.0f", "-0.4", "0"},
        PatternCase{"FixedBeyondFourDecimalsPads", "%.6f", "1.2345", "1,234500"},
        PatternCase{"Thousands", "%n", "1234.5", "1" NBSP "234,50"},
        PatternCase{"ThousandsWithoutDecimals", "%.0n", "-1234567", "-1" NBSP "234" NBSP "567"},
        PatternCase{"ThousandsUnderOneThousand", "%n", "999.994", "999,99"},
        PatternCase{"Currency", "%m", "50", "50,00" NBSP "Kč"},
        PatternCase{"CurrencyGroupedAndNegative", "%m", "-1234.5", "-1" NBSP "234,50" NBSP "Kč"},
        PatternCase{"CurrencyPrecision", "%.0m", "49.5", "50" NBSP "Kč"},
        PatternCase{"GeneralDropsTrailingZeros", "%g", "1234.5", "1234,5"},
        PatternCase{"GeneralWholeNumber", "%g", "50", "50"},
        PatternCase{"GeneralSmallFraction", "%g", "0.0005", "0,0005"},
        PatternCase{"GeneralScientificWhenTooLong", "%.2g", "1234", "1,2E003"},
        PatternCase{"Exponent", "%.3e", "1234.5", "1,23E+003"},
        PatternCase{"ExponentOfZero", "%.2e", "0", "0,0E+000"},
        PatternCase{"WidthPadsLeftOrRight", "[%8.2f][%0:-8.2f]", "50", "[   50,00][50,00   ]"},
        PatternCase{"PercentLiteral", "%.0f %%", "50", "50 %"},
        PatternCase{"ExplicitIndexOfTheAmount", "%0:.2f / %0:.0f Kč", "50", "50,00 / 50 Kč"},
        PatternCase{"UpperCaseType", "%.1F", "2", "2,0"},
        PatternCase{"PlainNumber", "%s Kč", "12.5", "12,5 Kč"},
        PatternCase{"NoPlaceholder", "zdarma", "50", "zdarma"},
        PatternCase{"Empty", "", "50", ""},
        PatternCase{"TrailingPercentFallsBack", "Cena %", "50", "50,00"},
        PatternCase{"FlagsWithoutTypeFallBack", "%-8.", "12.345", "12,35"},
        PatternCase{"IntegerTypeFallsBack", "%d Kč", "50", "50,00"},
        PatternCase{"HexTypeFallsBack", "%x", "50", "50,00"},
        PatternCase{"SecondArgumentFallsBack", "%f %f", "50", "50,00"},
        PatternCase{"OtherIndexFallsBack", "%1:f", "50", "50,00"},
        PatternCase{"StarWidthFallsBack", "%*f", "50", "50,00"},
        PatternCase{"HugeWidthFallsBack", "%99999999999999999999f", "50", "50,00"}),
    [](const auto &info) { return std::string(info.param.name); });

// ---- Resolution ----

struct SizeCase {
    const char *name;
    int width, height, minX, minY;
    bool tooSmall;
};

void PrintTo(const SizeCase &c, std::ostream *os) { *os << c.name; }

class ResolutionCheck : public ::testing::TestWithParam<SizeCase> {};

TEST_P(ResolutionCheck, IgnoresOrientation)
{
    const SizeCase &c = GetParam();
    EXPECT_EQ(PictureTooSmall(c.width, c.height, c.minX, c.minY), c.tooSmall);
}

// Each side is matched to its minimum whatever the orientation: 1499 × 2000 against 1500 × 1000
// passes because 2000 ≥ 1500 and 1499 ≥ 1000. A zero minimum accepts any picture, while a 0 × 0
// picture fails any nonzero minimum.
INSTANTIATE_TEST_SUITE_P(
    Pictures, ResolutionCheck,
    ::testing::Values(SizeCase{"ExactlyAtTheLimit", 1500, 1000, 1500, 1000, false},
                      SizeCase{"AtTheLimitTurned", 1000, 1500, 1500, 1000, false},
                      SizeCase{"MinimumGivenPortrait", 1500, 1000, 1000, 1500, false},
                      SizeCase{"ShorterSideTooShort", 990, 2000, 1500, 1000, true},
                      SizeCase{"LongerSideTooShort", 1000, 1499, 1500, 1000, true},
                      SizeCase{"LongerSideCoversTheLongerMinimum", 1499, 2000, 1500, 1000, false},
                      SizeCase{"NoMinimum", 0, 0, 0, 0, false},
                      SizeCase{"NoMinimumAnyPicture", 1, 1, 0, 0, false},
                      SizeCase{"PictureWithoutSize", 0, 0, 1500, 1000, true}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
