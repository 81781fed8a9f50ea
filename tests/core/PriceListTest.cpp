/*
 * Checks PriceList::Read and PriceList::plainAmount against the demo catalogue. A fixture adds
 * works, descriptions and price rows to the master database, reads the list for a language, and
 * compares the listed work codes and the two-decimal amounts. The tests expect these rules: only
 * enabled works with a price row of group 1 are listed, in work-code order, with one line per such
 * price row, and only when the work has a description in the requested language. plainAmount
 * prints an amount with a point and two decimals, and an empty string for no amount.
 */
#include "PriceList.h"
#include "DM.h"
#include "ScriptedInteraction.h"
#include "Sql.h"
#include "TestHome.h"

#include <gtest/gtest.h>

namespace
{

// The demo catalogue with a few works of its own for the rules of the list.
class PriceListCatalogue : public ::testing::Test
{
protected:
    // Inserts an enabled or disabled work with a fixed Vyhotoveni text. A CZ description is added
    // only when popis is given, so a null popis leaves the work without Czech text.
    void work(int prace, bool povolena, const char *popis = nullptr)
    {
        Sql::run(
            dm->masterDb(),
            QStringLiteral("insert into prace (Prace, Povolena, Vyhotoveni) values (:p, :v, 'do 9 dnů')"),
            {{"p", prace}, {"v", povolena ? 1 : 0}});
        if (popis)
            describe(prace, "CZ", popis);
    }
    void describe(int prace, const char *jazyk, const char *popis)
    {
        Sql::run(dm->masterDb(),
                 QStringLiteral("insert into popis_prace (Prace, Jazyk, Popis) values (:p, :j, :t)"),
                 {{"p", prace}, {"j", QString::fromLatin1(jazyk)}, {"t", QString::fromUtf8(popis)}});
    }
    // Adds one cenik row. Cena and Rezie are QVariants so a test can pass a number, a string or a
    // null Double.
    void price(int prace, int group, const QVariant &cena, const QVariant &rezie)
    {
        Sql::run(
            dm->masterDb(),
            QStringLiteral("insert into cenik (Prace, ID_Obch_Skupina, Cena, Rezie) values (:p, :g, :c, :r)"),
            {{"p", prace}, {"g", group}, {"c", cena}, {"r", rezie}});
    }
    // Reduces rows to their prace codes in the same order, so a whole list can be compared in one
    // assertion.
    QList<int> codes(const QList<PriceListRow> &rows)
    {
        QList<int> list;
        for (const PriceListRow &r : rows)
            list << r.prace;
        return list;
    }

    TestHome home;
    ScriptedInteraction ui;
    std::unique_ptr<TDM> dm = home.startDm(ui);
};

TEST_F(PriceListCatalogue, EnabledWorksOfGroupOneByWorkCode)
{
    const QList<PriceListRow> rows = PriceList::Read(dm->masterDb(), QStringLiteral("CZ"));
    // 109 is disabled; every other work of the demo has a price of group 1.
    EXPECT_EQ(codes(rows),
              QList<int>({101, 102, 103, 104, 105, 106, 107, 190, 201, 202, 203, 204, 301, 302, 303, 304}));
    const PriceListRow &first = rows.first();
    EXPECT_EQ(first.popis, QStringLiteral("Fotografie 9×13"));
    EXPECT_EQ(PriceList::plainAmount(first.cena), QStringLiteral("3.90"));
    EXPECT_EQ(PriceList::plainAmount(first.rezie), QStringLiteral("0.00"));
    EXPECT_EQ(first.vyhotoveni, QStringLiteral("do 3 dnů"));
}

TEST_F(PriceListCatalogue, RulesOfTheListedRows)
{
    work(600, true, "Jen pro partnery");
    price(600, 2, 10, 0); // no price of group 1: not listed
    work(601, true, "Dvakrát v ceníku");
    price(601, 1, 10, 5); // every price row of group 1 is a line, in stored order
    price(601, 1, 9, 4);
    work(602, true, "Bez ceny");
    price(602, 1, QVariant(QMetaType(QMetaType::Double)), 3);
    work(603, false, "Vypnutá");
    price(603, 1, 1, 1);
    work(604, true); // not described in Czech
    describe(604, "EN", "English only");
    price(604, 1, 1, 1);
    // Inserted before a smaller code: the list still comes by code.
    work(599, true, "Menší kód");
    price(599, 1, "1.005", "0.015");

    const QList<PriceListRow> rows = PriceList::Read(dm->masterDb(), QStringLiteral("CZ"));
    // Keeps only the rows of the works this test inserted (599 and above), leaving the demo's rows
    // out of the comparison.
    QList<PriceListRow> own;
    for (const PriceListRow &r : rows)
        if (r.prace >= 599)
            own << r;
    // 601 appears twice, once for each of its group 1 rows. 600 (group 2 only), 603 (disabled) and
    // 604 (no CZ text) are absent.
    ASSERT_EQ(codes(own), QList<int>({599, 601, 601, 602}));
    EXPECT_EQ(PriceList::plainAmount(own[1].cena), QStringLiteral("10.00"));
    EXPECT_EQ(PriceList::plainAmount(own[2].cena), QStringLiteral("9.00"));
    // 602's null Cena arrives as an empty optional and prints as an empty string, while its Rezie
    // of 3 still prints as 3.00.
    EXPECT_FALSE(own[3].cena.has_value());
    EXPECT_EQ(PriceList::plainAmount(own[3].cena), QString());
    EXPECT_EQ(PriceList::plainAmount(own[3].rezie), QStringLiteral("3.00"));
    // Halves to even at the second decimal.
    EXPECT_EQ(PriceList::plainAmount(own[0].cena), QStringLiteral("1.00"));
    EXPECT_EQ(PriceList::plainAmount(own[0].rezie), QStringLiteral("0.02"));

    // In EN, 604 is listed by its English text, and 601, which is described only in Czech, drops
    // out.
    const QList<PriceListRow> english = PriceList::Read(dm->masterDb(), QStringLiteral("EN"));
    EXPECT_TRUE(codes(english).contains(604));
    EXPECT_FALSE(codes(english).contains(601));
    EXPECT_EQ(english.first().popis, QStringLiteral("Photo print 9×13"));
}

TEST(PriceListAmounts, TwoDecimalsWithAPoint)
{
    struct Case {
        const char *amount, *text;
    };
    // Each text goes through Money::parse first, so the cases exercise formatting alone: 1234.5678
    // becomes 1234.57, and negatives keep their sign and two decimals.
    for (const Case &c :
         {Case{"0", "0.00"}, Case{"3.9", "3.90"}, Case{"1234.5678", "1234.57"}, Case{"0.005", "0.00"},
          Case{"0.015", "0.02"}, Case{"-1.5", "-1.50"}, Case{"-0.05", "-0.05"}}) {
        SCOPED_TRACE(c.amount);
        Money m;
        ASSERT_TRUE(Money::parse(QString::fromLatin1(c.amount), &m));
        EXPECT_EQ(PriceList::plainAmount(m), QLatin1String(c.text));
    }
    EXPECT_EQ(PriceList::plainAmount(std::nullopt), QString());
}

} // namespace
