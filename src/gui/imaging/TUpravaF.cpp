/*
 * Implements the picture editor window. Static factories open it empty, on an order item's archive
 * picture, as a mask-cut editor or on a mask result. Each command runs through guarded, which
 * shows errors through Interaction, and is dropped while m_busy is above zero. Picture work runs
 * in runLong on a worker thread while a nested event loop keeps the window painting. changePicture
 * then puts the result into the PictureCanvas and keeps one undo image. Saving draws the text
 * objects into the picture and writes it with m_saveOptions. For an order picture it first checks
 * in the database that the order is still open and afterwards updates the archive row. Dialogs are
 * reached through the std::function members set in the constructor.
 */
#include "TUpravaF.h"

#include "AdjustDialogs.h"
#include "DM.h"
#include "GuiInteraction.h"
#include "Interaction.h"
#include "PictureCanvas.h"
#include "PictureEdit.h"
#include "PictureFileDialog.h"
#include "SaveOptionsDialog.h"
#include "PixlaneError.h"
#include "Sql.h"
#include "TArchiv.h"
#include "TFZakazka.h"
#include "TfRotate.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QProgressBar>
#include <QScreen>
#include <QSlider>
#include <QSpinBox>
#include <QStatusBar>
#include <QThread>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <exception>

namespace
{

// Translated under the "TUpravaF" context, the same context the class's tr() uses.
QString kCaption()
{
    return QCoreApplication::translate("TUpravaF", "Úprava snímku");
}

QString kOrderGone()
{
    return QCoreApplication::translate(
        "TUpravaF",
        "Zakázka, ze které byl snímek otevřen, už není otevřena k úpravám (byla zavřena, potvrzena, "
        "odeslána nebo smazána). Do jejího snímku se již nic neuloží.");
}
QString kOfferSaveAs()
{
    return QCoreApplication::translate("TUpravaF", "Chcete upravený snímek uložit jinam (Uložit Jako...)?");
}

// The save dialog's format options last chosen in this run of the client; each editor
// starts with them (JPEG's at the editor's own once a picture is loaded).
PictureEdit::SaveOptions &sessionSaveOptions()
{
    // A function-local static, created on first use and shared by every editor window of the
    // process.
    static PictureEdit::SaveOptions options;
    return options;
}

// The :z parameter is bound to m_orderId in orderStillEditable.
const char kStatusQuery[] = "select Status from zakazka where ZakazkaID=:z";

} // namespace

TUpravaF::TUpravaF(Interaction &ui, QWidget *parent) : QMainWindow(parent, Qt::Window), m_ui(ui)
{
    // A closed window deletes itself. Callers that wait for it hold a QPointer or watch destroyed,
    // as editMaskWindow does.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("UpravaF"));
    setWindowTitle(kCaption());
    resize(800, 600);

    // m_cmd must be built before anything below touches its actions, tool buttons or boxes.
    m_cmd.build(this);
    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_view = new PictureCanvas(central);
    layout->addWidget(m_view, 1);
    m_progress = new QProgressBar(central);
    m_progress->setObjectName(QStringLiteral("ProgressBar1"));
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_progress->setTextVisible(false);
    m_progress->setMaximumHeight(12);
    layout->addWidget(m_progress);
    setCentralWidget(central);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("lbStatus"));
    statusBar()->setObjectName(QStringLiteral("StatusBar1"));
    statusBar()->addWidget(m_status, 1);

    m_font = QFont(QStringLiteral("DejaVu Sans"));
    m_font.setPointSize(16);

    // Each command checks that its function member is set before calling it. Only the first of the
    // chosen files is opened.
    chooseOpenFile = [](QWidget *parent, const QString &filter) {
        const QStringList files = PictureFileDialog::getOpenFileNames(parent, QString(), filter);
        return files.isEmpty() ? QString() : files.first();
    };
    // The window starts from the session's options. The save lambda writes the accepted ones back
    // to both copies.
    m_saveOptions = sessionSaveOptions();
    chooseSaveFile = [this](QWidget *parent, const QString &start) {
        PictureSaveDialog dialog(parent, start, m_saveOptions);
        if (dialog.exec() != QDialog::Accepted)
            return QString();
        // The options chosen apply to this save and stay for the next ones of the session.
        m_saveOptions = dialog.options();
        sessionSaveOptions() = m_saveOptions;
        return dialog.chosenFile();
    };
    chooseRotation = [](QWidget *parent, const QImage &picture, int *angle, bool *antialiasing) {
        return TfRotate::ask(parent, picture, angle, antialiasing);
    };
    chooseFont = [](QWidget *parent, QFont &font) {
        bool ok = false;
        // Only scalable fonts are offered, because text objects can be stretched to any pixel
        // height.
        const QFont chosen = QFontDialog::getFont(&ok, font, parent, tr("Písmo"), QFontDialog::ScalableFonts);
        if (ok)
            font = chosen;
        return ok;
    };
    chooseColour = [](QWidget *parent, QColor &colour) {
        const QColor chosen = QColorDialog::getColor(colour, parent, tr("Barva"));
        // QColorDialog returns an invalid colour on cancel, which leaves the passed colour
        // unchanged.
        if (!chosen.isValid())
            return false;
        colour = chosen;
        return true;
    };
    adjustColours = [](QImage &picture, QWidget *parent) {
        return AdjustDialogs::runColourAdjustment(picture, parent);
    };
    applyEffects = [](QImage &picture, QWidget *parent) {
        return AdjustDialogs::runEffects(picture, parent);
    };

    // The canvas passes selection rectangles through this rule. applyRatioLock returns them
    // unchanged while the lock is off.
    m_view->rectangleRule = [this](const QRect &r) { return applyRatioLock(r); };
    connectCommands();

    // At start nothing can be saved, cut, copied or pasted: there is no picture yet.
    for (QAction *a : {m_cmd.mnUlozit, m_cmd.mnUlozitJako, m_cmd.mnVyjmout, m_cmd.mnKopirovat, m_cmd.mnVlozit,
                       m_cmd.mnVlozitDoVyberu})
        a->setEnabled(false);
    UpdateMenuItems();
}

TUpravaF::~TUpravaF() = default;

// A PixlaneError is reported with its own message, and any other std::exception with what().
// Exceptions of other types are not caught here.
void TUpravaF::guarded(const std::function<void()> &handler)
{
    try {
        handler();
    } catch (const PixlaneError &e) {
        m_ui.error(e.message());
    } catch (const std::exception &e) {
        m_ui.error(QString::fromUtf8(e.what()));
    }
}

void TUpravaF::connectCommands()
{
    // Wraps an action for a void handler. A trigger that arrives while runLong's nested loop is
    // running (m_busy above zero) is dropped, and errors become messages.
    const auto on = [this](QAction *action, void (TUpravaF::*handler)()) {
        connect(action, &QAction::triggered, this, [this, handler] {
            if (m_busy == 0)
                guarded([this, handler] { (this->*handler)(); });
        });
    };
    on(m_cmd.mnNovy, &TUpravaF::mnNovyClick);
    on(m_cmd.mnOtevrit, &TUpravaF::mnOtevritClick);
    // The save handlers return bool, so they are connected by hand rather than through on.
    connect(m_cmd.mnUlozit, &QAction::triggered, this, [this] {
        if (m_busy == 0)
            guarded([this] { mnUlozitClick(); });
    });
    connect(m_cmd.mnUlozitJako, &QAction::triggered, this, [this] {
        if (m_busy == 0)
            guarded([this] { mnUlozitJakoClick(); });
    });
    on(m_cmd.mnZpet, &TUpravaF::mnZpetClick);
    on(m_cmd.mnVyjmout, &TUpravaF::mnVyjmoutClick);
    on(m_cmd.mnKopirovat, &TUpravaF::mnKopirovatClick);
    on(m_cmd.mnVlozit, &TUpravaF::mnVlozitClick);
    on(m_cmd.mnVlozitDoVyberu, &TUpravaF::mnVlozitDoVyberuClick);
    on(m_cmd.mnOriznout, &TUpravaF::mnOriznoutClick);
    on(m_cmd.mnUpravaBarev, &TUpravaF::mnUpravaBarevClick);
    on(m_cmd.mnEfekty, &TUpravaF::mnEfektyClick);
    on(m_cmd.mnNegativ, &TUpravaF::mnNegativClick);
    on(m_cmd.mnStupneSedi, &TUpravaF::mnStupneSediClick);
    on(m_cmd.mnCernobile, &TUpravaF::mnCernobileClick);
    on(m_cmd.mnTrueColor, &TUpravaF::mnTrueColorClick);
    on(m_cmd.mnVymaz, &TUpravaF::mnVymazClick);
    on(m_cmd.mnRotace, &TUpravaF::mnRotaceClick);
    on(m_cmd.mnVertikalni, &TUpravaF::mnVertikalniClick);
    on(m_cmd.mnHorizontalni, &TUpravaF::mnHorizontalniClick);
    on(m_cmd.mnPismo, &TUpravaF::mnPismoClick);
    on(m_cmd.mnBarva, &TUpravaF::mnBarvaClick);
    on(m_cmd.mnRoztahni, &TUpravaF::mnRoztahniClick);
    on(m_cmd.mnOdstran, &TUpravaF::mnOdstranClick);
    // Only closes the window; in mask mode closeEvent writes the cut.
    connect(m_cmd.mnVlozDoMasky, &QAction::triggered, this, [this] { close(); });

    connect(m_cmd.cbZoom, &QComboBox::textActivated, this,
            [this](const QString &text) { zoomBoxChange(text); });
    // textActivated covers choices from the list, and returnPressed covers a typed value.
    connect(m_cmd.cbZoom->lineEdit(), &QLineEdit::returnPressed, this,
            [this] { zoomBoxChange(m_cmd.cbZoom->currentText()); });
    connect(m_cmd.tbZoom, &QSlider::valueChanged, this, [this](int position) { zoomSliderChange(position); });
    connect(m_cmd.cbPomer, &QCheckBox::clicked, this, [this](bool checked) { cbPomerClick(checked); });
    connect(m_cmd.edTolerance, &QSpinBox::valueChanged, m_view, &PictureCanvas::setWandTolerance);
    for (QToolButton *button : m_cmd.tools)
        connect(button, &QToolButton::clicked, this, [this, button] { toolClick(button); });

    connect(m_view, &PictureCanvas::selectionChanged, this, [this] { showSelectionStatus(); });
    // Placing or changing a text object checks btObjekt alone and switches the canvas to object
    // selection.
    connect(m_view, &PictureCanvas::objectsChanged, this, [this] {
        // A placed or changed text object hands over to the object selection.
        for (QToolButton *b : m_cmd.tools)
            b->setChecked(b == m_cmd.btObjekt);
        m_view->setTool(PictureCanvas::ToolObject);
    });
    connect(m_view, &PictureCanvas::objectSelectionChanged, this, [this] { objectsSelected(); });
    connect(m_view, &PictureCanvas::popupRequested, this, [this](const QPoint &pos) {
        // The pop-up's check mirrors whether the first selected object is stretched, meaning its
        // pixelHeight is 0.
        m_cmd.mnRoztahni->setChecked(
            !m_view->selectedObjects().isEmpty() &&
            m_view->textObjects().value(m_view->selectedObjects().first()).pixelHeight == 0);
        m_cmd.pmText->popup(pos);
    });
}

// ---------------------------------------------------------------------------------------------
// The callers

TUpravaF *TUpravaF::openEmpty(Interaction &ui, QWidget *parent)
{
    // Opens with no file. The window is deleted on close, so the returned pointer is only valid
    // until then.
    auto *w = new TUpravaF(ui, parent);
    w->show();
    return w;
}

// Marks the window as opened from an order, which disables opening other files and enables the
// order checks before saving over m_orderPicture. dm and archiv are referenced and not owned.
void TUpravaF::setOrder(TFZakazka *orderWindow, TDM &dm, TArchiv &archiv, int orderId, int itemId)
{
    openedFromOrder = true;
    m_orderWindow = orderWindow;
    m_dm = &dm;
    m_archiv = &archiv;
    m_orderId = orderId;
    m_itemId = itemId;
}

TUpravaF *TUpravaF::openOrderItem(TFZakazka *orderWindow, TDM &dm, TArchiv &archiv, int orderId, int itemId,
                                  int archiveId, const QString &caption, int productWidth, int productHeight,
                                  int pictureWidth, int pictureHeight)
{
    // An empty path means the archive has no file for archiveId.
    const QString path = archiv.GetArchiveFile(archiveId);
    if (path.isEmpty())
        throw PixlaneError(tr("Soubor snímku v archivu chybí"));
    // Has no parent, so the editor is a separate top-level window.
    auto *w = new TUpravaF(dm.ui(), nullptr);
    w->fileName = path;
    w->archiveId = archiveId;
    w->setOrder(orderWindow, dm, archiv, orderId, itemId);
    w->m_orderPicture = path;
    // A non-zero ratio makes LoadPicture place an initial selection.
    w->presetRatio =
        PictureEdit::presetRatioForProduct(productWidth, productHeight, QSize(pictureWidth, pictureHeight));
    // The window was never shown, so a failed load deletes it directly and passes the error on.
    try {
        w->LoadPicture();
    } catch (...) {
        // An unreadable picture opens no window.
        delete w;
        throw;
    }
    w->setWindowTitle(caption);
    w->show();
    return w;
}

TUpravaF *TUpravaF::prepareMaskWindow(Interaction &ui, const QString &file, const QRect &window,
                                      const QString &outFile, QWidget *parent)
{
    auto *w = new TUpravaF(ui, parent);
    w->fileName = file;
    w->presetRatio = PictureEdit::presetRatioForMaskWindow(
        window.left(), window.top(), window.left() + window.width(), window.top() + window.height());
    // The cut keeps the window's proportions from the first selection on.
    w->m_cmd.cbPomer->setChecked(true);
    w->cbPomerClick(true);
    try {
        w->LoadPicture();
    } catch (...) {
        // An unreadable picture opens no window.
        delete w;
        throw;
    }
    // Loaded from file, but written to outFile; m_modified makes the window count as changed.
    w->fileName = outFile;
    w->setWindowTitle(QString());
    w->m_modified = true;
    w->maskMode = true;
    w->m_cmd.cbPomer->hide();
    w->setWindowModality(Qt::ApplicationModal);
    return w;
}

bool TUpravaF::editMaskWindow(Interaction &ui, const QString &file, const QRect &window,
                              const QString &outFile, QWidget *parent)
{
    // A QPointer, because the window deletes itself on close.
    QPointer<TUpravaF> w = prepareMaskWindow(ui, file, window, outFile, parent);
    bool written = false;
    // closed is emitted at the end of an accepted closeEvent, after the cut has been written.
    // written reports whether outFile exists at that moment, and stays false when the close never
    // completes. The capture by reference holds because loop.exec returns only after the window is
    // destroyed.
    connect(w, &TUpravaF::closed, w, [&written, outFile] { written = QFileInfo::exists(outFile); });
    QEventLoop loop;
    connect(w, &QObject::destroyed, &loop, &QEventLoop::quit);
    w->show();
    loop.exec();
    return written;
}

TUpravaF *TUpravaF::openMaskResult(Interaction &ui, const QString &file, QWidget *parent)
{
    auto *w = new TUpravaF(ui, parent);
    w->fileName = file;
    try {
        w->LoadPicture();
    } catch (...) {
        // An unreadable picture opens no window.
        delete w;
        throw;
    }
    // A new picture: saved only through "Uložit Jako...".
    w->fileName.clear();
    w->setWindowTitle(QString());
    w->m_modified = true;
    w->show();
    return w;
}

// ---------------------------------------------------------------------------------------------
// Loading and saving

const QImage &TUpravaF::picture() const
{
    return m_view->image();
}

void TUpravaF::LoadPicture()
{
    // A missing file or a folder returns silently and leaves the window as it was.
    if (fileName.isEmpty() || !QFileInfo(fileName).isFile())
        return;
    const QString path = fileName;
    // A damaged or unreadable file changes nothing: the error leaves before the view is touched.
    const QImage loaded = runLong([path] { return PictureEdit::loadPicture(path); });
    m_progress->setValue(0);
    m_view->clearTextObjects();
    m_view->clearSelection();
    m_view->setImage(loaded);
    m_undo = QImage();
    // The JPEG settings start again at the editor's; the other formats' options stay.
    m_saveOptions.jpeg = PictureEdit::JpegSettings{};
    {
        // Blocked so setting the box does not run zoomBoxChange; fit() is called directly below.
        const QSignalBlocker quiet(m_cmd.cbZoom);
        m_cmd.cbZoom->setCurrentIndex(0);
        m_cmd.cbZoom->setEditText(QStringLiteral("Fit"));
    }
    m_view->fit();
    m_progress->setValue(0);
    setWindowTitle(fileName);
    UpdateMenuItems();
    m_modified = false;
    m_lockedRect = QRect();
    if (presetRatio != 0)
        initialSelection();
}

void TUpravaF::initialSelection()
{
    // An empty optional means the preset gives no selection for this picture size.
    const std::optional<PictureEdit::Selection> sel =
        PictureEdit::initialSelection(picture().size(), presetRatio);
    if (!sel)
        return;
    m_view->setSelectionRect(sel->rect());
    // With the lock on, the rectangle also passes through applyRatioLock, which records it as
    // m_lockedRect.
    if (m_lockedRatio != 0)
        m_view->setSelectionRect(applyRatioLock(sel->rect()));
}

// Draws the text objects into a copy; the canvas and its objects stay as they are.
QImage TUpravaF::flattened() const
{
    QImage out = picture();
    PictureCanvas::drawTextObjects(out, m_view->textObjects());
    return out;
}

bool TUpravaF::SavePicture()
{
    // Checked before anything is written, so a closed order's file is never replaced.
    if (targetsOrderPicture() && !orderStillEditable())
        throw PixlaneError(kOrderGone());
    // The text objects become part of the picture.
    const QImage out = flattened();
    const QString path = fileName;
    const PictureEdit::SaveOptions options = m_saveOptions;
    // Only a PixlaneError from writing becomes a message and a false result. Other exceptions go
    // on to the caller's guarded.
    try {
        runLong([&] {
            PictureEdit::savePicture(out, path, options);
            return QImage();
        });
    } catch (const PixlaneError &e) {
        // The old file is as it was; the picture still holds changes not written.
        m_progress->setValue(0);
        m_ui.error(e.message());
        return false;
    }
    m_progress->setValue(0);
    // After writing, the text objects are burnt into the shown picture, so the canvas matches the
    // file.
    if (!m_view->textObjects().isEmpty()) {
        m_view->clearTextObjects();
        m_view->setImage(out);
    }
    // Only a save over the order's own picture marks it as written and updates its archive row.
    // afterClose uses that mark.
    if (targetsOrderPicture()) {
        // The archive row describes the file as it is now, whatever happens to the window later.
        m_orderPictureWritten = true;
        m_archiv->UpdatePictureInfo(archiveId);
    }
    m_modified = false;
    UpdateMenuItems();
    return true;
}

bool TUpravaF::targetsOrderPicture() const
{
    // A plain string comparison. After Save As to another path, fileName differs from
    // m_orderPicture and the order checks stop applying.
    return openedFromOrder && !m_orderPicture.isEmpty() && fileName == m_orderPicture;
}

bool TUpravaF::orderStillEditable() const
{
    // A window not opened from an order always counts as editable.
    if (!openedFromOrder)
        return true;
    // The order window is gone: the order may since have been confirmed or deleted from the main window.
    if (!m_orderWindow || !m_dm)
        return false;
    const QVariant status = Sql::scalar(m_dm->userDb(), QLatin1String(kStatusQuery), {{"z", m_orderId}});
    // Only status 0 counts as editable. A missing row gives an invalid variant, and a NULL status
    // is refused as well.
    if (!status.isValid() || status.isNull() || Sql::toInt(status) != 0)
        return false;
    // The item may have been removed and its picture released.
    return m_archiv && m_archiv->GetArchiveFile(archiveId) == m_orderPicture;
}

// ---------------------------------------------------------------------------------------------
// Enabled state, tools, zoom

void TUpravaF::UpdateMenuItems()
{
    // A picture made by "Nový" can be saved (under a new name) as well as a loaded one.
    const bool on = !fileName.isEmpty() || !picture().isNull();
    // The same flag drives every action and control listed, so a window without a picture and
    // without a name has them all off.
    for (QAction *a :
         {m_cmd.mnUlozit, m_cmd.mnUlozitJako, m_cmd.mnVyjmout, m_cmd.mnKopirovat, m_cmd.mnVlozit,
          m_cmd.mnVlozitDoVyberu, m_cmd.mnEfekty, m_cmd.mnNegativ, m_cmd.mnStupneSedi, m_cmd.mnRotace,
          m_cmd.mnVertikalni, m_cmd.mnHorizontalni, m_cmd.mnVymaz, m_cmd.mnUpravaBarev, m_cmd.mnCernobile})
        a->setEnabled(on);
    for (QWidget *w : {static_cast<QWidget *>(m_cmd.cbZoom), static_cast<QWidget *>(m_cmd.tbZoom),
                       static_cast<QWidget *>(m_cmd.btVyber), static_cast<QWidget *>(m_cmd.btRuka),
                       static_cast<QWidget *>(m_cmd.btLupa)})
        w->setEnabled(on);
    m_cmd.mnZpet->setEnabled(on && hasUndo());
    // Applied after the general pass, so order and mask windows keep these commands off.
    if (openedFromOrder || maskMode) {
        m_cmd.mnNovy->setEnabled(false);
        m_cmd.mnOtevrit->setEnabled(false);
    }
    // In mask mode the cut is written on closing, nowhere else.
    if (maskMode) {
        m_cmd.mnUlozit->setEnabled(false);
        m_cmd.mnUlozitJako->setEnabled(false);
    }
    // The pop-up menu stays off until a picture brings the first tool.
    if (!picture().isNull())
        applyTool();
    // Blocked so the slider does not call setZoom again. The slider holds zoom × 10; zoom 1.5
    // gives position 15.
    const QSignalBlocker quiet(m_cmd.tbZoom);
    m_cmd.tbZoom->setValue(int(m_view->zoom() * 10));
}

// Unchecking the only checked button leaves none checked, and applyTool then sets ToolNone.
void TUpravaF::toolClick(QToolButton *button)
{
    // The group lets every button go up; a button pressed down takes the others up.
    if (button->isChecked())
        for (QToolButton *b : m_cmd.tools)
            if (b != button)
                b->setChecked(false);
    applyTool();
}

void TUpravaF::applyTool()
{
    // Indexed by button position, so m_cmd.tools must hold at most eight buttons, in this order.
    static const PictureCanvas::Tool kinds[] = {PictureCanvas::ToolObject,  PictureCanvas::ToolRect,
                                                PictureCanvas::ToolPolygon, PictureCanvas::ToolEllipse,
                                                PictureCanvas::ToolWand,    PictureCanvas::ToolText,
                                                PictureCanvas::ToolHand,    PictureCanvas::ToolZoom};
    PictureCanvas::Tool tool = PictureCanvas::ToolNone;
    // When several buttons are checked, the last one wins.
    for (int i = 0; i < m_cmd.tools.size(); ++i)
        if (m_cmd.tools.at(i)->isChecked())
            tool = kinds[i];
    m_view->setTool(tool);
    // ToolObject, ToolText and ToolNone leave the pop-up setting as it was.
    switch (tool) {
    case PictureCanvas::ToolZoom:
        m_view->setPopupEnabled(false);
        break;
    case PictureCanvas::ToolRect:
    case PictureCanvas::ToolPolygon:
    case PictureCanvas::ToolEllipse:
    case PictureCanvas::ToolWand:
    case PictureCanvas::ToolHand:
        m_view->setPopupEnabled(true);
        break;
    default:
        break;
    }
}

void TUpravaF::zoomBoxChange(const QString &text)
{
    if (text == QLatin1String("Fit")) {
        m_view->fit();
        const QSignalBlocker quiet(m_cmd.tbZoom);
        m_cmd.tbZoom->setValue(int(m_view->zoom() * 10));
        return;
    }
    bool ok = false;
    // The C locale is tried first, then the user's locale, so "1,5" under a Czech locale gives 1.5
    // and position 15. Text that neither accepts gives position 100, that is zoom 10.0.
    double number = text.trimmed().toDouble(&ok);
    if (!ok)
        number = QLocale().toDouble(text.trimmed(), &ok);
    // Truncates to the slider's steps: "2.25" gives 22 and zoom 2.2.
    const int position = ok ? int(number * 10) : 100;
    {
        const QSignalBlocker quiet(m_cmd.tbZoom);
        m_cmd.tbZoom->setValue(position);
    }
    m_view->setZoom(position / 10.0);
}

void TUpravaF::zoomSliderChange(int position)
{
    m_view->setZoom(position / 10.0);
    const QSignalBlocker quiet(m_cmd.cbZoom);
    // The box shows the slider position as a zoom number, for example 15 as "1.5".
    m_cmd.cbZoom->setEditText(QString::number(position / 10.0));
}

// ---------------------------------------------------------------------------------------------
// The aspect-ratio lock

void TUpravaF::cbPomerClick(bool checked)
{
    // The lock uses the preset ratio, so with a preset of 0 checking the box does nothing.
    m_lockedRatio = checked ? presetRatio : 0;
    if (m_lockedRatio != 0 && m_view->hasSelection() && !picture().isNull())
        m_view->setSelectionRect(applyRatioLock(m_view->selectionRect()));
}

QRect TUpravaF::applyRatioLock(const QRect &selection)
{
    if (m_lockedRatio == 0 || picture().isNull())
        return selection;
    // The file's size and the picture's current size are the same: the picture as it is now.
    const PictureEdit::Selection drawn{selection.left(), selection.top(),
                                       selection.left() + selection.width(),
                                       selection.top() + selection.height()};
    // Selection takes exclusive right and bottom edges: QRect(10, 20, 100×50) becomes 10, 20, 110,
    // 70 before locking.
    const QRect locked = PictureEdit::lockRatio(drawn, m_lockedRatio, picture().size()).rect();
    // Remembered so changePicture can select the same cut again after a change.
    m_lockedRect = locked;
    return locked;
}

void TUpravaF::showSelectionStatus()
{
    if (!m_view->hasSelection()) {
        m_status->clear();
        return;
    }
    const QRect r = m_view->selectionRect();
    // Uses the same exclusive-edge conversion as applyRatioLock.
    m_status->setText(
        PictureEdit::selectionStatusText({r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}));
}

QString TUpravaF::statusText() const
{
    return m_status->text();
}

// ---------------------------------------------------------------------------------------------
// Long work

void TUpravaF::setBusy(bool busy)
{
    // A counter, so nested runLong calls work. Only the step from 0 to 1 sets the busy bar and the
    // wait cursor, and only the return to 0 restores them. The override cursor is therefore pushed
    // and popped once.
    m_busy += busy ? 1 : -1;
    const bool idle = m_busy == 0;
    menuBar()->setEnabled(idle);
    m_cmd.toolBar->setEnabled(idle);
    m_view->setEnabled(idle);
    if (idle) {
        m_progress->setRange(0, 100);
        QApplication::restoreOverrideCursor();
    } else if (m_busy == 1) {
        // The core reports no steps: the bar runs as a busy indicator.
        m_progress->setRange(0, 0);
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
}

QImage TUpravaF::runLong(const std::function<QImage()> &work)
{
    setBusy(true);
    QImage result;
    std::exception_ptr failure;
    // Captures locals by reference; they live until wait() returns. The work runs off the GUI
    // thread, so it must not touch widgets.
    QThread *thread = QThread::create([&] {
        try {
            result = work();
        } catch (...) {
            failure = std::current_exception();
        }
    });
    QEventLoop loop;
    connect(thread, &QThread::finished, &loop, &QEventLoop::quit);
    thread->start();
    // The window keeps painting and answering while the picture is worked on.
    if (!thread->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    // Makes sure the thread function has returned before the result is read and the thread
    // deleted.
    thread->wait();
    delete thread;
    setBusy(false);
    // The worker's exception is rethrown on the GUI thread, after the busy state has been undone.
    if (failure)
        std::rethrow_exception(failure);
    return result;
}

void TUpravaF::changePicture(const QImage &image, bool keepUndo)
{
    // Only one undo level: the previous undo image is replaced.
    if (keepUndo)
        m_undo = picture();
    m_view->setImage(image);
    m_modified = true;
    // Undo is enabled only while mnNegativ is, which UpdateMenuItems ties to the window having a
    // picture.
    m_cmd.mnZpet->setEnabled(hasUndo() && m_cmd.mnNegativ->isEnabled());
    // With the lock on, the remembered cut is selected again on the changed picture.
    if (m_lockedRatio != 0 && m_lockedRect.isValid())
        m_view->setSelectionRect(applyRatioLock(m_lockedRect));
}

void TUpravaF::setPicture(const QImage &image)
{
    changePicture(image, true);
}

void TUpravaF::process(const std::function<QImage(const QImage &)> &operation)
{
    if (picture().isNull())
        return;
    const QImage source = picture();
    const QImage result = runLong([&] { return operation(source); });
    m_progress->setValue(0);
    // A null result leaves the picture and the undo image unchanged.
    if (result.isNull())
        return;
    changePicture(result, true);
}

// ---------------------------------------------------------------------------------------------
// Commands

bool TUpravaF::askSaveChanges()
{
    // Yes returns the save's own result, so a failed or cancelled save stops the caller. No goes
    // on without saving.
    switch (m_ui.askYesNoCancel(tr("Uložit změny") + QLatin1Char(' ') + windowTitle() + QLatin1Char('?'))) {
    case Interaction::Answer::Cancel:
        return false;
    case Interaction::Answer::Yes:
        return mnUlozitClick();
    case Interaction::Answer::No:
        break;
    }
    return true;
}

void TUpravaF::mnNovyClick()
{
    // A modified picture is not lost without a question.
    if (m_modified && !askSaveChanges())
        return;
    m_view->clearTextObjects();
    m_view->clearSelection();
    m_view->setImage(PictureEdit::newCanvas());
    m_undo = QImage();
    m_modified = false;
    fileName.clear();
    setWindowTitle(QString());
    UpdateMenuItems();
    m_cmd.mnZpet->setEnabled(false);
}

void TUpravaF::mnOtevritClick()
{
    if (m_modified && !askSaveChanges())
        return;
    const QString chosen = chooseOpenFile ? chooseOpenFile(this, PictureEdit::openFilter()) : QString();
    if (chosen.isEmpty())
        return;
    const QString previous = fileName;
    fileName = chosen;
    try {
        LoadPicture();
    } catch (...) {
        fileName = previous;
        throw;
    }
}

bool TUpravaF::mnUlozitClick()
{
    // Reports success when there is nothing to save, so closing or opening another file proceeds.
    if (!m_cmd.mnUlozit->isEnabled() && picture().isNull())
        return true;
    // Nothing changed: the file stays as it is, not encoded again.
    if (!m_modified && m_view->textObjects().isEmpty() && !fileName.isEmpty())
        return true;
    // A picture without a name is saved only through Save As.
    if (fileName.isEmpty())
        return mnUlozitJakoClick();
    // Warns first, then offers to save elsewhere; declining returns false and stops a close.
    if (targetsOrderPicture() && !orderStillEditable()) {
        m_ui.warning(kOrderGone());
        if (!m_ui.askYesNo(kOfferSaveAs()))
            return false;
        return mnUlozitJakoClick();
    }
    return SavePicture();
}

bool TUpravaF::mnUlozitJakoClick()
{
    if (picture().isNull())
        return false;
    // Never the order's own archive picture once the order cannot take it any more.
    QString start = fileName;
    // The dialog gets only the file name, without the archive's folder.
    if (targetsOrderPicture())
        start = QFileInfo(fileName).fileName();
    const QString chosen = chooseSaveFile ? chooseSaveFile(this, start) : QString();
    if (chosen.isEmpty())
        return false;
    // Absolute paths are compared, so another spelling of the order picture's path is also caught.
    if (openedFromOrder &&
        QFileInfo(chosen).absoluteFilePath() == QFileInfo(m_orderPicture).absoluteFilePath() &&
        !orderStillEditable()) {
        m_ui.warning(kOrderGone());
        return false;
    }
    const QString previous = fileName;
    const QString previousCaption = windowTitle();
    fileName = chosen;
    setWindowTitle(chosen);
    // A failed save restores the old name and title, so later saves target the file as before.
    if (!SavePicture()) {
        fileName = previous;
        setWindowTitle(previousCaption);
        return false;
    }
    return true;
}

void TUpravaF::mnZpetClick()
{
    if (!hasUndo())
        return;
    // The undo image is used up, and changePicture(false) does not refill it, so only one step
    // back is possible.
    const QImage back = m_undo;
    m_undo = QImage();
    changePicture(back, false);
    m_cmd.mnZpet->setEnabled(false);
}

void TUpravaF::mnKopirovatClick()
{
    if (picture().isNull())
        return;
    // Without a selection, an empty QRect is passed.
    QApplication::clipboard()->setImage(
        PictureEdit::copySelection(picture(), m_view->hasSelection() ? m_view->selectionRect() : QRect()));
}

void TUpravaF::mnVyjmoutClick()
{
    if (picture().isNull())
        return;
    // Copies first; without a selection the command is only a copy.
    mnKopirovatClick();
    if (!m_view->hasSelection())
        return;
    // The path is copied into the lambda because it runs on the worker thread.
    const QPainterPath area = m_view->selection();
    process([area](const QImage &source) { return PictureEdit::fillWhite(source, area); });
}

void TUpravaF::mnVlozitClick()
{
    const QImage pasted = QApplication::clipboard()->image();
    if (pasted.isNull())
        return;
    // The current picture is ignored and the pasted one replaces it; the undo image keeps the old
    // picture.
    process([pasted](const QImage &) { return PictureEdit::paste(pasted); });
    // The old selection is dropped, because it referred to the replaced picture.
    m_view->clearSelection();
}

void TUpravaF::mnVlozitDoVyberuClick()
{
    const QImage pasted = QApplication::clipboard()->image();
    if (pasted.isNull())
        return;
    if (!m_view->hasSelection()) {
        // Without a selection, the clipboard picture replaces the whole picture.
        mnVlozitClick();
        return;
    }
    const QRect target = m_view->selectionRect();
    process([pasted, target](const QImage &source) {
        return PictureEdit::pasteIntoSelection(source, pasted, target);
    });
}

void TUpravaF::mnOriznoutClick()
{
    if (picture().isNull() || !m_view->hasSelection())
        return;
    const QRect r = m_view->selectionRect();
    const QImage source = picture();
    // QRect's right() and bottom() are inclusive, hence +1. QRect(10, 20, 100×50) is cut as 10,
    // 20, 110, 70.
    const QImage cut =
        runLong([&] { return PictureEdit::crop(source, r.left(), r.top(), r.right() + 1, r.bottom() + 1); });
    if (cut.isNull())
        return;
    // The cut is no undo step of its own.
    changePicture(cut, false);
    // The crop changes the coordinates, so the selection and the locked cut no longer apply.
    m_view->clearSelection();
    if (m_lockedRatio != 0)
        m_lockedRect = QRect();
}

void TUpravaF::mnUpravaBarevClick()
{
    if (picture().isNull() || !adjustColours)
        return;
    QImage work = picture();
    // The dialog changes work in place, and the change applies only when the dialog reports
    // success.
    if (adjustColours(work, this))
        changePicture(work, true);
    m_progress->setValue(0);
}

void TUpravaF::mnEfektyClick()
{
    if (picture().isNull() || !applyEffects)
        return;
    QImage work = picture();
    if (applyEffects(work, this))
        changePicture(work, true);
}

void TUpravaF::mnNegativClick()
{
    process([](const QImage &s) { return PictureEdit::negative(s); });
}

void TUpravaF::mnStupneSediClick()
{
    process([](const QImage &s) { return PictureEdit::greyScale(s); });
}

void TUpravaF::mnCernobileClick()
{
    // Only a true-colour picture becomes black and white.
    if (picture().isNull() || !PictureEdit::isTrueColour(picture()))
        return;
    // Converted on the worker thread and kept as an undo step.
    process([](const QImage &s) { return PictureEdit::toBlackAndWhite(s); });
}

void TUpravaF::mnTrueColorClick()
{
    // Only a black-and-white picture is converted back to true colour.
    if (picture().isNull() || !PictureEdit::isBlackAndWhite(picture()))
        return;
    process([](const QImage &s) { return PictureEdit::toTrueColour(s); });
}

void TUpravaF::mnVymazClick()
{
    process([](const QImage &s) { return PictureEdit::clear(s); });
}

void TUpravaF::mnRotaceClick()
{
    if (picture().isNull() || !chooseRotation)
        return;
    int angle = 0;
    bool antialiasing = false;
    // A cancelled rotation dialog leaves the picture untouched.
    if (!chooseRotation(this, picture(), &angle, &antialiasing))
        return;
    process([angle, antialiasing](const QImage &s) { return PictureEdit::rotate(s, angle, antialiasing); });
}

void TUpravaF::mnVertikalniClick()
{
    process([](const QImage &s) { return PictureEdit::mirrorVertical(s); });
}

void TUpravaF::mnHorizontalniClick()
{
    process([](const QImage &s) { return PictureEdit::mirrorHorizontal(s); });
}

// ---------------------------------------------------------------------------------------------
// Text objects

int TUpravaF::pixelHeight(const QFont &font) const
{
    // At 96 dpi a 16 pt font gives trunc(96 × 16 / 72) = 21 pixels. A font set by pixel size has
    // no point size and counts as 16 pt.
    const int ppi = screen() ? int(screen()->logicalDotsPerInchY()) : 96;
    const double points = font.pointSizeF() > 0 ? font.pointSizeF() : 16;
    return int(std::trunc(ppi * points / 72.0));
}

void TUpravaF::objectsSelected()
{
    const QList<int> selected = m_view->selectedObjects();
    if (selected.isEmpty())
        return;
    // Only the first selected object is used.
    const TextObject &o = m_view->textObjects().at(selected.first());
    // The font dialog starts from the selected object's font.
    QFont f = o.font;
    // The point size stays m_font's; the name, style and other properties come from the object.
    f.setPointSize(m_font.pointSize());
    m_font = f;
}

void TUpravaF::mnPismoClick()
{
    QFont font = m_font;
    if (!chooseFont || !chooseFont(this, font))
        return;
    m_font = font;
    const int height = pixelHeight(font);
    const QList<TextObject> objects = m_view->textObjects();
    for (int i : m_view->selectedObjects()) {
        TextObject o = objects.at(i);
        o.font = font;
        // A stretched object (pixelHeight 0) stays stretched; the others take the new height.
        o.pixelHeight = o.pixelHeight == 0 ? 0 : height;
        m_view->setTextObject(i, o);
    }
    // New objects take the name, style and colour, at 16 points.
    QFont next = font;
    next.setPointSize(16);
    // After the selected objects are changed, m_font goes back to 16 points.
    m_font = next;
    m_view->newObjectTemplate.font = next;
    m_view->newObjectTemplate.pixelHeight = pixelHeight(next);
}

void TUpravaF::mnBarvaClick()
{
    QColor colour = m_textColour;
    if (!chooseColour || !chooseColour(this, colour))
        return;
    m_textColour = colour;
    m_view->newObjectTemplate.colour = colour;
    for (int i : m_view->selectedObjects()) {
        TextObject o = m_view->textObjects().at(i);
        o.colour = colour;
        m_view->setTextObject(i, o);
    }
}

void TUpravaF::mnRoztahniClick()
{
    const QList<int> selected = m_view->selectedObjects();
    // The check state is set by the pop-up before this runs: checked means stretch, which is
    // stored as pixelHeight 0.
    const bool stretch = m_cmd.mnRoztahni->isChecked();
    if (selected.isEmpty())
        return;
    TextObject o = m_view->textObjects().at(selected.first());
    o.font = m_font;
    o.pixelHeight = stretch ? 0 : pixelHeight(m_font);
    m_view->setTextObject(selected.first(), o);
}

void TUpravaF::mnOdstranClick()
{
    const QList<int> selected = m_view->selectedObjects();
    // Only the first selected object is removed.
    if (!selected.isEmpty())
        m_view->removeTextObject(selected.first());
}

// ---------------------------------------------------------------------------------------------
// Showing and closing

void TUpravaF::showEvent(QShowEvent *event)
{
    // Done on the first show because the factories set maskMode and openedFromOrder after
    // construction but before showing.
    if (!m_shownOnce) {
        m_shownOnce = true;
        m_font.setPointSize(16);
        m_view->newObjectTemplate.font = m_font;
        m_view->newObjectTemplate.pixelHeight = pixelHeight(m_font);
        m_view->newObjectTemplate.colour = m_textColour;
        const auto hideButton = [](QAction *slot, QToolButton *button) {
            slot->setVisible(false);
            button->hide();
        };
        if (maskMode) {
            m_cmd.mnSoubor->menuAction()->setVisible(false);
            hideButton(m_cmd.slotNovy, m_cmd.btNovy);
            hideButton(m_cmd.slotOtevrit, m_cmd.btOtevrit);
            hideButton(m_cmd.slotUlozit, m_cmd.btUlozit);
            // The close command exists only in mask mode.
            m_cmd.mnVlozDoMasky->setVisible(true);
            // Run again now that maskMode is known, so the save commands go off.
            UpdateMenuItems();
        }
        if (openedFromOrder) {
            hideButton(m_cmd.slotNovy, m_cmd.btNovy);
            hideButton(m_cmd.slotOtevrit, m_cmd.btOtevrit);
            m_cmd.mnNovy->setEnabled(false);
            m_cmd.mnOtevrit->setEnabled(false);
        }
    }
    QMainWindow::showEvent(event);
}

bool TUpravaF::writeMaskCut()
{
    // The selection of the picture as it is, without the text objects, always a JPEG.
    QImage cut = picture();
    if (m_view->hasSelection()) {
        const QRect r = m_view->selectionRect();
        cut = PictureEdit::crop(cut, r.left(), r.top(), r.right() + 1, r.bottom() + 1);
    }
    try {
        PictureEdit::savePicture(cut, fileName, PictureEdit::SaveFormat::Jpeg,
                                 PictureEdit::JpegSettings{80, 10});
    } catch (const PixlaneError &e) {
        m_ui.error(e.message());
        return false;
    }
    return true;
}

void TUpravaF::closeEvent(QCloseEvent *event)
{
    // A close during long work is refused, because runLong's thread is still using the window's
    // data.
    if (m_busy > 0) {
        event->ignore();
        return;
    }
    bool accept = true;
    guarded([&] {
        // In mask mode the cut is written without asking. An empty picture closes without writing.
        if (maskMode)
            accept = picture().isNull() || writeMaskCut();
        else
            accept = askSaveChanges();
    });
    if (!accept) {
        event->ignore();
        return;
    }
    // The order window is told before the picture is released.
    afterClose();
    m_view->clearTextObjects();
    m_view->setImage(QImage());
    QMainWindow::closeEvent(event);
    // Emitted last, after the cut has been written, so editMaskWindow sees the file.
    Q_EMIT closed();
}

void TUpravaF::afterClose()
{
    // Only an order window that wrote the order's picture notifies the order window.
    if (!openedFromOrder || !m_orderPictureWritten || !m_orderWindow)
        return;
    guarded([this] { m_orderWindow->pictureEdited(m_itemId); });
}
