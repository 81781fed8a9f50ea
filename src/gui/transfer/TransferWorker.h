#pragma once

#include "TransferEngine.h"

#include <QMutex>
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class Interaction;
class MaskDownloader;
class TArchiv;
class TDM;

// What the transfer window shows of a test or run: the texts of its labels and
// its two bars in bytes (64 bits: a run of 300 pictures of 8 MB exceeds 2 GB).
struct TransferView {
    QString operation; // lbOperace
    QString object;    // lbSoubor
    QString speed;     // lbSpeed
    QString progress;  // lbProgress over PB
    QString progressAll; // lbProgressAll over PBAll
    qint64 fileMaximum = 0, fileValue = 0;
    qint64 totalMaximum = 0, totalValue = 0;
};

// The engine's observer in the worker thread. It keeps the view up to date and
// asks the window to show it, at most once until the window has taken it: a
// fast transfer reports far more often than a window can repaint, and every
// report on the window's event queue would stall it.
class TransferViewObserver : public TransferObserver
{
public:
    // wake is called in the worker thread when the view changed and the window
    // has not yet been asked; runActive when the run starts or ends.
    TransferViewObserver(std::function<void()> wake, std::function<void(bool)> runActive);

    // The current view; from now on a change wakes the window again. Any thread.
    TransferView take();

    void operation(const QString &text) override;
    void object(const QString &text) override;
    void fileProgress(qint64 done, qint64 maximum) override;
    void totalProgress(qint64 done, qint64 maximum) override;
    void transferProgress(qint64 done, qint64 maximum, qint64 totalDone, qint64 totalMaximum,
                          double kilobytesPerSecond) override;
    void transferEnded() override;
    void runActive(bool active) override;

private:
    void change(const std::function<void(TransferView &)> &edit);

    std::function<void()> m_wake;
    std::function<void(bool)> m_runActive;
    QMutex m_mutex;
    TransferView m_view;
    bool m_woken = false;
};

// The folders the window thread's data module derived at start; the worker
// takes them over instead of deriving (and writing) them a second time.
struct TransferPaths {
    QString archive, transfer, media;
};

// The connection test and the run in a thread of their own, so that the window
// never waits for the network. The worker has its own connections to both
// databases (a connection belongs to the thread that opened it), opened on first
// use, and its own archive and engine, which live until the worker ends, so the
// FTP login and the last speed survive between operations as the window expects.
//
// The slots run in the worker thread, one after the other; each reports its end
// by a signal. The messages of the engine go through the given interaction.
class TransferWorker : public QObject
{
    Q_OBJECT
public:
    TransferWorker(const QString &homeFolder, Interaction &ui, std::function<void()> wake);
    ~TransferWorker() override;

    TransferViewObserver &observer() { return m_observer; }

    // Any thread: ends the run before the next order and abandons the file in
    // flight (the order resumes with the next run).
    void requestStop();

    // Before the first operation: the connection test offers the updates of the
    // catalogue and of the client (the client window turns this on; tests may not).
    void setUpdatesEnabled(bool on, const Updates::Options &options = {})
    {
        m_updateOptions = options;
        m_updatesEnabled = on;
    }

    void loadSettings(const TransferPaths &paths);
    void testConnection(const TransferPaths &paths);
    void run(const TransferPaths &paths);
    // The mask download batch (MaskDownloader::DownloadMasks) with this worker's
    // settings and view.
    void downloadMasks(const TransferPaths &paths, const QList<int> &ids);

Q_SIGNALS:
    void settingsLoaded(bool ok);
    // Before testFinished: what the update check of that test did.
    void updatesApplied(bool masterReplaced, bool clientMustEnd);
    void testFinished(bool passed);
    void runActive(bool active);
    void runFinished(int result); // TransferEngine::RunResult
    void masksDownloaded(const QList<int> &failed);

private:
    // Opens the databases on first use and takes over the folders; false (the
    // reason shown) when that failed.
    bool prepare(const TransferPaths &paths);

    QString m_home;
    Interaction &m_ui;
    TransferViewObserver m_observer;
    std::unique_ptr<TDM> m_dm;
    std::unique_ptr<TArchiv> m_archiv;
    std::unique_ptr<TransferEngine> m_engine;
    std::unique_ptr<MaskDownloader> m_masks;
    QMutex m_engineMutex; // m_engine and m_masks for requestStop from the window thread
    bool m_settingsLoaded = false;
    std::atomic<bool> m_updatesEnabled{false};
    Updates::Options m_updateOptions; // set before the first operation
};
