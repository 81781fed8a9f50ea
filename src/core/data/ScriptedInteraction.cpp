/*
 * Implements the scripted Interaction. Each message or question is appended to shown with its
 * kind. Answers come off the front of the queue in the order they were queued, and the defaults
 * apply once it runs dry. Progress calls only update the public fields.
 */
#include "ScriptedInteraction.h"

QStringList ScriptedInteraction::texts(const QString &kind) const
{
    // An empty kind returns every recorded text, in order.
    QStringList out;
    for (const Shown &s : shown)
        if (kind.isEmpty() || s.kind == kind)
            out << s.text;
    return out;
}

Interaction::Answer ScriptedInteraction::next()
{
    return m_answers.isEmpty() ? defaultAnswer : m_answers.takeFirst();
}

void ScriptedInteraction::information(const QString &text) { shown.append({QStringLiteral("information"), text}); }
void ScriptedInteraction::error(const QString &text) { shown.append({QStringLiteral("error"), text}); }
void ScriptedInteraction::warning(const QString &text) { shown.append({QStringLiteral("warning"), text}); }

bool ScriptedInteraction::askYesNo(const QString &text)
{
    shown.append({QStringLiteral("yesno"), text});
    // A queued Cancel reads as false here, just like No.
    return next() == Answer::Yes;
}

Interaction::Answer ScriptedInteraction::askYesNoCancel(const QString &text)
{
    shown.append({QStringLiteral("yesnocancel"), text});
    return next();
}

bool ScriptedInteraction::confirmReplace(const QString &targetPath)
{
    shown.append({QStringLiteral("replace"), targetPath});
    // Shares the answer queue with the questions, but an empty queue falls back to defaultReplace,
    // not defaultAnswer.
    if (!m_answers.isEmpty())
        return m_answers.takeFirst() == Answer::Yes;
    return defaultReplace;
}

void ScriptedInteraction::progressShow(int maximum)
{
    progressMaximum = maximum;
    progressVisible = true;
}

void ScriptedInteraction::progressText(const QString &file, const QString &operation)
{
    Q_UNUSED(operation)
    progressFiles << file;
}

void ScriptedInteraction::progressValue(int value) { lastProgressValue = value; }
void ScriptedInteraction::progressHide() { progressVisible = false; }
