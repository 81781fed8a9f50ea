#pragma once

#include "ScriptedInteraction.h"

// The client's messages and questions on stderr. Questions are answered from the
// command line (--yes) and the answer is printed with them, so a log shows both.
class CliInteraction : public ScriptedInteraction
{
public:
    void information(const QString &text) override;
    void error(const QString &text) override;
    void warning(const QString &text) override;
    bool askYesNo(const QString &text) override;
    Answer askYesNoCancel(const QString &text) override;
    bool confirmReplace(const QString &targetPath) override;
};
