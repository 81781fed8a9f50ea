/*
 * Lists each mask's installed state and downloads masks by number, printing lines of the form id,
 * tab, Ano or Ne. A download parses every id first, so one bad number stops the command before the
 * lock is taken. It then holds the run lock, downloads, and reports the state of only the masks
 * asked for.
 */
#include "CliCommand.h"
#include "CliContext.h"
#include "CliOutput.h"
#include "ConnectionSettings.h"
#include "MaskInstall.h"
#include "RunLock.h"
#include "TransferEngine.h"

#include <QCoreApplication>

// The installed flags of the masks and their downloads, without the windows.

namespace
{

QString yesNo(bool installed)
{
    return installed ? QCoreApplication::translate("CliMaskInstall", "Ano")
                     : QCoreApplication::translate("CliMaskInstall", "Ne");
}

} // namespace

int cliMaskCheck(CliContext &ctx, const QStringList &)
{
    const QList<MaskState> states = CheckInstalledMasks(ctx.dm());
    for (const MaskState &s : states) {
        cliOut(QString::number(s.id) + QLatin1Char('\t') + yesNo(s.installed));
        // A refused mask still gets its state line on stdout; the reason goes to stderr.
        if (s.refused)
            cliErr(
                QCoreApplication::translate("CliMaskInstall", "Maska %1 má v katalogu neplatný název souboru "
                                                              "podkladu, proto ji nelze stáhnout ani použít.")
                    .arg(s.id));
    }
    return CliExit::Ok;
}

int cliMaskDownload(CliContext &ctx, const QStringList &args)
{
    QList<int> ids;
    for (const QString &a : args) {
        bool ok = false;
        const int id = a.toInt(&ok);
        if (!ok)
            throw CliUsageError(
                QCoreApplication::translate("CliMaskInstall", "Neplatné číslo masky: %1").arg(a));
        ids << id;
    }
    // Not beside a test, run or update of the window: they share the laboratory's login.
    RunLock lock(ctx.home());
    // The lock is held until the handler returns, covering the download and the state check that
    // follows it.
    lock.acquire();
    const ConnectionSettings settings = LoadConnectionSettings(ctx.dm());
    CliOperationObserver observer;
    MaskDownloader downloader(ctx.dm(), settings, &observer);
    const QList<int> failed = downloader.DownloadMasks(ids);
    const QList<MaskState> states = CheckInstalledMasks(ctx.dm());
    for (const MaskState &s : states)
        if (ids.contains(s.id))
            cliOut(QString::number(s.id) + QLatin1Char('\t') + yesNo(s.installed));
    // The exit is Error when any mask failed, even though that mask's line was printed with its
    // current state.
    return failed.isEmpty() ? CliExit::Ok : CliExit::Error;
}
