#pragma once

#include <QPoint>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QString>

class TDM;
class TArchiv;

// The preview of how an order item's picture comes out of the laboratory for its
// print product: the picture fitted to the product's proportions in one of three
// ways and stretched into a small box one of whose sides is 300 pixels.

// The item's format (Modifikator >> 3 & 3).
enum OutputFormat : int { OutputPanorama = 0, OutputCrop = 1, OutputWhiteBorders = 2 };

// The name the client gives the preview file inside its private temporary folder.
inline const QString OutputFileName = QStringLiteral("OUT.JPG");

// Where the picture goes. Coordinates are in pixels of the whole picture as its
// header gives it, whatever scale it is later decoded at.
struct RenderPlan {
    QSize box;           // the output picture, Bw × Bh
    bool turned = false; // the product's box was turned to follow the picture
    bool white = false;  // a format we do not know: a white picture of the box's size
    QRect source;        // the part of the picture used (all of it unless cropped)
    QSize canvas;        // the source, or the source padded with white; stretched to the box
    QPoint offset;       // where the source sits on the canvas

    // Where the source lands in the output once the canvas is stretched to the box.
    QRectF target() const;
    bool operator==(const RenderPlan &) const = default;
};

// Round as the picture geometry does everywhere: to nearest, halves to even, in
// extended precision; far out-of-range values are clamped instead of overflowing.
int roundHalfEven(long double value);

// The product has a size unless the 32-bit product of its sides is 0 (it wraps
// as the catalogue's integers always did).
bool productHasSize(int sirka, int vyska);

// The geometry for a product of sirka × vyska, a picture of the given size and a
// format. Ratios in long double (x87 extended on our targets), the ratio before
// the product; Trunc drops the fraction, Round goes to even on halves.
// A box side is kept within 1..65500, what a JPEG can hold.
// Needs productHasSize(sirka, vyska) and a non-empty picture.
RenderPlan planOutput(int sirka, int vyska, QSize picture, int format);

// The largest JPEG DCT scale (8, 4, 2, else 1) at which the decoded picture,
// picture / scale rounded down, still has at least as many pixels across the
// used source as the output has across its target.
int jpegDecodeScale(const RenderPlan &plan, QSize picture);

// Text of the picture written when the archive picture is missing or unreadable.
QString outputUnavailableText();

// Renders archive picture archiveId for work code `work` in `format` into outFile
// (baseline JPEG, quality 60, smoothing 50) and returns outFile in every case.
// - A work not in the catalogue writes nothing.
// - A product without a size writes a white 300 × 150 picture.
// - A missing or unreadable archive picture writes a grey 300 × 200 placeholder,
//   so a preview of an earlier item never stays on screen.
// Progress goes to dm.ui(); the window is hidden again on every way out.
// Database and write failures throw PixlaneError.
QString RenderOutput(TDM &dm, const TArchiv &archiv, int archiveId, int work, int format,
                     const QString &outFile);
