/*
 * Implements the update commands. check prints the server's client version and master database
 * stamp beside the local ones and lists what could be updated; master and client ask for
 * confirmation and then download. Each command fetches the server versions with one HTTP request
 * and compares them as plain strings with the running version and the DATUMDB master setting.
 * Every command runs inside guarded, which turns a LabNetError into a stderr message and the Error
 * exit code. The downloading commands hold the run lock for their whole body.
 */
#include "CliCommand.h"
#include "CliContext.h"
#include "CliOutput.h"
#include "ConnectionSettings.h"
#include "DM.h"
#include "LabNet.h"
#include "RunLock.h"
#include "TransferEngine.h"
#include "Updates.h"

#include <QCoreApplication>
#include <QDir>

// The update offers of the connection test, one at a time and without the window.
// The client update applies to the program folder of this companion (a portable
// folder holds both); the updater then restarts the client beside it.

namespace
{

ServerVersions serverVersions(const ConnectionSettings &settings)
{
    LabHttp http(settings);
    const LabHttp::Reply reply = http.get(QStringLiteral("offline/test_connection"));
    // Any status other than 200 is an error that carries the status and the reply text.
    if (reply.status != 200)
        throw PixlaneError(QStringLiteral("Laboratoř na dotaz offline/test_connection odpověděla stavem HTTP %1: %2")
                               .arg(reply.status)
                               .arg(reply.text()));
    return ParseTestConnectionBody(reply.text());
}

Updates::Options cliOptions()
{
    Updates::Options options;
    // The program folder is the folder of the running executable, and the client file is expected
    // beside it.
    options.programFolder = QCoreApplication::applicationDirPath();
    options.clientFile = QDir(options.programFolder).filePath(QStringLiteral("Pixlane"));
    return options;
}

// The text as printed: a line break in a stamp would otherwise vanish in the output.
QString shown(const QString &text)
{
    QString s = text;
    // A stamp ending in CR LF prints with a visible \r\n, so it can be told apart from an
    // otherwise equal stamp.
    return s.replace(QLatin1Char('\r'), QLatin1String("\\r")).replace(QLatin1Char('\n'), QLatin1String("\\n"));
}

template <typename F> int guarded(F &&work)
{
    try {
        // Other exception types leave guarded unchanged and reach the runner's handlers.
        return work();
    } catch (const LabNetError &e) {
        cliErr(e.message());
    }
    return CliExit::Error;
}

} // namespace

int cliUpdateCheck(CliContext &ctx, const QStringList &)
{
    return guarded([&] {
        const ConnectionSettings settings = LoadConnectionSettings(ctx.dm());
        const ServerVersions current = serverVersions(settings);
        Updates updates(ctx.dm(), settings, nullptr, cliOptions());
        const QString own = updates.options().ownVersion;
        const QString installed = ctx.dm().GetMasterConfig(QStringLiteral("DATUMDB"));
        cliOut(QStringLiteral("Verze klienta na serveru: %1").arg(shown(current.clientVersion)));
        cliOut(QStringLiteral("Verze tohoto klienta: %1").arg(own));
        cliOut(QStringLiteral("Master DB na serveru: %1").arg(shown(current.masterStamp)));
        cliOut(QStringLiteral("Nainstalovaná master DB: %1").arg(shown(installed)));
        bool offered = false;
        // Any difference counts as an offer, older or newer, because the versions are compared
        // only for equality.
        if (current.clientVersion != own) {
            offered = true;
            // Whether the client can replace itself decides between pointing to the update command
            // and saying that the system package manager updates it.
            cliOut(updates.selfUpdatePossible()
                       ? QStringLiteral("Nabídka: aktualizace klienta (pixlane-cli update client)")
                       : QStringLiteral("Nová verze klienta: nainstalován správcem balíčků, aktualizuje se se systémem"));
        }
        if (current.masterStamp != installed) {
            offered = true;
            cliOut(QStringLiteral("Nabídka: aktualizace master DB (pixlane-cli update master)"));
        }
        if (!offered)
            cliOut(QStringLiteral("Klient i master DB jsou aktuální."));
        return CliExit::Ok;
    });
}

int cliUpdateMaster(CliContext &ctx, const QStringList &)
{
    return guarded([&] {
        RunLock lock(ctx.home());
        // The lock lives until the lambda returns, so it covers the comparison, the question and
        // the download.
        lock.acquire();
        const ConnectionSettings settings = LoadConnectionSettings(ctx.dm());
        const ServerVersions current = serverVersions(settings);
        if (current.masterStamp == ctx.dm().GetMasterConfig(QStringLiteral("DATUMDB"))) {
            cliOut(QStringLiteral("Master DB je aktuální."));
            return CliExit::Ok;
        }
        // A No answer returns Negative and nothing is downloaded.
        if (!ctx.ui().askYesNo(Updates::masterQuestion(current.masterStamp)))
            return CliExit::Negative;
        CliOperationObserver observer;
        Updates updates(ctx.dm(), settings, &observer, cliOptions());
        updates.DownloadMasterDatabase();
        // The new stamp is read back from the master configuration after the download.
        cliOut(QStringLiteral("Master DB aktualizována: %1").arg(shown(ctx.dm().GetMasterConfig(QStringLiteral("DATUMDB")))));
        return CliExit::Ok;
    });
}

int cliUpdateClient(CliContext &ctx, const QStringList &)
{
    return guarded([&] {
        RunLock lock(ctx.home());
        lock.acquire();
        const ConnectionSettings settings = LoadConnectionSettings(ctx.dm());
        const ServerVersions current = serverVersions(settings);
        CliOperationObserver observer;
        Updates updates(ctx.dm(), settings, &observer, cliOptions());
        const QString own = updates.options().ownVersion;
        if (current.clientVersion == own) {
            cliOut(QStringLiteral("Klient je aktuální."));
            return CliExit::Ok;
        }
        // A client that cannot replace itself raises an error explaining the system installation,
        // rather than returning Negative.
        if (!updates.selfUpdatePossible())
            throw PixlaneError(Updates::systemInstallText(own, current.clientVersion));
        if (!ctx.ui().askYesNo(Updates::clientQuestion(own, current.clientVersion)))
            return CliExit::Negative;
        updates.DownloadClientPackage();
        // Only the update is started here; the printed line asks the user to close the client.
        cliOut(QStringLiteral("Aktualizace klienta byla spuštěna; ukončete prosím offline clienta."));
        return CliExit::Ok;
    });
}
