#include "CliCommand.h"
#include "CliContext.h"
#include "CliOutput.h"
#include "DM.h"

// The settings store as the client sees it: keys of User.mdb are upper-cased,
// a missing row reads as the empty text.

int cliConfigGet(CliContext &ctx, const QStringList &args)
{
    cliOut(ctx.dm().GetConfig(args.at(0)));
    return CliExit::Ok;
}

int cliConfigSet(CliContext &ctx, const QStringList &args)
{
    ctx.dm().SetConfig(args.at(0), args.at(1));
    return CliExit::Ok;
}

int cliConfigMaster(CliContext &ctx, const QStringList &args)
{
    cliOut(ctx.dm().GetMasterConfig(args.at(0)));
    return CliExit::Ok;
}
