#pragma once

#include "Updates.h"

#include <QDialog>
#include <QThread>

#include <functional>
#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;
class RunLock;
class TDM;
class ThreadInteraction;
class TransferWorker;
struct TransferPaths;

// "Přenos zakázek": the connection test and the run that sends every confirmed
// order to the laboratory. Created once at program start and kept, so its state
// survives between openings; the main window shows it modally.
//
// The test and the run work in a thread of their own (TransferWorker) and the
// window only shows what they report, so it never freezes; their messages and
// questions come back to this thread as boxes. While either works it holds the
// run lock of the home folder.
class TPrenosF : public QDialog
{
    Q_OBJECT
public:
    explicit TPrenosF(TDM &dm, QWidget *parent = nullptr);
    ~TPrenosF() override;

    // The connection settings window, opened modally over this one by btSetup;
    // until it is given btSetup stays disabled.
    void setSetupDialog(std::function<void(QWidget *parent)> open);
    // The mask download window, opened modally over this one by btMasky once a
    // test has passed; until it is given btMasky stays disabled.
    void setMaskDownloadDialog(std::function<void(QWidget *parent)> open);
    // The connection test offers the catalogue and client updates (the client
    // turns this on at start).
    // The options name the program folder and the client's file (default: the
    // running program's).
    void setUpdatesEnabled(bool on, const Updates::Options &options = {});

    // Handlers of the buttons, also for the tests.
    void btTestClick();
    void btStartClick();
    void btStopClick();
    void btSetupClick();
    void btMaskyClick();

    // The mask download batch (MaskDownloader::DownloadMasks) in the worker, its
    // progress shown here; this window comes to the front meanwhile. Returns
    // when the batch has ended, with the IDs that failed (all of them when the
    // batch could not start).
    QList<int> DownloadMasks(const QList<int> &ids);
    // Reads the connection settings (again) in the worker; a failure is shown.
    void loadSettings();

    // A test or run is at work (from the click until its end has been reported).
    bool isWorking() const { return m_work != Work::None; }
    // A passed test has allowed the mask download (btMasky); it stays so until
    // the program ends.
    bool maskDownloadAllowed() const { return m_maskyAllowed; }

    // Shows a size in bytes on a bar whose range is int: large values are scaled
    // down; a value outside the range is ignored.
    static void setBar(QProgressBar *bar, qint64 maximum, qint64 value);

    void reject() override;

Q_SIGNALS:
    void settingsLoaded(bool ok);
    void testFinished(bool passed);
    // The test installed a new catalogue; the window's data module already
    // reads it.
    void masterReplaced();
    // The user accepted the client update and the updater waits for the client
    // to end; the window has closed itself.
    void clientMustEnd();
    void runFinished(int result); // TransferEngine::RunResult

protected:
    void showEvent(QShowEvent *event) override;

private:
    enum class Work { None, Test, Run, Masks };

    void buildWindow();
    TransferPaths paths() const;
    // Refused with the busy text (shown as an error) when another holder has it.
    bool takeRunLock();
    void startWork(Work work);
    void workEnded();
    void showView();
    void setRunActive(bool active);
    void setButtons(bool test, bool start, bool stop, bool setup, bool close);

    TDM &m_dm;
    std::unique_ptr<ThreadInteraction> m_ui;
    std::unique_ptr<RunLock> m_runLock;
    QThread m_thread;
    TransferWorker *m_worker = nullptr; // lives in m_thread
    std::function<void(QWidget *)> m_openSetup;
    std::function<void(QWidget *)> m_openMasks;
    Work m_work = Work::None;
    // A passed test enables btMasky for the rest of the program.
    bool m_maskyAllowed = false;
    bool m_clientMustEnd = false;

    QPushButton *btTest = nullptr;
    QPushButton *btStart = nullptr;
    QPushButton *btStop = nullptr;
    QPushButton *btMasky = nullptr;
    QPushButton *btSetup = nullptr;
    QPushButton *btClose = nullptr;
    QLabel *lbOperace = nullptr;
    QLabel *lbSoubor = nullptr;
    QLabel *lbSpeed = nullptr;
    QLabel *lbProgress = nullptr;
    QLabel *lbProgressAll = nullptr;
    QProgressBar *PB = nullptr;
    QProgressBar *PBAll = nullptr;
};
