/*
 * Couples a transfer engine in a worker thread to its window. The observer folds the engine's
 * reports into one TransferView under a mutex and wakes the window once per batch. The worker
 * builds the data module, archive and engine lazily in prepare and keeps them between operations.
 * Each operation slot calls prepare, loads the settings if they are not yet loaded, turns
 * exceptions into an error box and emits its finishing signal, failed or not. requestStop reaches
 * the engine and the mask downloader from another thread under m_engineMutex.
 */
#include "TransferWorker.h"

#include "DM.h"
#include "Interaction.h"
#include "MaskInstall.h"
#include "PixlaneError.h"
#include "TArchiv.h"
#include "Utils.h"

#include <QMutexLocker>

TransferViewObserver::TransferViewObserver(std::function<void()> wake, std::function<void(bool)> runActive)
    : m_wake(std::move(wake)), m_runActive(std::move(runActive))
{
}

TransferView TransferViewObserver::take()
{
    QMutexLocker lock(&m_mutex);
    // Clearing the flag lets the next change wake the window again; the view is returned as a
    // copy, so the window reads it without holding the lock.
    m_woken = false;
    return m_view;
}

void TransferViewObserver::change(const std::function<void(TransferView &)> &edit)
{
    bool wake = false;
    {
        QMutexLocker lock(&m_mutex);
        edit(m_view);
        // Only the first change after a take wakes the window: a thousand reports before the
        // window takes the view give one wake, and the window then sees the latest state.
        wake = !m_woken;
        m_woken = true;
    }
    // The callback runs after the lock is released, so it never runs while m_mutex is held.
    if (wake && m_wake)
        m_wake();
}

void TransferViewObserver::operation(const QString &text)
{
    change([&](TransferView &v) { v.operation = text; });
}

void TransferViewObserver::object(const QString &text)
{
    change([&](TransferView &v) { v.object = text; });
}

namespace {

// A bar keeps its maximum until a new one comes; a position outside its range
// is ignored.
void setBar(qint64 &maximum, qint64 &value, qint64 newMaximum, qint64 newValue)
{
    // A maximum of zero or less keeps the old one: with maximum 100 and value 40, a report of (0,
    // 150) keeps both, because 150 lies above 100.
    if (newMaximum > 0)
        maximum = newMaximum;
    if (newValue >= 0 && newValue <= maximum)
        value = newValue;
}

} // namespace

void TransferViewObserver::fileProgress(qint64 done, qint64 maximum)
{
    // Outside a transfer the engine only resets the bar (at the start of a file,
    // after it, at the end), and the byte text goes with it.
    change([&](TransferView &v) {
        setBar(v.fileMaximum, v.fileValue, maximum, done);
        v.progress.clear();
    });
}

void TransferViewObserver::totalProgress(qint64 done, qint64 maximum)
{
    change([&](TransferView &v) { setBar(v.totalMaximum, v.totalValue, maximum, done); });
}

void TransferViewObserver::transferProgress(qint64 done, qint64 maximum, qint64 totalDone, qint64 totalMaximum,
                                            double kilobytesPerSecond)
{
    change([&](TransferView &v) {
        v.speed = TransferEngine::speedText(kilobytesPerSecond);
        setBar(v.fileMaximum, v.fileValue, maximum, done);
        setBar(v.totalMaximum, v.totalValue, totalMaximum, totalDone);
        // The text uses v.fileMaximum after setBar, so a report whose maximum is 0 shows the
        // maximum that was kept.
        v.progress = FormatSize64(done) + QStringLiteral(" / ") + FormatSize64(v.fileMaximum);
        v.progressAll = FormatSize64(totalDone) + QStringLiteral(" / ") + FormatSize64(v.totalMaximum);
    });
}

void TransferViewObserver::transferEnded()
{
    change([](TransferView &v) {
        v.progress.clear();
        v.progressAll.clear();
    });
}

void TransferViewObserver::runActive(bool active)
{
    if (m_runActive)
        m_runActive(active);
}

// ---------------------------------------------------------------------------

TransferWorker::TransferWorker(const QString &homeFolder, Interaction &ui, std::function<void()> wake)
    : m_home(homeFolder), m_ui(ui), m_observer(std::move(wake), [this](bool active) { Q_EMIT runActive(active); })
{
}

TransferWorker::~TransferWorker()
{
    {
        // The engine and the downloader are cleared under the lock, so a concurrent requestStop
        // sees either them or null. They go before the archive and the data module because they
        // were built from references to those.
        QMutexLocker lock(&m_engineMutex);
        m_masks.reset();
        m_engine.reset();
    }
    m_archiv.reset();
    m_dm.reset();
}

void TransferWorker::requestStop()
{
    QMutexLocker lock(&m_engineMutex);
    if (m_engine)
        m_engine->requestStop(true);
    if (m_masks)
        m_masks->abort();
}

bool TransferWorker::prepare(const TransferPaths &paths)
{
    try {
        // The data module is kept only after OpenDatabases succeeded; if that throws, the local
        // pointer drops it and the next operation tries again.
        if (!m_dm) {
            auto dm = std::make_unique<TDM>(m_home, m_ui);
            dm->OpenDatabases();
            m_dm = std::move(dm);
        }
        // The folders are copied on every call, so each operation uses the paths it was given.
        m_dm->ArchivePath = paths.archive;
        m_dm->TransferPath = paths.transfer;
        m_dm->MediaPath = paths.media;
        if (!m_archiv)
            m_archiv = std::make_unique<TArchiv>(*m_dm);
        // The engine is built outside the lock, and only the move is guarded, so requestStop never
        // waits for construction. The update options reach only a newly built engine.
        if (!m_engine) {
            auto engine = std::make_unique<TransferEngine>(*m_dm, *m_archiv, &m_observer);
            if (m_updatesEnabled)
                engine->enableUpdates(m_updateOptions);
            QMutexLocker lock(&m_engineMutex);
            m_engine = std::move(engine);
        }
        return true;
    } catch (const std::exception &e) {
        m_ui.error(QString::fromUtf8(e.what()));
        return false;
    }
}

void TransferWorker::loadSettings(const TransferPaths &paths)
{
    bool ok = false;
    if (prepare(paths)) {
        try {
            m_engine->loadSettings();
            // On an exception the flag stays false, so the next operation reads the settings
            // again.
            m_settingsLoaded = true;
            ok = true;
        } catch (const std::exception &e) {
            m_ui.error(QString::fromUtf8(e.what()));
        }
    }
    Q_EMIT settingsLoaded(ok);
}

void TransferWorker::testConnection(const TransferPaths &paths)
{
    bool passed = false;
    if (prepare(paths)) {
        try {
            // Settings that could not be read leave nothing to test with.
            if (!m_settingsLoaded) {
                m_engine->loadSettings();
                m_settingsLoaded = true;
            }
            passed = m_engine->testConnection();
        } catch (const std::exception &e) {
            m_ui.error(QString::fromUtf8(e.what()));
        }
        // updatesApplied is emitted, before testFinished, only when the test replaced the master
        // or the client must end.
        if (m_engine) {
            const bool masterReplaced = m_engine->takeMasterReplaced();
            if (masterReplaced || m_engine->clientMustEnd())
                Q_EMIT updatesApplied(masterReplaced, m_engine->clientMustEnd());
        }
    }
    Q_EMIT testFinished(passed);
}

void TransferWorker::run(const TransferPaths &paths)
{
    // Error is the default, so a failed prepare or an exception still reports a result.
    auto result = TransferEngine::RunResult::Error;
    if (prepare(paths)) {
        try {
            if (!m_settingsLoaded) {
                m_engine->loadSettings();
                m_settingsLoaded = true;
            }
            result = m_engine->run();
        } catch (const std::exception &e) {
            m_ui.error(QString::fromUtf8(e.what()));
        }
    }
    Q_EMIT runFinished(int(result));
}

void TransferWorker::downloadMasks(const TransferPaths &paths, const QList<int> &ids)
{
    // Every id counts as failed until the download returns, so a failure in prepare or in loading
    // the settings reports all of them.
    QList<int> failed = ids;
    if (prepare(paths)) {
        try {
            if (!m_settingsLoaded) {
                m_engine->loadSettings();
                m_settingsLoaded = true;
            }
            // With the settings as they are now (the settings window may have changed them).
            {
                // A new downloader is built for each call from the current settings; it replaces
                // the old one under the lock, so requestStop aborts the current one.
                auto masks = std::make_unique<MaskDownloader>(*m_dm, m_engine->settings(), &m_observer);
                QMutexLocker lock(&m_engineMutex);
                m_masks = std::move(masks);
            }
            failed = m_masks->DownloadMasks(ids);
        } catch (const std::exception &e) {
            m_ui.error(QString::fromUtf8(e.what()));
        }
    }
    Q_EMIT masksDownloaded(failed);
}
