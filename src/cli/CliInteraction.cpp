/*
 * Sends every message and question of the scripted interaction to stderr as well. Each override
 * first lets the base class record or answer it, then prints it; questions are printed together
 * with the answer chosen.
 */
#include "CliInteraction.h"

#include "CliOutput.h"

namespace
{
QString answerText(Interaction::Answer a)
{
    switch (a) {
    case Interaction::Answer::Yes:
        return QStringLiteral("Ano");
    case Interaction::Answer::No:
        return QStringLiteral("Ne");
    case Interaction::Answer::Cancel:
        break;
    }
    // Cancel, and any value the switch does not list, both print the cancel word.
    return QStringLiteral("Zrušit");
}

void printQuestion(const QString &text, Interaction::Answer a)
{
    cliErr(QStringLiteral("%1 [odpověď: %2]").arg(text, answerText(a)));
}
} // namespace

void CliInteraction::information(const QString &text)
{
    ScriptedInteraction::information(text);
    cliErr(text);
}

void CliInteraction::error(const QString &text)
{
    ScriptedInteraction::error(text);
    cliErr(text);
}

void CliInteraction::warning(const QString &text)
{
    ScriptedInteraction::warning(text);
    cliErr(text);
}

bool CliInteraction::askYesNo(const QString &text)
{
    const bool yes = ScriptedInteraction::askYesNo(text);
    printQuestion(text, yes ? Answer::Yes : Answer::No);
    return yes;
}

Interaction::Answer CliInteraction::askYesNoCancel(const QString &text)
{
    const Answer a = ScriptedInteraction::askYesNoCancel(text);
    printQuestion(text, a);
    return a;
}

bool CliInteraction::confirmReplace(const QString &targetPath)
{
    const bool yes = ScriptedInteraction::confirmReplace(targetPath);
    // The path is put into a question text so that a replace prompt appears in the log like any
    // other question.
    printQuestion(QStringLiteral("Přepsat existující soubor %1?").arg(targetPath),
                  yes ? Answer::Yes : Answer::No);
    return yes;
}
