#pragma once

#include "Interaction.h"

#include <atomic>
#include <functional>
#include <memory>

class QObject;

// The interaction of work that runs in a worker thread: every message and
// question is shown by the window thread's interaction, and the worker waits
// for the answer there. Boxes may only be opened in the window thread.
//
// After cancel() (the window goes away) nothing more is shown: every call
// answers at once, a question with no, and a call already waiting is released.
class ThreadInteraction : public Interaction
{
public:
    // target is used in the thread of context, which must outlive every call
    // or be destroyed only after cancel().
    ThreadInteraction(Interaction &target, QObject *context);
    ~ThreadInteraction() override;

    void cancel();

    void information(const QString &text) override;
    void error(const QString &text) override;
    void warning(const QString &text) override;
    bool askYesNo(const QString &text) override;
    Answer askYesNoCancel(const QString &text) override;
    bool confirmReplace(const QString &targetPath) override;

    // The progress window belongs to picture work in the window thread; a
    // transfer shows its progress in its own window.

private:
    // Runs work in the context's thread and waits for its result; fallback when
    // cancelled. The work gets copies of everything it needs: it may still run
    // after a cancelled caller has gone.
    int call(std::function<int(Interaction &)> work, int fallback);

    Interaction &m_target;
    QObject *m_context;
    std::shared_ptr<std::atomic<bool>> m_cancelled;
};
