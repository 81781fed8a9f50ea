#pragma once

#include <QCoreApplication>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>

class TDM;
struct ScaledPicture;

// Composing pictures into the windows of a mask: the catalogue's definition of a mask,
// the composition itself (background, pictures, overlay) and the results it writes.
// No windows here: TfMaska and pixlane-cli drive it.

// The largest canvas side we compose; the catalogue comes from a download.
inline constexpr int MaxMaskSide = 16384;

struct MaskWindow {
    int poradi = 0;     // PORADI: 1 for the first window, in the catalogue's order
    QRect rect;         // X1,Y1 .. X2,Y2, edges included: rect.right() == X2
    bool multi = false; // takes the pictures of a series

    // The window's size as the composition counts it: X2 − X1 and Y2 − Y1.
    int ww() const { return rect.right() - rect.left(); }
    int wh() const { return rect.bottom() - rect.top(); }
};

struct MaskDefinition {
    int id = 0;
    QSize canvas;              // the background's size, or WIDTH × HEIGHT without one
    QString background;        // full path of the background file; empty for a white canvas
    QList<MaskWindow> windows; // usable windows in PORADI order (clipped to the canvas)
    QStringList problems;      // one Czech line per window that was skipped or clipped
};

// Reads mask maskId and its windows from the master database. Throws PixlaneError when
// the mask is not there, its background name is not a plain file name or its file is
// missing or unreadable, or the canvas is not positive or above MaxMaskSide a side.
// A window that is empty or inverted is skipped and one that reaches past the canvas
// is clipped; each is named in problems.
MaskDefinition readMaskDefinition(TDM &dm, int maskId);

// The first window in PORADI order that holds the point strictly inside (X1 < x < X2,
// Y1 < y < Y2); its index in definition.windows, or -1 when none does.
int windowAt(const MaskDefinition &definition, QPoint maskPx);

// A click on the fitted picture in mask pixels: Round(x × maskW ÷ (displayedW + 1)),
// y likewise (halves to even).
QPoint toMaskPixels(QPoint client, QSize maskSize, QSize fittedDisplayed);

// What the composition window shows while pictures are loaded and saved: a status
// line, a bar for the current picture (0..100) and an overall bar shown only during
// a series. Every call is a chance for the window to process its events.
class MaskProgress
{
public:
    virtual ~MaskProgress() = default;
    // The status text; empty clears it.
    virtual void status(const QString &text) { Q_UNUSED(text) }
    // The current picture's bar, 0..100; 0 after each step.
    virtual void picture(int percent) { Q_UNUSED(percent) }
    virtual void seriesShow(int maximum) { Q_UNUSED(maximum) }
    virtual void seriesValue(int value) { Q_UNUSED(value) }
    virtual void seriesHide() {}
};

// How a series run ended.
struct MaskSeriesOutcome {
    int added = 0;    // items added before the run ended
    QList<int> items; // what addItem returned for each of them
    bool complete = false;
    QString error; // when not complete: the reason and how many items were added
};

class MaskComposer
{
    Q_DECLARE_TR_FUNCTIONS(MaskComposer)

public:
    // Adds one composed file to the order; returns the new item's number. Throws
    // PixlaneError when the order does not take it.
    using AddItem = std::function<int(const QString &file)>;

    MaskComposer();

    // Starts a composition: the background (or a white canvas) and its overlay, whose
    // transparent colour is the background colour recorded in the file (PNG bKGD),
    // black when none, white for a canvas. Throws PixlaneError for an unreadable
    // background; the composer then keeps what it had.
    void load(const MaskDefinition &definition, MaskProgress *progress = nullptr);

    const MaskDefinition &definition() const { return m_definition; }
    bool isLoaded() const { return !m_composition.isNull(); }
    // The picture being composed (RGB32), as the window shows it.
    const QImage &composition() const { return m_composition; }
    // The overlay's transparent colour.
    QRgb transparentColour() const { return m_transparent; }

    // Draws a picture into window windowIndex: centred crop to the window's proportions,
    // Lanczos (support 3) to (ww + 3) × (wh + 3), its top-left (ww + 1) × (wh + 1) at
    // (X1, Y1), then the overlay. A missing or unreadable file throws PixlaneError
    // and leaves the composition as it was.
    void placePicture(int windowIndex, const QString &file, MaskProgress *progress = nullptr);

    // Writes the composition as the editor's JPEG (quality 80, smoothing 10) to
    // "Masca_<ID>.JPG" in the client's private temporary folder; returns its path.
    QString writeSingleResult(MaskProgress *progress = nullptr);

    // For n = 0, 1, …: file n in every multi window, written to "Masca_<n>.JPG" in the
    // private temporary folder and handed to addItem. Stops at the first picture that
    // cannot be read or added.
    MaskSeriesOutcome composeSeries(const QStringList &files, const AddItem &addItem,
                                    MaskProgress *progress = nullptr);

    // The folder results are written to; the client's private temporary folder unless
    // set (tests, pixlane-cli).
    void setOutputFolder(const QString &folder) { m_outputFolder = folder; }
    QString outputFolder() const;

private:
    ScaledPicture loadPicture(const QString &file, int scale, MaskProgress *progress);
    void place(const MaskWindow &window, const ScaledPicture &picture, const QString &file,
               MaskProgress *progress);
    void applyOverlay(const QRect &changed);
    QString writeResult(const QString &name, MaskProgress *progress);

    MaskDefinition m_definition;
    QImage m_composition;
    QImage m_overlay;
    QRgb m_transparent = 0xff000000;
    QString m_outputFolder;
};
