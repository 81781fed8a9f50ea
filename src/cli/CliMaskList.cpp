#include "CliCommand.h"
#include "CliContext.h"
#include "CliOutput.h"
#include "DM.h"
#include "MaskCatalog.h"

namespace {

// A tab or line break in a catalogue text would split the line of the listing.
QString field(const QString &text)
{
    QString s = text;
    for (QChar &c : s)
        if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            c = QLatin1Char(' ');
    return s;
}

} // namespace

int cliMaskList(CliContext &ctx, const QStringList &)
{
    const QList<MaskCatalogEntry> masks = MaskCatalog::offeredMasks(ctx.dm().masterDb());
    for (const MaskCatalogEntry &m : masks)
        cliOut(QString::number(m.id) + QLatin1Char('\t') + field(m.name) + QLatin1Char('\t') + field(m.description));
    return CliExit::Ok;
}
