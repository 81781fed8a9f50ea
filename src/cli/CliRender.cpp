/*
 * Renders one output of an archived picture for a work code and format into the file named by
 * --out, then prints the path that was written.
 */
#include "CliCommand.h"
#include "CliContext.h"
#include "CliOutput.h"

#include "OutputRender.h"
#include "TArchiv.h"

#include <QFileInfo>

int cliRender(CliContext &ctx, const QStringList &args)
{
    bool ok1 = false, ok2 = false, ok3 = false;
    const int archiveId = args.at(0).toInt(&ok1);
    const int work = args.at(1).toInt(&ok2);
    const int format = args.at(2).toInt(&ok3);
    if (!ok1 || !ok2 || !ok3)
        throw CliUsageError(QStringLiteral("Číslo snímku, kód práce a formát musí být celá čísla."));
    const std::optional<QString> out = ctx.option("out");
    if (!out || out->isEmpty())
        throw CliUsageError(QStringLiteral("Chybí volba --out SOUBOR."));
    const QString target = QFileInfo(*out).absoluteFilePath();
    const QString written = ctx.archiv().RenderOutput(archiveId, work, format, target);
    // The result counts only if the returned path exists; a work missing from the catalogue
    // produces no file and is reported as an error.
    if (!QFileInfo::exists(written))
        throw PixlaneError(QStringLiteral("Práce %1 není v katalogu, výstup nebyl vytvořen.").arg(work));
    cliOut(written);
    return CliExit::Ok;
}
