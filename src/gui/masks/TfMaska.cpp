/*
 * A dialog in which the user fills each window of a mask with a picture and composes them. On its
 * first show, FormShow reads the mask definition, gives the combo box one entry per window and
 * m_windowFiles one empty slot per window, then loads the composer. runLong runs each piece of
 * picture work on its own QThread while a local event loop keeps the window painting.
 * MaskWindowProgress queues the work's progress back onto the window's status label and bars.
 * m_busy, set by runLong, blocks the commands, closing and done until the work ends. Composing
 * either adds results to the order editor through addToOrder, or opens a result editor that
 * outlives the dialog.
 */
#include "TfMaska.h"

#include "ClientTemp.h"
#include "DM.h"
#include "Interaction.h"
#include "MaskView.h"
#include "PictureFileDialog.h"
#include "PixlaneError.h"
#include "TFZakazka.h"
#include "TUpravaF.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <exception>

// The composition's progress reaches the window as queued calls: the work runs on
// another thread and the window's widgets belong to the window thread.
class MaskWindowProgress : public MaskProgress
{
public:
    // The window is not owned here; the progress object lives on runLong's stack, which outlasts
    // the thread that calls it.
    explicit MaskWindowProgress(TfMaska *window) : m_window(window) {}

    void status(const QString &text) override
    {
        // The text is captured by value, so the queued call keeps no reference into the worker's
        // data.
        post([w = m_window, text] { w->m_lbStatus->setText(text); });
    }
    void picture(int percent) override
    {
        // Out-of-range values are clamped: 130 shows as 100 and -5 as 0.
        post([w = m_window, percent] { w->m_pb->setValue(qBound(0, percent, 100)); });
    }
    void seriesShow(int maximum) override
    {
        // The range and value are reset before showing, so the bar never starts partly filled from
        // an earlier series.
        post([w = m_window, maximum] {
            w->m_pbAll->setRange(0, maximum);
            w->m_pbAll->setValue(0);
            w->m_pbAll->show();
        });
    }
    void seriesValue(int value) override
    {
        post([w = m_window, value] { w->m_pbAll->setValue(value); });
    }
    void seriesHide() override
    {
        post([w = m_window] {
            w->m_pbAll->hide();
            w->m_pbAll->setValue(0);
        });
    }

private:
    // QueuedConnection makes the functor run in the window's event loop, whichever thread posts
    // it; runLong flushes these calls with sendPostedEvents after the work ends.
    template <typename F> void post(F &&f) { QMetaObject::invokeMethod(m_window, std::forward<F>(f), Qt::QueuedConnection); }

    TfMaska *m_window;
};

namespace {

// The default PictureChooser. A cancelled dialog gives an empty list, which acVyberSnimekExecute
// treats as nothing chosen.
QStringList choosePicturesWithDialog(QWidget *parent, bool several)
{
    PictureFileDialog dialog(parent, QString(), PictureFileDialog::openFilter());
    // Several files only for a multi window; otherwise one existing file.
    dialog.setFileMode(several ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::ReadOnly, false);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

} // namespace

// m_choosePictures starts as the file-dialog chooser; setPictureChooser can replace it.
TfMaska::TfMaska(TDM &dm, QWidget *parent)
    : QDialog(parent), m_dm(dm), m_choosePictures(choosePicturesWithDialog)
{
    setObjectName(QStringLiteral("fMaska"));
    setWindowTitle(tr("Sestavení snímku z masky"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);

    m_acVyberSnimek = new QAction(tr("Vybrat snímek"), this);
    m_acVyberSnimek->setObjectName(QStringLiteral("acVyberSnimek"));
    m_acVyberSnimek->setToolTip(tr("Vybrat snímek do okna"));
    m_acVyberSnimek->setStatusTip(m_acVyberSnimek->toolTip());
    m_acUpravSnimek = new QAction(tr("Upravit snímek"), this);
    m_acUpravSnimek->setObjectName(QStringLiteral("acUpravSnimek"));
    m_acBuildMask = new QAction(tr("Sestavit masku"), this);
    m_acBuildMask->setObjectName(QStringLiteral("acBuildMask"));
    m_acBuildMask->setShortcut(QKeySequence(Qt::Key_F9));

    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName(QStringLiteral("ToolBar1"));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_lbOkna = new QLabel(tr("O&kna :"), m_toolBar);
    m_lbOkna->setObjectName(QStringLiteral("lbOkna"));
    m_cbOkna = new QComboBox(m_toolBar);
    m_cbOkna->setObjectName(QStringLiteral("cbOkna"));
    m_cbOkna->setMinimumContentsLength(6);
    // The buddy lets the label's mnemonic move focus to the combo box.
    m_lbOkna->setBuddy(m_cbOkna);
    m_toolBar->addWidget(m_lbOkna);
    m_toolBar->addWidget(m_cbOkna);
    m_toolBar->addSeparator();
    m_toolBar->addAction(m_acVyberSnimek);
    m_toolBar->addAction(m_acUpravSnimek);
    m_toolBar->addAction(m_acBuildMask);

    m_view = new MaskView(this);
    m_view->setObjectName(QStringLiteral("Image"));
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);

    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("PopupMenu1"));
    m_popup->addAction(m_acVyberSnimek);
    m_popup->addAction(m_acUpravSnimek);
    m_popup->setDefaultAction(m_acVyberSnimek);

    m_lbStatus = new QLabel(this);
    m_lbStatus->setObjectName(QStringLiteral("lbStatus"));
    m_pb = new QProgressBar(this);
    m_pb->setObjectName(QStringLiteral("PB"));
    m_pb->setRange(0, 100);
    m_pb->setValue(0);
    m_pb->setTextVisible(false);
    m_pbAll = new QProgressBar(this);
    m_pbAll->setObjectName(QStringLiteral("PBAll"));
    m_pbAll->setTextVisible(false);
    // Hidden until a series starts; MaskWindowProgress::seriesShow shows it.
    m_pbAll->hide();

    auto *statusRow = new QHBoxLayout;
    statusRow->addWidget(m_lbStatus, 1);
    statusRow->addWidget(m_pb, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 4);
    layout->setSpacing(2);
    layout->addWidget(m_toolBar);
    layout->addWidget(m_view, 1);
    layout->addLayout(statusRow);
    layout->addWidget(m_pbAll);

    // A change of window marks its rectangle in the view and re-enables the actions to match.
    connect(m_cbOkna, &QComboBox::currentIndexChanged, this, [this](int index) { cbOknaChange(index); });
    // guarded turns a PixlaneError or std::exception from a command into an error message rather
    // than letting it leave the slot.
    connect(m_acVyberSnimek, &QAction::triggered, this, [this] { guarded([this] { acVyberSnimekExecute(); }); });
    connect(m_acUpravSnimek, &QAction::triggered, this, [this] { guarded([this] { acUpravSnimekExecute(); }); });
    connect(m_acBuildMask, &QAction::triggered, this, [this] { guarded([this] { acBuildMaskExecute(); }); });
    // Only the combo box's index is set here; its currentIndexChanged signal then runs
    // cbOknaChange.
    connect(m_view, &MaskView::clicked, this, [this](QPoint p) { chooseWindowAt(p); });
    connect(m_view, &MaskView::doubleClicked, this, [this] {
        // A double-click goes through the action, so it obeys the same idle and window checks as
        // the toolbar.
        if (m_acVyberSnimek->isEnabled())
            m_acVyberSnimek->trigger();
    });
    connect(m_view, &QWidget::customContextMenuRequested, this,
            [this](QPoint p) { m_popup->popup(m_view->mapToGlobal(p)); });

    // m_loaded is still false, so every action starts disabled.
    updateActions();
    resize(640, 520);
    // Centres the window in the available area of its screen.
    if (const QScreen *s = screen())
        move(s->availableGeometry().center() - rect().center());
}

TfMaska::~TfMaska() = default;

void TfMaska::setOrderEditor(TFZakazka *editor)
{
    m_editor = editor;
}

int TfMaska::currentWindow() const
{
    const int index = m_cbOkna->currentIndex();
    // Gives -1 when the combo box has no selection or the index is beyond the loaded definition's
    // windows, e.g. before loading, when the definition has none.
    return index >= 0 && index < m_composer.definition().windows.size() ? index : -1;
}

QList<TUpravaF *> TfMaska::resultEditors() const
{
    QList<TUpravaF *> editors;
    // A QPointer becomes null when its editor is destroyed; such entries are skipped.
    for (const QPointer<TUpravaF> &e : m_resultEditors)
        if (e)
            editors << e.data();
    return editors;
}

// Exceptions of any other type pass through unchanged.
void TfMaska::guarded(const std::function<void()> &handler)
{
    try {
        handler();
    } catch (const PixlaneError &e) {
        m_dm.ui().error(e.message());
    } catch (const std::exception &e) {
        m_dm.ui().error(QString::fromUtf8(e.what()));
    }
}

// ---------------------------------------------------------------------------------------------
// Opening and closing

void TfMaska::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Loading happens only on the first show; hiding and showing again keeps the composition.
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    // The window is on the screen before the background is read.
    QTimer::singleShot(0, this, [this] { FormShow(); });
}

void TfMaska::FormShow()
{
    try {
        const MaskDefinition definition = readMaskDefinition(m_dm, m_maskId);
        {
            // With signals blocked, clear and addItem cannot run cbOknaChange against the
            // composer's old definition before the new one is loaded.
            const QSignalBlocker quiet(m_cbOkna);
            m_cbOkna->clear();
            m_windowFiles.clear();
            for (const MaskWindow &w : definition.windows) {
                // Window poradi 3 with multi set is listed as "3. X"; without multi as "3.".
                m_cbOkna->addItem(QString::number(w.poradi) + QLatin1Char('.') +
                                  (w.multi ? QStringLiteral(" X") : QString()));
                // m_windowFiles keeps the same index as the combo box entries.
                m_windowFiles << QString();
            }
        }
        // Problems are only reported; loading continues with whatever was read.
        if (!definition.problems.isEmpty())
            m_dm.ui().warning(definition.problems.join(QLatin1Char('\n')));
        // The definition is captured by value for the worker thread; a PixlaneError from load is
        // rethrown by runLong and handled like a read failure.
        runLong([this, definition](MaskProgress &progress) { m_composer.load(definition, &progress); });
    } catch (const PixlaneError &e) {
        m_dm.ui().error(e.message());
        // Without its definition or background there is nothing to compose.
        Q_EMIT ready();
        // The reject is deferred to a later event-loop pass instead of ending the dialog inside
        // this call.
        QTimer::singleShot(0, this, [this] { reject(); });
        return;
    }
    m_loaded = true;
    showComposition();
    if (m_cbOkna->count() > 0) {
        // While signals were blocked, the first addItem already made index 0 current, so
        // setCurrentIndex(0) emits nothing; cbOknaChange is therefore called directly.
        m_cbOkna->setCurrentIndex(0);
        cbOknaChange(0);
    }
    updateActions();
    Q_EMIT ready();
}

void TfMaska::closeEvent(QCloseEvent *event)
{
    // Picture work in progress belongs to this window; it ends first.
    if (m_busy) {
        // An ignored close event leaves the window open.
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TfMaska::keyPressEvent(QKeyEvent *event)
{
    // There is no Cancel here: Escape would throw the whole composition away.
    if (event->key() == Qt::Key_Escape) {
        // Accepting Escape keeps QDialog from treating it as reject.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfMaska::done(int result)
{
    // accept and reject both end here, so neither can end the dialog while work is running.
    if (m_busy)
        return;
    // The result editors are children of this window only so that its modality lets them
    // be used; they are the user's unsaved pictures and stay when it goes.
    for (const QPointer<TUpravaF> &e : std::as_const(m_resultEditors)) {
        if (!e)
            continue;
        // The geometry is saved first because reparenting can move the widget and always hides it;
        // show brings it back.
        const QRect where = e->geometry();
        // With no parent the editor becomes a top-level window and is not destroyed with this
        // dialog.
        e->setParent(nullptr, e->windowFlags());
        e->setGeometry(where);
        e->show();
    }
    m_resultEditors.clear();
    QDialog::done(result);
}

// ---------------------------------------------------------------------------------------------
// Picture work

void TfMaska::setBusy(bool busy)
{
    m_busy = busy;
    // The combo box is disabled so the chosen window cannot change under running work.
    m_cbOkna->setEnabled(!busy);
    m_view->setCursor(busy ? Qt::BusyCursor : Qt::ArrowCursor);
    updateActions();
}

void TfMaska::runLong(const std::function<void(MaskProgress &)> &work)
{
    setBusy(true);
    // Lives on this frame until the thread is joined and its queued calls are flushed.
    MaskWindowProgress progress(this);
    std::exception_ptr failure;
    // The lambda refers to work, progress and failure on this frame; wait below keeps them alive
    // for its whole run.
    QThread *thread = QThread::create([&] {
        try {
            work(progress);
        } catch (...) {
            // The exception is carried to the window thread so that setBusy(false) runs before it
            // propagates.
            failure = std::current_exception();
        }
    });
    QEventLoop loop;
    // The connection is made before start; the isFinished check covers a thread that ends before
    // exec is reached.
    connect(thread, &QThread::finished, &loop, &QEventLoop::quit);
    thread->start();
    // The window keeps painting and answering; its commands are refused while busy.
    if (!thread->isFinished())
        loop.exec();
    // Joins the thread before it is deleted.
    thread->wait();
    delete thread;
    // What the work reported last is shown before anything that follows.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    setBusy(false);
    // Rethrown only after busy is cleared, so a failure never leaves the window locked.
    if (failure)
        std::rethrow_exception(failure);
}

void TfMaska::showComposition()
{
    m_view->setImage(m_composer.composition());
}

void TfMaska::updateActions()
{
    const int index = currentWindow();
    const bool idle = m_loaded && !m_busy;
    // single is true only when the current window exists and is not multi.
    const bool single = index >= 0 && !m_composer.definition().windows.at(index).multi;
    m_acVyberSnimek->setEnabled(idle && index >= 0);
    // With no current window, value(-1) gives an empty string, so editing is disabled.
    m_acUpravSnimek->setEnabled(idle && single && !m_windowFiles.value(index).isEmpty());
    m_acBuildMask->setEnabled(idle);
}

// ---------------------------------------------------------------------------------------------
// Windows and pictures

void TfMaska::cbOknaChange(int index)
{
    // An invalid index clears the mark.
    if (index >= 0 && index < m_composer.definition().windows.size())
        m_view->setMarked(m_composer.definition().windows.at(index).rect);
    else
        m_view->setMarked(QRect());
    updateActions();
}

void TfMaska::chooseWindowAt(QPoint viewPosition)
{
    if (!m_loaded || m_busy)
        return;
    // Converts a view position into a composition pixel, using the composition's size and the size
    // the view displays it at.
    const QPoint pixel =
        toMaskPixels(viewPosition, m_composer.composition().size(), m_view->displayedSize());
    const int index = windowAt(m_composer.definition(), pixel);
    if (index < 0)
        return;
    // The signal only fires if the index changes; clicking the current window does nothing more.
    m_cbOkna->setCurrentIndex(index);
}

void TfMaska::acVyberSnimekExecute()
{
    const int index = currentWindow();
    if (!m_loaded || m_busy || index < 0)
        return;
    const bool multi = m_composer.definition().windows.at(index).multi;
    // With no chooser set, nothing is chosen and the command ends.
    const QStringList files = m_choosePictures ? m_choosePictures(this, multi) : QStringList();
    if (files.isEmpty())
        return;
    if (multi) {
        // The series is drawn only when composing.
        m_seriesFiles = files;
        return;
    }
    // Draws on a worker thread; a PixlaneError here skips the bookkeeping below and reaches
    // guarded.
    PlacePicture(files.first());
    // An unreadable picture leaves the window's file as it was.
    m_windowFiles[index] = files.first();
    updateActions();
}

void TfMaska::PlacePicture(const QString &file)
{
    const int index = currentWindow();
    if (index < 0)
        return;
    // The index is captured now, for the worker thread.
    runLong([this, index, file](MaskProgress &progress) { m_composer.placePicture(index, file, &progress); });
    // Reached only when placing succeeded.
    showComposition();
}

void TfMaska::acUpravSnimekExecute()
{
    const int index = currentWindow();
    if (!m_loaded || m_busy || index < 0)
        return;
    const MaskWindow &window = m_composer.definition().windows.at(index);
    const QString file = m_windowFiles.value(index);
    if (window.multi || file.isEmpty())
        return;
    // Any earlier output is removed first, so a stale file can never be drawn when the editor
    // writes nothing.
    const QString out = ClientTemp::file(QStringLiteral("out.jpg"));
    QFile::remove(out);
    // The destructor deletes the output on every exit path: cancel, a failing PlacePicture, or the
    // normal end after it has been drawn.
    struct RemoveAfterUse {
        QString path;
        ~RemoveAfterUse() { QFile::remove(path); }
    } cleanup{out};
    // The cut keeps the window rectangle's top-left with a size of ww() by wh().
    const QRect cutRatio(window.rect.topLeft(), QSize(window.ww(), window.wh()));
    // A false result means nothing is cut or drawn.
    if (!TUpravaF::editMaskWindow(m_dm.ui(), file, cutRatio, out, this))
        return;
    // The window's file stays the unedited one; only the cut is drawn.
    PlacePicture(out);
}

// ---------------------------------------------------------------------------------------------
// Composing

int TfMaska::addToOrder(const QString &file)
{
    // Called from the composing thread. A blocking queued call into the caller's own thread would
    // deadlock, so this must not be called on the window thread.
    int id = -1;
    QString problem;
    // Exceptions are caught inside the lambda and passed out as text, then rethrown as
    // PixlaneError on the composing thread, where composeSeries sees them.
    QMetaObject::invokeMethod(
        this,
        [&] {
            try {
                // m_editor is a QPointer, so it is null once the order editor has been destroyed.
                if (!m_editor) {
                    problem = tr("Okno zakázky bylo zavřeno.");
                    return;
                }
                id = m_editor->AddPicture(file, 0, false);
                // The archive has already said why it did not take the picture.
                if (id < 0)
                    problem = tr("Složený snímek nebyl přidán do zakázky.");
            } catch (const PixlaneError &e) {
                problem = e.message();
            } catch (const std::exception &e) {
                problem = QString::fromUtf8(e.what());
            }
        },
        Qt::BlockingQueuedConnection);
    if (!problem.isEmpty())
        throw PixlaneError(problem);
    return id;
}

void TfMaska::acBuildMaskExecute()
{
    if (!m_loaded || m_busy)
        return;
    // The series path needs both a chosen series and an order editor; otherwise a single result is
    // written.
    if (!m_seriesFiles.isEmpty() && m_editor) {
        MaskSeriesOutcome outcome;
        // A copy of the list is handed to the worker thread.
        const QStringList files = m_seriesFiles;
        runLong([this, &outcome, files](MaskProgress &progress) {
            outcome = m_composer.composeSeries(
                files, [this](const QString &file) { return addToOrder(file); }, &progress);
        });
        // The series bar is reset directly as well, in case the series ended without hiding it.
        m_pbAll->hide();
        m_pbAll->setValue(0);
        showComposition();
        // An incomplete series leaves the dialog open with its composition.
        if (!outcome.complete) {
            m_dm.ui().error(outcome.error);
            return;
        }
        // accept goes through done, which refuses only while busy.
        accept();
        return;
    }

    QString result;
    // writeSingleResult returns the path of the written result, which is then handed on.
    runLong([this, &result](MaskProgress &progress) { result = m_composer.writeSingleResult(&progress); });
    m_lbStatus->clear();
    m_pb->setValue(0);
    if (m_editor) {
        // Called directly: this code already runs on the window thread.
        if (m_editor->AddPicture(result, 0, true) < 0)
            return; // the archive said why; the composition stays for another try
        accept();
        return;
    }
    // A new, unsaved picture. It is this window's child while this window is modal, so
    // that the user can work in it; it stays when this window closes.
    TUpravaF *editor = TUpravaF::openMaskResult(m_dm.ui(), result, this);
    m_resultEditors << editor;
}
