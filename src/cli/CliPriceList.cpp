#include "CliCommand.h"
#include "CliContext.h"
#include "CliOutput.h"
#include "DM.h"
#include "LanguageCode.h"
#include "PriceList.h"

namespace
{

// A tab or line break in a description would split the line of the listing.
QString field(QString text)
{
    for (QChar &c : text)
        if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            c = QLatin1Char(' ');
    return text;
}

} // namespace

// The price list as its window lists it: the running translation's language, business
// group 1, by work code. The header names the database's columns.
int cliPriceList(CliContext &ctx, const QStringList &)
{
    const QList<PriceListRow> rows = PriceList::Read(ctx.dm().masterDb(), languageCode());
    cliOut(QStringLiteral("Prace\tPopis\tCena\tRezie\tVyhotoveni"));
    for (const PriceListRow &row : rows)
        cliOut(QStringList{QString::number(row.prace), field(row.popis), PriceList::plainAmount(row.cena),
                           PriceList::plainAmount(row.rezie), field(row.vyhotoveni)}
                   .join(QLatin1Char('\t')));
    return CliExit::Ok;
}
