/*
 * Drives the command line. runCli walks the arguments once, sorting them into global flags,
 * positional words and command options. It then handles help and version, matches the leading
 * words to an entry of the command table, checks the argument count and checks that each option
 * given belongs to that command. Finally it runs the command's handler inside a CliContext.
 * Options are looked up across all commands while parsing, so they may appear anywhere.
 * Exceptions, and database damage met during the handler, become stderr messages and exit codes.
 */
#include "CliRunner.h"

#include "CliCommand.h"
#include "CliContext.h"
#include "CliOutput.h"
#include "PixlaneError.h"
#include "Sql.h"

#include <QCoreApplication>
#include <QMap>

#include <algorithm>
#include <exception>

namespace
{

QString commandLine(const CliCommand &c)
{
    QString s = QString::fromUtf8(c.name);
    // args is a C string; when it is empty nothing is appended, so a command without arguments
    // gets no trailing space.
    if (*c.args)
        s += QLatin1Char(' ') + QString::fromUtf8(c.args);
    return s;
}

QString optionsText(const CliCommand &c)
{
    QStringList parts;
    // An option without a value name is a flag, shown as [--name]; a list option gets an ellipsis
    // after its value name.
    for (const CliOption &o : c.options)
        parts << (o.value ? QString::fromUtf8(o.list ? "[--%1 %2…]" : "[--%1 %2]")
                                .arg(QString::fromUtf8(o.name), QString::fromUtf8(o.value))
                          : QStringLiteral("[--%1]").arg(QString::fromUtf8(o.name)));
    return parts.join(QLatin1Char(' '));
}

// The whole command line of one command, options included.
QString usageLine(const CliCommand &c)
{
    const QString options = optionsText(c);
    return options.isEmpty() ? commandLine(c) : commandLine(c) + QLatin1Char(' ') + options;
}

QString usageText()
{
    // width is the length of the longest command-with-arguments text, so all summaries start in
    // one column.
    int width = 0;
    for (const CliCommand &c : cliCommands())
        width = std::max(width, int(commandLine(c).size()));

    QStringList lines;
    lines << QStringLiteral("Použití: pixlane-cli [volby] PŘÍKAZ [argumenty]") << QString()
          << QStringLiteral("Příkazy:");
    for (const CliCommand &c : cliCommands()) {
        // A negative field width makes arg pad on the right, left-aligning the command text;
        // option lines use an empty first column of the same width.
        lines << QStringLiteral("  %1  %2").arg(commandLine(c), -width).arg(QString::fromUtf8(c.summary));
        if (!c.options.isEmpty())
            lines << QStringLiteral("  %1  %2").arg(QString(), -width).arg(optionsText(c));
    }
    lines << QString() << QStringLiteral("Volby:") << QStringLiteral("  -h, --help   vypíše tuto nápovědu")
          << QStringLiteral("  --version    vypíše verzi programu")
          << QStringLiteral("  -y, --yes    na otázky programu odpoví Ano (jinak Ne)")
          << QStringLiteral("  --           další argumenty nejsou volby (hodnota začínající \"-\")")
          << QStringLiteral("  Volby příkazů: \"--volba HODNOTA\" nebo \"--volba=HODNOTA\", kdekoli za programem.")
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
        // Skips names longer than the given words and names no longer than the current best. Among
        // matching prefixes the one with the most words therefore wins, whatever the table order:
        // for "order new 5", "order new" wins with used 2.
        if (name.size() > words.size() || name.size() <= *used)
            continue;
        if (words.mid(0, name.size()) == name) {
            best = &c;
            *used = name.size();
        }
    }
    return best;
}

// The option of that name in any command. A name means the same in every
// command, so the value can be taken before the command is known.
const CliOption *findOption(const QString &name)
{
    // Returns the first option of that name in table order.
    for (const CliCommand &c : cliCommands())
        for (const CliOption &o : c.options)
            if (name == QLatin1String(o.name))
                return &o;
    return nullptr;
}

// "--point=X" and "--point" both name "point".
QString optionName(const QString &argument)
{
    const qsizetype eq = argument.indexOf(QLatin1Char('='));
    // Drops the two leading dashes and everything from '='. For "--point=3", eq is 7, so mid(2, 5)
    // gives "point"; without '=' the length -1 takes the rest.
    return argument.mid(2, eq < 0 ? -1 : eq - 2);
}

// Where the values of a list option end: at the next option, "--" included.
bool isOptionLike(const QString &argument)
{
    // A lone "-" counts as a value, as the main loop also treats it as positional.
    return argument.startsWith(QLatin1Char('-')) && argument != QLatin1String("-");
}

bool commandTakes(const CliCommand &c, const QString &name)
{
    return std::any_of(c.options.cbegin(), c.options.cend(),
                       [&](const CliOption &o) { return name == QLatin1String(o.name); });
}

struct Options {
    bool help = false;
    bool version = false;
    bool yes = false;
    QStringList positional;
    QMap<QString, QString> commandOptions; // the last value of a repeated option wins
    QMap<QString, QStringList> optionLists; // the values of list options, all of them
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
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &a = arguments.at(i);
        // After "--" every argument is positional; a word not starting with '-', or "-" alone, is
        // positional anywhere.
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
        } else if (const CliOption *o =
                       a.startsWith(QLatin1String("--")) ? findOption(optionName(a)) : nullptr) {
            // Only "--name" forms reach this branch; an unknown name, or a short option other than
            // -h and -y, falls through to the unknown-option error.
            const QString name = optionName(a);
            const qsizetype eq = a.indexOf(QLatin1Char('='));
            QString value;
            if (o->list) {
                QStringList values;
                if (eq >= 0) {
                    values << a.mid(eq + 1);
                } else {
                    // Without '=', a list option takes each following argument up to the next
                    // option-like one, so "--point a b --yes" collects a and b.
                    while (i + 1 < arguments.size() && !isOptionLike(arguments.at(i + 1)))
                        values << arguments.at(++i);
                }
                if (values.isEmpty())
                    return usageError(
                        QStringLiteral("Volbě --%1 chybí hodnota %2.").arg(name, QString::fromUtf8(o->value)));
                // Repeated list options accumulate. The single value stored for the option is
                // every collected value joined by newlines.
                opt.optionLists[name] << values;
                value = opt.optionLists.value(name).join(QLatin1Char('\n'));
            } else if (eq >= 0) {
                // A flag written as --flag=x is rejected rather than silently dropping x.
                if (!o->value)
                    return usageError(QStringLiteral("Volba --%1 nemá hodnotu.").arg(name));
                value = a.mid(eq + 1);
            } else if (o->value) {
                if (i + 1 >= arguments.size())
                    return usageError(
                        QStringLiteral("Volbě --%1 chybí hodnota %2.").arg(name, QString::fromUtf8(o->value)));
                // The next argument is taken as the value even when it starts with '-', so "--out
                // -x" gives "-x".
                value = arguments.at(++i);
            }
            // A flag stores an empty value, so only its presence in the map matters; a repeated
            // single-value option keeps its last value.
            opt.commandOptions.insert(name, value);
        } else {
            return usageError(
                QStringLiteral("Neznámá volba %1 (hodnotu začínající \"-\" uveďte za \"--\").").arg(a));
        }
    }

    // Help is checked before version, and both return before any command words are looked at.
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
    // The words after the command name are its arguments; a negative maxArgs means there is no
    // upper limit.
    const QStringList args = opt.positional.mid(used);
    if (args.size() < command->minArgs || (command->maxArgs >= 0 && args.size() > command->maxArgs))
        return usageError(QStringLiteral("Použití: pixlane-cli %1").arg(usageLine(*command)));
    // Options can only be checked against the command now, because the command was unknown while
    // parsing.
    for (auto it = opt.commandOptions.cbegin(); it != opt.commandOptions.cend(); ++it)
        if (!commandTakes(*command, it.key()))
            return usageError(QStringLiteral("Příkaz %1 nemá volbu --%2. Použití: pixlane-cli %3")
                                  .arg(QString::fromUtf8(command->name), it.key(), usageLine(*command)));

    try {
        CliContext ctx(opt.yes, opt.commandOptions, opt.optionLists);
        // The damage counter is read before and after the handler, so only damage met during this
        // command counts.
        const int damageBefore = Sql::damageCount();
        const int code = command->handler(ctx, args);
        // A damaged page met on the way may only have cut a result short: not a success.
        // The driver check reports a damaged file as its finding.
        if (command->handler != cliCheck && Sql::damageCount() != damageBefore) {
            cliErr(ctx.damagedDatabaseMessage());
            return CliExit::Error;
        }
        return code;
    } catch (const CliUsageError &e) {
        // Usage errors thrown by a handler get the same message and Usage exit code as parsing
        // errors.
        return usageError(e.message());
    } catch (const PixlaneError &e) {
        cliErr(e.message());
    } catch (const std::exception &e) {
        cliErr(QString::fromLocal8Bit(e.what()));
    }
    // Reached after a PixlaneError or another std::exception has been printed.
    return CliExit::Error;
}
