#pragma once

#include "CliInteraction.h"

#include <QString>

#include <memory>

class TDM;

// What every command handler gets: the interaction and, on first use, the data
// module started exactly as the client starts it.
class CliContext
{
public:
    explicit CliContext(bool answerYes);
    ~CliContext();
    CliContext(const CliContext &) = delete;
    CliContext &operator=(const CliContext &) = delete;

    CliInteraction &ui() { return m_ui; }
    QString home() const;
    // Throws PixlaneError when the client could not start (missing database …).
    TDM &dm();

private:
    CliInteraction m_ui;
    // Declared after m_ui: the data module talks to it until it is gone.
    std::unique_ptr<TDM> m_dm;
};
