#pragma once

#include "PictureEdit.h"
#include "PictureEditorCommands.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QMainWindow>
#include <QPointer>
#include <QRect>

#include <functional>
#include <optional>

class Interaction;
class PictureCanvas;
class QLabel;
class QProgressBar;
class TArchiv;
class TDM;
class TFZakazka;

// "Úprava snímku": a small picture editor. Every use makes a new window that frees
// itself when closed. Four callers: the main window (an empty editor), an order item
// (its archive picture edited in place, the order refreshed on closing), the mask
// composition's window picture (mask mode: the cut is written to a temporary file) and
// the composed mask picture (a new, unsaved picture).
class TUpravaF : public QMainWindow
{
    Q_OBJECT
public:
    explicit TUpravaF(Interaction &ui, QWidget *parent = nullptr);
    ~TUpravaF() override;

    // --- the callers ---------------------------------------------------------------------
    // The main window's "Ú&prava snímku": an empty editor, shown.
    static TUpravaF *openEmpty(Interaction &ui, QWidget *parent = nullptr);
    // The order editor's "U&pravit snímek": the item's archive picture with the product's
    // proportions (Sirka × Vyska of its work group) as the preset selection. Shown, not modal.
    static TUpravaF *openOrderItem(TFZakazka *orderWindow, TDM &dm, TArchiv &archiv, int orderId, int itemId,
                                   int archiveId, const QString &caption, int productWidth, int productHeight,
                                   int pictureWidth, int pictureHeight);
    // Mask mode: the user cuts the window's picture in the proportions of the mask window
    // `window` (mask coordinates); on closing the cut is written as a JPEG to `outFile`.
    // Shown modally; returns whether the cut was written.
    static bool editMaskWindow(Interaction &ui, const QString &file, const QRect &window,
                               const QString &outFile, QWidget *parent = nullptr);
    // Built and loaded for mask mode but not shown (the caller or a test shows it).
    static TUpravaF *prepareMaskWindow(Interaction &ui, const QString &file, const QRect &window,
                                       const QString &outFile, QWidget *parent = nullptr);
    // The composed mask picture as a new picture: no file name, marked modified. Shown.
    static TUpravaF *openMaskResult(Interaction &ui, const QString &file, QWidget *parent = nullptr);

    // --- fields the creator sets before LoadPicture -------------------------------------
    QString fileName;
    bool maskMode = false;
    bool openedFromOrder = false;
    int archiveId = 0;
    // Selection height ÷ width the editor offers; 0 = none.
    double presetRatio = 0;
    void setOrder(TFZakazka *orderWindow, TDM &dm, TArchiv &archiv, int orderId, int itemId);

    // Loads fileName into the view (nothing happens when the file does not exist).
    void LoadPicture();
    // Writes the picture with its text objects to fileName; false (with the error shown)
    // when it could not be written. The picture stays modified then.
    bool SavePicture();
    // Brings the commands' enabled state up to date and applies the current tool again.
    void UpdateMenuItems();

    bool modified() const { return m_modified; }
    void setModified(bool on) { m_modified = on; }
    double lockedRatio() const { return m_lockedRatio; }
    QRect lockedSelection() const { return m_lockedRect; }
    const QImage &picture() const;
    // Replaces the picture as a processing command does (kept for undo, marked modified).
    void setPicture(const QImage &image);
    PictureCanvas *view() const { return m_view; }
    bool hasUndo() const { return !m_undo.isNull(); }
    QString statusText() const;
    // The JPEG save settings the next save uses.
    int jpegQuality() const { return m_saveOptions.jpeg.quality; }
    int jpegSmoothing() const { return m_saveOptions.jpeg.smoothing; }
    // What the next save writes with: the save dialog's format options.
    const PictureEdit::SaveOptions &saveOptions() const { return m_saveOptions; }
    // Whether a save writes into the order's archive picture, and whether that is still allowed.
    bool targetsOrderPicture() const;
    bool orderStillEditable() const;
    const QFont &textFont() const { return m_font; }
    QColor textColour() const { return m_textColour; }

    // --- dialogs, replaceable by tests --------------------------------------------------
    // Open dialog: returns the chosen file or empty.
    std::function<QString(QWidget *, const QString &filter)> chooseOpenFile;
    // Save dialog starting at `start`: returns the chosen file or empty.
    std::function<QString(QWidget *, const QString &start)> chooseSaveFile;
    // Rotation dialog for a copy of the picture: true on OK with angle and antialiasing.
    std::function<bool(QWidget *, const QImage &, int *, bool *)> chooseRotation;
    std::function<bool(QWidget *, QFont &)> chooseFont;
    std::function<bool(QWidget *, QColor &)> chooseColour;
    // The colour adjustment and effects dialogs: change the picture, true when it changed.
    std::function<bool(QImage &, QWidget *)> adjustColours;
    std::function<bool(QImage &, QWidget *)> applyEffects;

    // --- commands (the menu actions call these) -----------------------------------------
    void mnNovyClick();
    void mnOtevritClick();
    // "&Uložit": false when nothing was written although something should have been.
    bool mnUlozitClick();
    bool mnUlozitJakoClick();
    void mnZpetClick();
    void mnVyjmoutClick();
    void mnKopirovatClick();
    void mnVlozitClick();
    void mnVlozitDoVyberuClick();
    void mnOriznoutClick();
    void mnUpravaBarevClick();
    void mnEfektyClick();
    void mnNegativClick();
    void mnStupneSediClick();
    void mnCernobileClick();
    void mnTrueColorClick();
    void mnVymazClick();
    void mnRotaceClick();
    void mnVertikalniClick();
    void mnHorizontalniClick();
    // Text objects' pop-up menu.
    void mnPismoClick();
    void mnBarvaClick();
    void mnRoztahniClick();
    void mnOdstranClick();
    // Zoom box text (list entry or typed) and slider.
    void zoomBoxChange(const QString &text);
    void zoomSliderChange(int position);
    void cbPomerClick(bool checked);
    // A tool button was clicked (it may go up again: all may be up).
    void toolClick(QToolButton *button);

    const PictureEditorCommands &commands() const { return m_cmd; }

Q_SIGNALS:
    // The window closed (and is about to be freed).
    void closed();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void connectCommands();
    void guarded(const std::function<void()> &handler);
    // Runs picture work off the window thread with the progress bar going; the window
    // keeps painting and refuses other commands meanwhile.
    QImage runLong(const std::function<QImage()> &work);
    // A processing command: the old picture becomes the undo step.
    void process(const std::function<QImage(const QImage &)> &operation);
    void changePicture(const QImage &image, bool keepUndo);
    void initialSelection();
    QRect applyRatioLock(const QRect &selection);
    void showSelectionStatus();
    bool askSaveChanges();
    bool writeMaskCut();
    void afterClose();
    void applyTool();
    void objectsSelected();
    void setBusy(bool busy);
    QImage flattened() const;
    int pixelHeight(const QFont &font) const;

    Interaction &m_ui;
    PictureEditorCommands m_cmd;
    PictureCanvas *m_view = nullptr;
    QProgressBar *m_progress = nullptr;
    QLabel *m_status = nullptr;

    bool m_modified = false;
    QImage m_undo;
    double m_lockedRatio = 0;
    QRect m_lockedRect;
    PictureEdit::SaveOptions m_saveOptions;
    QFont m_font;
    QColor m_textColour = Qt::black;
    int m_busy = 0;
    bool m_closing = false;
    bool m_closeAccepted = false;
    bool m_shownOnce = false;

    // Opened from an order: the order window may be closed first, and the order may
    // leave the editing state meanwhile; both are checked before the archive picture is written.
    QPointer<TFZakazka> m_orderWindow;
    TDM *m_dm = nullptr;
    TArchiv *m_archiv = nullptr;
    int m_orderId = 0;
    int m_itemId = 0;
    QString m_orderPicture;
    bool m_orderPictureWritten = false;
};
