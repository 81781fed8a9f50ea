#include "CliCommand.h"
#include "CliContext.h"
#include "CliOutput.h"
#include "TArchiv.h"

// The picture archive on its own: a picture stored for later use in an order.

int cliArchiveImport(CliContext &ctx, const QStringList &args)
{
    // An invalid picture has already been reported by the archive.
    const int id = ctx.archiv().ImportPicture(args.at(0));
    if (id < 0)
        return CliExit::Error;
    cliOut(QString::number(id));
    return CliExit::Ok;
}
