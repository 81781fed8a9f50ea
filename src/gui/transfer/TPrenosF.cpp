/*
 * Builds the transfer window and drives a TransferWorker that lives in its own QThread. A click
 * takes the home folder's run lock, sets m_work and queues testConnection, run or downloadMasks
 * onto the worker's thread. The worker's signals (runActive, testFinished, updatesApplied,
 * runFinished) come back to this thread, where they release the lock, refresh the view and set the
 * buttons. Progress is pulled rather than pushed: the worker's callback only queues showView,
 * which takes a TransferView snapshot from the worker's observer and copies it into the labels and
 * bars. m_work and the buttons' enabled states together gate the handlers that start work or close
 * the window; DownloadMasks is the one call that waits, in a local event loop, for its result.
 */
#include "TPrenosF.h"

#include "DM.h"
#include "Interaction.h"
#include "PixlaneError.h"
#include "RunLock.h"
#include "ThreadInteraction.h"
#include "TransferWorker.h"

#include <QEventLoop>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMetaObject>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <limits>

namespace {

QLabel *valueLabel(const char *name, QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    // Plain text, so an operation or file name containing markup is shown literally.
    l->setTextFormat(Qt::PlainText);
    l->setMinimumWidth(260);
    return l;
}

QPushButton *button(const char *name, const QString &caption, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    // Without auto-default, Enter in the dialog does not press whichever button happens to have
    // focus.
    b->setAutoDefault(false);
    return b;
}

} // namespace

TPrenosF::TPrenosF(TDM &dm, QWidget *parent)
    : QDialog(parent), m_dm(dm), m_ui(std::make_unique<ThreadInteraction>(dm.ui(), this)),
      m_runLock(std::make_unique<RunLock>(dm.homeFolder()))
{
    setObjectName(QStringLiteral("PrenosF"));
    setWindowTitle(tr("Přenos zakázek"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    buildWindow();

    m_thread.setObjectName(QStringLiteral("PixlaneTransfer"));
    // The callback runs on the worker's thread, so it only queues showView into this object's
    // thread; widgets are touched nowhere else.
    m_worker = new TransferWorker(dm.homeFolder(), *m_ui, [this] {
        QMetaObject::invokeMethod(this, [this] { showView(); }, Qt::QueuedConnection);
    });
    // From here on, calls queued to the worker run in m_thread's event loop.
    m_worker->moveToThread(&m_thread);
    // The worker's databases close in its own thread, as they were opened there.
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    connect(m_worker, &TransferWorker::runActive, this, &TPrenosF::setRunActive);
    connect(m_worker, &TransferWorker::settingsLoaded, this, &TPrenosF::settingsLoaded);
    connect(m_worker, &TransferWorker::testFinished, this, [this](bool passed) {
        workEnded();
        if (passed)
            m_maskyAllowed = true;
        // test passed: Start (and Masky); failed: Start disabled
        setButtons(true, passed, false, true, true);
        Q_EMIT testFinished(passed);
        // Set by updatesApplied and never cleared. done() is called directly, which skips reject
        // and its Zavřít guard.
        if (m_clientMustEnd) {
            QDialog::done(QDialog::Accepted);
            Q_EMIT clientMustEnd();
        }
    });
    connect(m_worker, &TransferWorker::updatesApplied, this, [this](bool masterReplaced, bool mustEnd) {
        if (masterReplaced) {
            // Master.mdb was swapped under the worker's connection; this one still
            // reads the file that was moved aside.
            try {
                m_dm.ReopenMaster();
            } catch (const std::exception &e) {
                m_dm.ui().error(QString::fromUtf8(e.what()));
            }
            Q_EMIT this->masterReplaced();
        }
        // Accumulates: once any update asked the client to end, every later result keeps it set.
        m_clientMustEnd = m_clientMustEnd || mustEnd;
    });
    connect(m_worker, &TransferWorker::runFinished, this, [this](int result) {
        // workEnded runs first because setButtons can enable Masky only once m_work is back to
        // None.
        workEnded();
        // As after Stop, also when the login failed before the run became active
        // (Start was usable then).
        setButtons(true, true, false, true, true);
        Q_EMIT runFinished(result);
    });
    m_thread.start();

    // window created: Test, Nastavení, Zavřít
    setButtons(true, false, false, true, true);
}

TPrenosF::~TPrenosF()
{
    // No more boxes from the worker (a question answers no), the file in flight
    // is abandoned, and the worker ends with the operation it is in.
    m_ui->cancel();
    // Called directly rather than queued, since a queued call would wait behind the very operation
    // it should stop.
    m_worker->requestStop();
    m_thread.quit();
    // Blocks until the thread's loop has ended; the finished connection then deletes the worker in
    // that thread.
    m_thread.wait();
}

void TPrenosF::buildWindow()
{
    btTest = button("btTest", tr("&Test"), this);
    btStart = button("btStart", tr("&Start"), this);
    btStop = button("btStop", tr("S&top"), this);
    btMasky = button("btMasky", tr("&Masky"), this);
    btSetup = button("btSetup", tr("&Nastavení"), this);
    btClose = button("btClose", tr("&Zavřít"), this);

    lbOperace = valueLabel("lbOperace", this);
    lbSoubor = valueLabel("lbSoubor", this);
    lbSpeed = valueLabel("lbSpeed", this);

    auto *grid = new QGridLayout;
    const std::pair<QString, QLabel *> rows[] = {
        {tr("Operace :"), lbOperace},
        {tr("Soubor :"), lbSoubor},
        {tr("Přenosová rychlost :"), lbSpeed},
    };
    int row = 0;
    for (const auto &[caption, value] : rows) {
        auto *l = new QLabel(caption, this);
        l->setBuddy(value);
        grid->addWidget(l, row, 0);
        grid->addWidget(value, row, 1);
        ++row;
    }
    grid->setColumnStretch(1, 1);

    // Each label lies centred over its bar, as the bar's own text.
    auto barWithLabel = [this](const char *barName, const char *labelName, QProgressBar *&bar, QLabel *&label) {
        bar = new QProgressBar(this);
        bar->setObjectName(QLatin1String(barName));
        bar->setRange(0, 100);
        bar->setValue(0);
        bar->setTextVisible(false);
        label = new QLabel(this);
        label->setObjectName(QLatin1String(labelName));
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignCenter);
        // Mouse events pass through the label to the bar beneath it.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto *cell = new QGridLayout;
        cell->addWidget(bar, 0, 0);
        cell->addWidget(label, 0, 0);
        return cell;
    };

    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {btTest, btStart, btStop, btMasky, btSetup})
        buttons->addWidget(b);
    // The stretch keeps Zavřít apart, at the right edge.
    buttons->addStretch(1);
    buttons->addWidget(btClose);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(barWithLabel("PB", "lbProgress", PB, lbProgress));
    layout->addLayout(barWithLabel("PBAll", "lbProgressAll", PBAll, lbProgressAll));
    layout->addLayout(buttons);

    connect(btTest, &QPushButton::clicked, this, &TPrenosF::btTestClick);
    connect(btStart, &QPushButton::clicked, this, &TPrenosF::btStartClick);
    connect(btStop, &QPushButton::clicked, this, &TPrenosF::btStopClick);
    connect(btSetup, &QPushButton::clicked, this, &TPrenosF::btSetupClick);
    connect(btMasky, &QPushButton::clicked, this, &TPrenosF::btMaskyClick);
    // Zavřít goes through reject, so it is guarded exactly like Esc and the title-bar close.
    connect(btClose, &QPushButton::clicked, this, &TPrenosF::reject);
}

void TPrenosF::setUpdatesEnabled(bool on, const Updates::Options &options)
{
    m_worker->setUpdatesEnabled(on, options);
}

void TPrenosF::setSetupDialog(std::function<void(QWidget *)> open)
{
    m_openSetup = std::move(open);
    // Enabled only when a callback exists and nothing is at work; setButtons applies the same
    // callback check later.
    btSetup->setEnabled(m_openSetup && m_work == Work::None);
}

void TPrenosF::setButtons(bool test, bool start, bool stop, bool setup, bool close)
{
    btTest->setEnabled(test);
    btStart->setEnabled(start);
    btStop->setEnabled(stop);
    // Once a test has passed, but not while a test or run uses the connection.
    btMasky->setEnabled(m_maskyAllowed && bool(m_openMasks) && m_work == Work::None);
    btSetup->setEnabled(setup && bool(m_openSetup));
    btClose->setEnabled(close);
}

TransferPaths TPrenosF::paths() const
{
    // Read afresh for each start and handed to the worker by value, so the queued call never reads
    // m_dm.
    return {m_dm.ArchivePath, m_dm.TransferPath, m_dm.MediaPath};
}

void TPrenosF::setBar(QProgressBar *bar, qint64 maximum, qint64 value)
{
    // An unknown or zero size empties the bar but leaves its range as it was.
    if (maximum <= 0) {
        bar->setValue(0);
        return;
    }
    int shift = 0;
    // Shifts until the maximum fits in an int. Example: 5,000,000,000 needs shift 2 (2,500,000,000
    // is still over 2,147,483,647), giving a range of 0 to 1,250,000,000; the value is shifted
    // equally, so the proportion is kept.
    while ((maximum >> shift) > std::numeric_limits<int>::max())
        ++shift;
    bar->setRange(0, int(maximum >> shift));
    // A negative or too large value leaves the bar at its previous position.
    if (value >= 0 && value <= maximum)
        bar->setValue(int(value >> shift));
}

void TPrenosF::showView()
{
    // Takes whatever the observer holds at this moment; several queued calls may show the same or
    // the latest state.
    const TransferView v = m_worker->observer().take();
    lbOperace->setText(v.operation);
    lbSoubor->setText(v.object);
    // Keeps its last value until a transfer reports a new one.
    if (!v.speed.isEmpty())
        lbSpeed->setText(v.speed);
    lbProgress->setText(v.progress);
    lbProgressAll->setText(v.progressAll);
    setBar(PB, v.fileMaximum, v.fileValue);
    setBar(PBAll, v.totalMaximum, v.totalValue);
}

bool TPrenosF::takeRunLock()
{
    try {
        m_runLock->acquire();
        return true;
    } catch (const PixlaneError &e) {
        m_dm.ui().error(e.message());
        return false;
    }
}

void TPrenosF::startWork(Work work)
{
    // Set before setButtons so that Masky, which is tied to m_work, also goes off.
    m_work = work;
    // Nothing else may start or close the window until the worker reports the end.
    setButtons(false, false, false, false, false);
    const TransferPaths p = paths();
    TransferWorker *worker = m_worker;
    if (work == Work::Test)
        QMetaObject::invokeMethod(worker, [worker, p] { worker->testConnection(p); }, Qt::QueuedConnection);
    else
        QMetaObject::invokeMethod(worker, [worker, p] { worker->run(p); }, Qt::QueuedConnection);
}

void TPrenosF::workEnded()
{
    m_work = Work::None;
    m_runLock->release();
    showView();
}

void TPrenosF::btTestClick()
{
    // The enabled check makes calls from code obey the same state as real clicks.
    if (m_work != Work::None || !btTest->isEnabled())
        return;
    if (!takeRunLock())
        return;
    startWork(Work::Test);
}

void TPrenosF::btStartClick()
{
    if (m_work != Work::None || !btStart->isEnabled())
        return;
    if (!takeRunLock())
        return;
    startWork(Work::Run);
}

void TPrenosF::btStopClick()
{
    // Ignored during a test or mask download; only a run can be stopped.
    if (m_work == Work::Run)
        m_worker->requestStop();
}

void TPrenosF::setRunActive(bool active)
{
    // A run that has become active can only be stopped; everything else waits for
    // runActive(false).
    if (active)
        setButtons(false, false, true, false, false);
    else
        // After Stop, also the end of every run. The handlers still wait for the
        // worker's end (its closing message) before they start anything.
        setButtons(true, true, false, true, true);
}

void TPrenosF::btSetupClick()
{
    if (!m_openSetup || m_work != Work::None)
        return;
    m_openSetup(this);
    // Whatever the user chose there.
    loadSettings();
}

void TPrenosF::setMaskDownloadDialog(std::function<void(QWidget *)> open)
{
    m_openMasks = std::move(open);
    btMasky->setEnabled(m_maskyAllowed && bool(m_openMasks) && m_work == Work::None);
}

void TPrenosF::btMaskyClick()
{
    if (!m_openMasks || !btMasky->isEnabled() || m_work != Work::None)
        return;
    m_openMasks(this);
}

QList<int> TPrenosF::DownloadMasks(const QList<int> &ids)
{
    if (m_work != Work::None || !takeRunLock())
        return ids;
    // Saved so the window returns to its previous state afterwards, e.g. Start stays enabled after
    // a passed test.
    const bool enabled[] = {btTest->isEnabled(), btStart->isEnabled(), btStop->isEnabled(), btSetup->isEnabled(),
                            btClose->isEnabled()};
    m_work = Work::Masks;
    setButtons(false, false, false, false, false);
    raise();
    activateWindow();

    QList<int> failed = ids;
    // The local loop keeps this thread handling events, so showView and the worker's boxes still
    // appear while the caller waits.
    QEventLoop loop;
    const QMetaObject::Connection done =
        connect(m_worker, &TransferWorker::masksDownloaded, &loop, [&failed, &loop](const QList<int> &f) {
            failed = f;
            loop.quit();
        });
    const TransferPaths p = paths();
    TransferWorker *worker = m_worker;
    QMetaObject::invokeMethod(worker, [worker, p, ids] { worker->downloadMasks(p, ids); }, Qt::QueuedConnection);
    loop.exec();
    disconnect(done);

    workEnded();
    // Restores the saved states; Masky is recomputed by setButtons now that m_work is None.
    setButtons(enabled[0], enabled[1], enabled[2], enabled[3], enabled[4]);
    return failed;
}

void TPrenosF::loadSettings()
{
    const TransferPaths p = paths();
    TransferWorker *worker = m_worker;
    // Runs on the worker's thread; its outcome arrives as settingsLoaded.
    QMetaObject::invokeMethod(worker, [worker, p] { worker->loadSettings(p); }, Qt::QueuedConnection);
}

void TPrenosF::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Each opening re-reads the settings, also after the setup window changed them.
    loadSettings();
}

void TPrenosF::reject()
{
    // The window agrees to close only while Zavřít is enabled: never during a run.
    if (!btClose->isEnabled() || m_work != Work::None)
        return;
    // window closed: the next opening needs a passed test before a run
    setButtons(true, false, false, true, true);
    QDialog::reject();
}
