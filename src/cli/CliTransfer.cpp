#include "CliCommand.h"
#include "CliContext.h"
#include "CliOutput.h"
#include "RunLock.h"
#include "TransferEngine.h"

// The connection test and the run of the transfer window, without the window.
// The messages go to stderr as everywhere; the outcome is the exit code.

#include <QCoreApplication>

namespace
{

// Each new operation as one line on stderr; byte counts are left to the window.
// The window shows "Operace přerušena" at the end of every run, also a successful
// one; on a console that line would contradict the closing message, so it is
// printed only when the run really ended early.
class CliTransferObserver : public TransferObserver
{
public:
    void operation(const QString &text) override
    {
        if (text == interruptedText()) {
            m_interrupted = true;
        } else if (!text.isEmpty() && text != m_last) {
            flushInterrupted();
            cliErr(text);
        }
        m_last = text;
    }
    void finish(bool endedEarly)
    {
        if (endedEarly)
            flushInterrupted();
        m_interrupted = false;
    }

private:
    // As the engine says it, in the running translation.
    static QString interruptedText() { return QCoreApplication::translate("TransferEngine", "Operace přerušena"); }
    void flushInterrupted()
    {
        if (m_interrupted)
            cliErr(interruptedText());
        m_interrupted = false;
    }
    QString m_last;
    bool m_interrupted = false;
};

} // namespace

int cliTransferTest(CliContext &ctx, const QStringList &)
{
    // One test, run, update or media hand-over at a time, the client's window included.
    RunLock lock(ctx.home());
    lock.acquire();
    CliTransferObserver observer;
    TransferEngine engine(ctx.dm(), ctx.archiv(), &observer);
    engine.loadSettings();
    return engine.testConnection() ? CliExit::Ok : CliExit::Negative;
}

int cliTransferRun(CliContext &ctx, const QStringList &)
{
    RunLock lock(ctx.home());
    lock.acquire();
    CliTransferObserver observer;
    TransferEngine engine(ctx.dm(), ctx.archiv(), &observer);
    engine.loadSettings();
    const TransferEngine::RunResult result = engine.run();
    observer.finish(result == TransferEngine::RunResult::Stopped || result == TransferEngine::RunResult::Error);
    switch (result) {
    case TransferEngine::RunResult::Succeeded:
        return CliExit::Ok;
    case TransferEngine::RunResult::Failed:
        return CliExit::Negative;
    case TransferEngine::RunResult::Stopped:
    case TransferEngine::RunResult::Error:
        break;
    }
    return CliExit::Error;
}
