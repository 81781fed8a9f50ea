#include "CliCommand.h"
#include "CliContext.h"
#include "CliOutput.h"
#include "RunLock.h"
#include "TransferEngine.h"

// The connection test and the run of the transfer window, without the window.
// The messages go to stderr as everywhere; the outcome is the exit code.

namespace
{

// Each new operation as one line on stderr; byte counts are left to the window.
class CliTransferObserver : public TransferObserver
{
public:
    void operation(const QString &text) override
    {
        if (!text.isEmpty() && text != m_last)
            cliErr(text);
        m_last = text;
    }

private:
    QString m_last;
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
    switch (engine.run()) {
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
