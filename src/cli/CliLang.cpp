#include "CliCommand.h"
#include "CliContext.h"
#include "CliOutput.h"
#include "Languages.h"

#include <QCoreApplication>

// The "Preklad" menu of the client without its window: the same items from the same
// files, and a choice stored where the client reads it at its next start.

int cliLangList(CliContext &ctx, const QStringList &)
{
    for (const Languages::Candidate &item : Languages::MenuItems(ctx.home()))
        cliOut(item.name + QLatin1Char('\t') + item.caption);
    return CliExit::Ok;
}

int cliLangSet(CliContext &ctx, const QStringList &args)
{
    const QString name = args.at(0);
    bool offered = name == Languages::defaultItemName();
    for (const Languages::Candidate &item : Languages::MenuItems(ctx.home()))
        offered = offered || item.name == name;
    // Only what the menu offers: a name without its file would be stored for nothing.
    if (!offered)
        throw CliUsageError(
            QCoreApplication::translate(
                "CliLang", "Nabídka Preklad nemá položku %1 (položky vypíše: pixlane-cli lang list).")
                .arg(name));
    Languages::ChooseLanguage(name, ctx.ui());
    return CliExit::Ok;
}
