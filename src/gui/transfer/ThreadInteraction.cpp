/*
 * Forwards each message and question from a worker thread to an interaction that lives in the
 * context object's thread, and blocks the worker until the answer comes back. Every public method
 * wraps its box in a lambda that returns an int and hands it to call. call runs the lambda at once
 * when it is already in the context's thread; otherwise it queues the lambda there and waits on a
 * shared Pending record. The cancel flag is shared with the queued lambdas, so after cancel() both
 * the queued work and the waiting caller give the fallback.
 */
#include "ThreadInteraction.h"

#include <QMetaObject>
#include <QMutex>
#include <QObject>
#include <QThread>
#include <QWaitCondition>

namespace {

// One call on its way to the window thread; shared, since a cancelled caller
// stops waiting for it.
struct Pending {
    QMutex mutex;
    QWaitCondition done;
    bool finished = false;
    int result = 0;
};

} // namespace

ThreadInteraction::ThreadInteraction(Interaction &target, QObject *context)
    : m_target(target), m_context(context), m_cancelled(std::make_shared<std::atomic<bool>>(false))
{
}

ThreadInteraction::~ThreadInteraction() = default;

void ThreadInteraction::cancel() { *m_cancelled = true; }

int ThreadInteraction::call(std::function<int(Interaction &)> work, int fallback)
{
    if (*m_cancelled)
        return fallback;
    if (QThread::currentThread() == m_context->thread())
        return work(m_target);

    // Both the caller and the queued lambda own the record, so a lambda that runs after a
    // cancelled caller has returned still writes into live memory.
    auto pending = std::make_shared<Pending>();
    // The flag is copied as a shared_ptr rather than reached through this, because the lambda may
    // run after this object is gone.
    auto cancelled = m_cancelled;
    Interaction *target = &m_target;
    QMetaObject::invokeMethod(
        m_context,
        [pending, cancelled, target, work = std::move(work), fallback] {
            // A cancel that comes while the call is still queued is seen here: no box is shown and
            // the fallback is stored instead.
            const int result = *cancelled ? fallback : work(*target);
            QMutexLocker lock(&pending->mutex);
            pending->result = result;
            pending->finished = true;
            pending->done.wakeAll();
        },
        Qt::QueuedConnection);

    QMutexLocker lock(&pending->mutex);
    while (!pending->finished) {
        // Waked by the answer; the cancel is looked at a few times a second.
        pending->done.wait(&pending->mutex, 100);
        // The finished check keeps an answer that arrived during the same wake-up; leaving the
        // loop early lets the queued lambda finish on its own.
        if (*m_cancelled && !pending->finished)
            return fallback;
    }
    return pending->result;
}

void ThreadInteraction::information(const QString &text)
{
    call([text](Interaction &ui) { ui.information(text); return 0; }, 0);
}

void ThreadInteraction::error(const QString &text)
{
    call([text](Interaction &ui) { ui.error(text); return 0; }, 0);
}

void ThreadInteraction::warning(const QString &text)
{
    call([text](Interaction &ui) { ui.warning(text); return 0; }, 0);
}

bool ThreadInteraction::askYesNo(const QString &text)
{
    return call([text](Interaction &ui) { return ui.askYesNo(text) ? 1 : 0; }, 0) == 1;
}

Interaction::Answer ThreadInteraction::askYesNoCancel(const QString &text)
{
    // The fallback is Cancel, so a cancelled three-way question reads as Cancel rather than as no.
    return Answer(call([text](Interaction &ui) { return int(ui.askYesNoCancel(text)); }, int(Answer::Cancel)));
}

bool ThreadInteraction::confirmReplace(const QString &targetPath)
{
    return call([targetPath](Interaction &ui) { return ui.confirmReplace(targetPath) ? 1 : 0; }, 0) == 1;
}
