/*
 * Tests Money, an exact fixed-point amount counted in units of a ten-thousandth of a crown: "12"
 * parses to 120000 units. The tests cover reading decimal text with a dot or a comma, rounding a
 * fifth decimal half to even, reading values back from database QVariants, string output, and
 * arithmetic that rounds half to even and never drifts the way doubles do.
 */
#include "Money.h"

#include <gtest/gtest.h>

namespace {

struct ParseCase {
    const char *text;
    bool ok;
    int64_t units;
};

// Lets gtest print a case as its quoted text in failure messages, instead of as raw struct bytes.
void PrintTo(const ParseCase &c, std::ostream *os) { *os << '"' << c.text << '"'; }

class MoneyParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(MoneyParse, ReadsDecimalTextExactly)
{
    const ParseCase &c = GetParam();
    Money m;
    // parse returns success and writes the amount through the pointer. units are compared only
    // when parsing should succeed.
    ASSERT_EQ(Money::parse(QString::fromUtf8(c.text), &m), c.ok) << c.text;
    if (c.ok)
        EXPECT_EQ(m.units(), c.units) << c.text;
}

INSTANTIATE_TEST_SUITE_P(Texts, MoneyParse,
                         ::testing::Values(ParseCase{"12", true, 120000}, ParseCase{"-3.5", true, -35000},
                                           ParseCase{"0,25", true, 2500}, ParseCase{"1234.5678", true, 12345678},
                                           // a fifth decimal rounds half to even
                                           ParseCase{"0.00005", true, 0}, ParseCase{"0.00015", true, 2},
                                           ParseCase{"0.000151", true, 2}, ParseCase{".5", true, 5000},
                                           ParseCase{"", false, 0}, ParseCase{"1.2.3", false, 0},
                                           ParseCase{"abc", false, 0}, ParseCase{"1e3", false, 0}),
                         [](const auto &info) { return "case" + std::to_string(info.index); });

TEST(Money, DatabaseValuesRoundTrip)
{
    // Stored as decimal crowns: a double read back must give the same ten-thousandths.
    for (const char *text : {"0.1", "4.9", "19.99", "1234567.8901", "-0.0001"}) {
        Money m;
        ASSERT_TRUE(Money::parse(QString::fromLatin1(text), &m));
        // A double such as 19.99 has no exact binary form, so fromVariant must round it to the
        // nearest unit to equal the parsed 199900.
        EXPECT_EQ(Money::fromVariant(QVariant(QString::fromLatin1(text).toDouble())), m) << text;
        EXPECT_EQ(Money::fromVariant(m.toVariant()), m) << text;
    }
    // A null variant gives a zero amount. An integer variant counts whole crowns, so 7 becomes
    // 70000 units.
    EXPECT_EQ(Money::fromVariant(QVariant()), Money());
    EXPECT_EQ(Money::fromVariant(QVariant(7)).units(), 70000);
    // toString writes at most four decimals and drops trailing zeros: -50000 units print as "-5".
    EXPECT_EQ(Money::fromUnits(12345).toString(), QStringLiteral("1.2345"));
    EXPECT_EQ(Money::fromUnits(-50000).toString(), QStringLiteral("-5"));
}

TEST(Money, ArithmeticRoundsHalfToEven)
{
    // 0.0005 × 0.5 = 0.00025 -> 0.0002 (even); 0.0015 × 0.5 = 0.00075 -> 0.0008
    EXPECT_EQ((Money::fromUnits(5) * Money::fromUnits(5000)).units(), 2);
    // A product of two amounts is scaled back by 10000 units: 15 × 5000 / 10000 = 7.5 units, which
    // rounds to 8. Negatives round symmetrically, giving -8.
    EXPECT_EQ((Money::fromUnits(15) * Money::fromUnits(5000)).units(), 8);
    EXPECT_EQ((Money::fromUnits(-15) * Money::fromUnits(5000)).units(), -8);
    EXPECT_EQ(Money::fromUnits(10).multiplied(1, 4).units(), 2);  // 2.5 -> 2
    EXPECT_EQ(Money::fromUnits(14).multiplied(1, 4).units(), 4);  // 3.5 -> 4
    // Three crowns times seven is 210000 units, and the added single unit stays exact.
    EXPECT_EQ((Money::fromCrowns(3) * 7 + Money::fromUnits(1)).units(), 210001);
    // Sums of tenths stay exact where doubles drift.
    Money sum;
    // A thousand additions of 0.1 crown give exactly 100 crowns.
    for (int i = 0; i < 1000; ++i)
        sum += Money::fromUnits(1000);
    EXPECT_EQ(sum, Money::fromCrowns(100));
}

} // namespace
