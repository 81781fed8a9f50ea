#pragma once

#include "MaskComposition.h"

#include <QDialog>
#include <QPointer>
#include <QStringList>

#include <functional>

class MaskView;
class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QProgressBar;
class QToolBar;
class TDM;
class TFZakazka;
class TUpravaF;

// "Sestavení snímku z masky": the user chooses a picture for each window of a mask (a
// series for the multi windows), may cut a window's picture in the picture editor, and
// composes. Started from an order editor the results become its items; started from the
// main window the single result opens in a new picture editor and this window stays.
// The composition itself is MaskComposer's; every step of it that reads, resamples or
// writes pictures runs off the window thread while the window keeps answering.
class TfMaska : public QDialog
{
    Q_OBJECT
public:
    explicit TfMaska(TDM &dm, QWidget *parent = nullptr);
    ~TfMaska() override;

    // Set by the creator before the window is shown; showing it reads the mask and loads it.
    void setMaskId(int id) { m_maskId = id; }
    int maskId() const { return m_maskId; }
    void setOrderEditor(TFZakazka *editor);

    // The open dialog for a window's pictures: several files for a multi window. Returns
    // the chosen files in the dialog's order, or nothing when cancelled.
    using PictureChooser = std::function<QStringList(QWidget *parent, bool several)>;
    void setPictureChooser(PictureChooser chooser) { m_choosePictures = std::move(chooser); }

    // The composition is loaded and shown; false before, and for good after a failed start.
    bool isLoaded() const { return m_loaded; }
    // Picture work is running: commands are refused until it ends.
    bool isBusy() const { return m_busy; }
    const MaskComposer &composer() const { return m_composer; }
    MaskView *view() const { return m_view; }
    // One file per window (empty until chosen) and the files of the series.
    const QStringList &windowFiles() const { return m_windowFiles; }
    const QStringList &seriesFiles() const { return m_seriesFiles; }
    // The chosen window's index in the mask's windows; -1 when the mask has none.
    int currentWindow() const;
    // The picture editors opened with a result (from the main window); they outlive this window.
    QList<TUpravaF *> resultEditors() const;

    // The commands (the actions and the pop-up menu call these).
    void acVyberSnimekExecute();
    void acUpravSnimekExecute();
    void acBuildMaskExecute();
    // A click on the view: the window under it becomes the chosen one; outside every window nothing changes.
    void chooseWindowAt(QPoint viewPosition);
    // Draws the file into the chosen window.
    void PlacePicture(const QString &file);

    // Ends the window; picture editors opened with a result stay open on their own.
    void done(int result) override;

Q_SIGNALS:
    // The composition was loaded after showing (or the start failed and the window closes).
    void ready();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    friend class MaskWindowProgress;

    void FormShow();
    void cbOknaChange(int index);
    void guarded(const std::function<void()> &handler);
    // Runs picture work on a thread of its own; the window paints and answers meanwhile
    // and takes its status and bars from the work's progress.
    void runLong(const std::function<void(MaskProgress &)> &work);
    void setBusy(bool busy);
    void showComposition();
    void updateActions();
    // The order editor's AddPicture called on the window thread for a composing thread.
    int addToOrder(const QString &file);

    TDM &m_dm;
    int m_maskId = 0;
    QPointer<TFZakazka> m_editor;
    PictureChooser m_choosePictures;

    MaskComposer m_composer;
    QStringList m_windowFiles;
    QStringList m_seriesFiles;
    bool m_shownOnce = false;
    bool m_loaded = false;
    bool m_busy = false;
    QList<QPointer<TUpravaF>> m_resultEditors;

    QToolBar *m_toolBar = nullptr;
    QLabel *m_lbOkna = nullptr;
    QComboBox *m_cbOkna = nullptr;
    QAction *m_acVyberSnimek = nullptr;
    QAction *m_acUpravSnimek = nullptr;
    QAction *m_acBuildMask = nullptr;
    QMenu *m_popup = nullptr;
    MaskView *m_view = nullptr;
    QLabel *m_lbStatus = nullptr;
    QProgressBar *m_pb = nullptr;
    QProgressBar *m_pbAll = nullptr;
};
