#include "CliCommand.h"
#include "CliContext.h"
#include "CliOutput.h"
#include "Crypt32.h"
#include "DM.h"
#include "Sql.h"

#include <QSqlQuery>

// The settings store as the client sees it: keys of User.mdb are upper-cased,
// a missing row reads as the empty text.

int cliConfigGet(CliContext &ctx, const QStringList &args)
{
    cliOut(ctx.dm().GetConfig(args.at(0)));
    return CliExit::Ok;
}

namespace
{

// The service's settings are only read by the client; the companion writes them
// to prepare a home folder. The key is found whatever its case, as the client
// reads it, and a new one is stored upper case.
void setMasterConfig(const TDM &dm, const QString &key, const QString &value)
{
    Sql::Transaction tx(dm.masterDb());
    const QSqlQuery updated = Sql::run(dm.masterDb(),
                                       QStringLiteral("update konfigurace set HODNOTA=:HODNOTA where KOD=:KOD"),
                                       {{"HODNOTA", value}, {"KOD", key}});
    if (updated.numRowsAffected() == 0)
        Sql::run(dm.masterDb(), QStringLiteral("insert into konfigurace (KOD, HODNOTA) values (:KOD, :HODNOTA)"),
                 {{"KOD", key.toUpper()}, {"HODNOTA", value}});
    tx.commit();
}

} // namespace

// --secret stores the value as the settings window stores a password; the value
// itself is never printed.
int cliConfigSet(CliContext &ctx, const QStringList &args)
{
    TDM &dm = ctx.dm();
    const QString value =
        ctx.option("secret") ? ScramblePassword(args.at(1), dm.scramblerKeys()) : args.at(1);
    if (ctx.option("master"))
        setMasterConfig(dm, args.at(0), value);
    else
        dm.SetConfig(args.at(0), value);
    return CliExit::Ok;
}

int cliConfigMaster(CliContext &ctx, const QStringList &args)
{
    cliOut(ctx.dm().GetMasterConfig(args.at(0)));
    return CliExit::Ok;
}
