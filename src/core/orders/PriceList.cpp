#include "PriceList.h"

#include "Sql.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace
{

// The window's query as the catalogue has always been read. The database gives no order
// of its own worth showing, so the rows come by work code; rows of one work (several
// descriptions or price rows) keep the order in which they were stored.
const QString kPrace = QStringLiteral("select prace.*, popis_prace.popis, cenik.cena, cenik.rezie\n"
                                      "from \n"
                                      "(prace\n"
                                      "left join Popis_prace on prace.prace=popis_prace.Prace)\n"
                                      "left join Cenik on cenik.prace=prace.prace\n"
                                      "where povolena=True and jazyk=:jazyk and ID_Obch_Skupina=:ObchSkup\n"
                                      "order by prace.Prace, popis_prace.rowid, cenik.rowid\n"
                                      "\n");

std::optional<Money> amount(const QVariant &value)
{
    if (value.isNull())
        return std::nullopt;
    return Money::fromVariant(value);
}

} // namespace

namespace PriceList
{

QList<PriceListRow> Read(const QSqlDatabase &master, const QString &language, int businessGroup)
{
    QSqlQuery q = Sql::run(master, kPrace, {{"jazyk", language}, {"ObchSkup", businessGroup}});
    const QSqlRecord r = q.record();
    const int prace = r.indexOf(QStringLiteral("Prace"));
    const int popis = r.indexOf(QStringLiteral("Popis"));
    const int cena = r.indexOf(QStringLiteral("Cena"));
    const int rezie = r.indexOf(QStringLiteral("Rezie"));
    const int vyhotoveni = r.indexOf(QStringLiteral("Vyhotoveni"));
    QList<PriceListRow> rows;
    while (q.next())
        rows.append({Sql::toInt(q.value(prace)), Sql::toText(q.value(popis)), amount(q.value(cena)),
                     amount(q.value(rezie)), Sql::toText(q.value(vyhotoveni))});
    Sql::checkFinished(q);
    return rows;
}

QString plainAmount(const std::optional<Money> &value)
{
    if (!value)
        return {};
    const int64_t cents = divRoundHalfEven(value->units(), Money::Scale / 100);
    const int64_t whole = cents < 0 ? -cents : cents;
    return QStringLiteral("%1%2.%3")
        .arg(cents < 0 ? QStringLiteral("-") : QString())
        .arg(whole / 100)
        .arg(whole % 100, 2, 10, QLatin1Char('0'));
}

} // namespace PriceList
