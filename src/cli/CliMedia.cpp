#include "CliCommand.h"
#include "CliContext.h"
#include "MediaHandover.h"

#include <limits>

// The main window's hand-over on removable media, for orders given by number in
// the order the main window would take them (the order of the list given).

namespace
{

QList<int> orderIds(const QStringList &args)
{
    QList<int> ids;
    for (const QString &a : args) {
        bool ok = false;
        const qint64 n = a.trimmed().toLongLong(&ok);
        if (!ok || n <= 0 || n > std::numeric_limits<int>::max())
            throw CliUsageError(QStringLiteral("Neplatné číslo zakázky: %1").arg(a));
        if (!ids.contains(int(n)))
            ids << int(n);
    }
    return ids;
}

} // namespace

int cliMediaCopy(CliContext &ctx, const QStringList &args)
{
    const QList<int> ids = orderIds(args);
    // A start of the client: leftovers of an interrupted confirmation go first.
    ctx.orders();
    MediaHandover media(ctx.dm(), ctx.archiv());
    const QList<int> copied = media.CopyToMedia(ids);
    return copied.size() == ids.size() ? CliExit::Ok : CliExit::Negative;
}

int cliMediaConfirm(CliContext &ctx, const QStringList &args)
{
    const QList<int> ids = orderIds(args);
    ctx.orders();
    MediaHandover media(ctx.dm(), ctx.archiv());
    media.ConfirmMedia(ids);
    return CliExit::Ok;
}
