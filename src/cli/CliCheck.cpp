/*
 * Runs the driver check on the client's home and prints one tab-separated line per row, then the
 * note when it is shown; exits Ok only if every row passed, else Negative.
 */
#include "CliCommand.h"
#include "CliContext.h"
#include "CliOutput.h"
#include "DriverCheck.h"

// The driver check as lines "caption<TAB>result<TAB>OK|CHYBA", the note last.
int cliCheck(CliContext &ctx, const QStringList &)
{
    const DriverCheck check(ctx.home());
    for (const DriverCheck::Row &row : check.rows())
        cliOut(QStringLiteral("%1\t%2\t%3")
                   .arg(row.caption.trimmed(), row.result,
                        row.good ? QStringLiteral("OK") : QStringLiteral("CHYBA")));
    if (check.noteVisible())
        cliOut(DriverCheck::noteText());
    return check.allGood() ? CliExit::Ok : CliExit::Negative;
}
