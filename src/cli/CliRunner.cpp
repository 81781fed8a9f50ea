#include "CliRunner.h"

#include "CliCommand.h"
#include "CliContext.h"
#include "CliOutput.h"
#include "PixlaneError.h"

#include <QCoreApplication>

#include <algorithm>
#include <exception>

namespace
{

QString commandLine(const CliCommand &c)
{
    QString s = QString::fromUtf8(c.name);
    if (*c.args)
        s += QLatin1Char(' ') + QString::fromUtf8(c.args);
    return s;
}

QString usageText()
{
    int width = 0;
    for (const CliCommand &c : cliCommands())
        width = std::max(width, int(commandLine(c).size()));

    QStringList lines;
    lines << QStringLiteral("Použití: pixlane-cli [volby] PŘÍKAZ [argumenty]") << QString()
          << QStringLiteral("Příkazy:");
    for (const CliCommand &c : cliCommands())
        lines << QStringLiteral("  %1  %2").arg(commandLine(c), -width).arg(QString::fromUtf8(c.summary));
    lines << QString() << QStringLiteral("Volby:") << QStringLiteral("  -h, --help   vypíše tuto nápovědu")
          << QStringLiteral("  --version    vypíše verzi programu")
          << QStringLiteral("  -y, --yes    na otázky programu odpoví Ano (jinak Ne)")
          << QStringLiteral("  --           další argumenty nejsou volby (hodnota začínající \"-\")")
          << QString()
          << QStringLiteral("Domovská složka s databázemi: proměnná PIXLANE_HOME, jinak složka programu.")
          << QStringLiteral("Návratový kód: 0 v pořádku, 1 kontrola našla chybu, 2 chyba, 3 chybné použití.");
    return lines.join(QLatin1Char('\n'));
}

int usageError(const QString &message)
{
    cliErr(message);
    cliErr(QStringLiteral("Nápovědu vypíše: pixlane-cli --help"));
    return CliExit::Usage;
}

// The command whose words lead the positional arguments; the longest wins, so
// "order" and "order new" could live side by side.
const CliCommand *findCommand(const QStringList &words, qsizetype *used)
{
    const CliCommand *best = nullptr;
    *used = 0;
    for (const CliCommand &c : cliCommands()) {
        const QStringList name = QString::fromUtf8(c.name).split(QLatin1Char(' '));
        if (name.size() > words.size() || name.size() <= *used)
            continue;
        if (words.mid(0, name.size()) == name) {
            best = &c;
            *used = name.size();
        }
    }
    return best;
}

struct Options {
    bool help = false;
    bool version = false;
    bool yes = false;
    QStringList positional;
};

} // namespace

int cliHelp(CliContext &, const QStringList &)
{
    cliOut(usageText());
    return CliExit::Ok;
}

int runCli(const QStringList &arguments)
{
    Options opt;
    bool optionsEnded = false;
    for (const QString &a : arguments) {
        if (optionsEnded || !a.startsWith(QLatin1Char('-')) || a == QLatin1String("-")) {
            opt.positional << a;
        } else if (a == QLatin1String("--")) {
            optionsEnded = true;
        } else if (a == QLatin1String("-h") || a == QLatin1String("--help")) {
            opt.help = true;
        } else if (a == QLatin1String("--version")) {
            opt.version = true;
        } else if (a == QLatin1String("-y") || a == QLatin1String("--yes")) {
            opt.yes = true;
        } else {
            return usageError(
                QStringLiteral("Neznámá volba %1 (hodnotu začínající \"-\" uveďte za \"--\").").arg(a));
        }
    }

    if (opt.help) {
        cliOut(usageText());
        return CliExit::Ok;
    }
    if (opt.version) {
        cliOut(QStringLiteral("pixlane-cli %1").arg(QCoreApplication::applicationVersion()));
        return CliExit::Ok;
    }
    if (opt.positional.isEmpty())
        return usageError(QStringLiteral("Chybí příkaz."));

    qsizetype used = 0;
    const CliCommand *command = findCommand(opt.positional, &used);
    if (!command)
        return usageError(QStringLiteral("Neznámý příkaz: %1").arg(opt.positional.join(QLatin1Char(' '))));
    const QStringList args = opt.positional.mid(used);
    if (args.size() < command->minArgs || (command->maxArgs >= 0 && args.size() > command->maxArgs))
        return usageError(QStringLiteral("Použití: pixlane-cli %1").arg(commandLine(*command)));

    try {
        CliContext ctx(opt.yes);
        return command->handler(ctx, args);
    } catch (const PixlaneError &e) {
        cliErr(e.message());
    } catch (const std::exception &e) {
        cliErr(QString::fromLocal8Bit(e.what()));
    }
    return CliExit::Error;
}
