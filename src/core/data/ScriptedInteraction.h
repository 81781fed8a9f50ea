#pragma once

#include "Interaction.h"

#include <QList>
#include <QStringList>

// Answers questions from a queue and records everything that was shown.
// Used by the tests and by the command-line companion (whose flags fill the queue).
class ScriptedInteraction : public Interaction
{
public:
    struct Shown {
        QString kind; // "information", "warning", "error", "yesno", "yesnocancel", "replace"
        QString text;
    };

    // Answers used when the queue is empty.
    Answer defaultAnswer = Answer::No;
    bool defaultReplace = false;

    void queue(Answer a) { m_answers.append(a); }
    QList<Shown> shown;
    QStringList texts(const QString &kind = {}) const;
    void clear() { shown.clear(); m_answers.clear(); }

    // Progress as it was reported, for tests that check the bar.
    int progressMaximum = -1;
    int lastProgressValue = -1;
    QStringList progressFiles;
    bool progressVisible = false;

    void information(const QString &text) override;
    void error(const QString &text) override;
    void warning(const QString &text) override;
    bool askYesNo(const QString &text) override;
    Answer askYesNoCancel(const QString &text) override;
    bool confirmReplace(const QString &targetPath) override;
    void progressShow(int maximum) override;
    void progressText(const QString &file, const QString &operation) override;
    void progressValue(int value) override;
    void progressHide() override;

private:
    Answer next();
    QList<Answer> m_answers;
};
