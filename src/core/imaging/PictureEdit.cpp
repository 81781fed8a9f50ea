/*
 * Image editing and file handling for the editor: crop, quarter turns, mirroring, negative, grey
 * scale, black-and-white and true-colour conversion, white fills, pasting, aspect-locked
 * selections, opening and saving. Every edit takes a QImage by value and returns the result, so
 * the caller's copy stays untouched for undo. Large true-colour results are allocated by
 * newPicture in anonymous mappings that may use huge pages; writable, crop, quarterTurn, clear,
 * flattenOntoWhite and the JPEG decoder all allocate through it. 1-bit pictures stay 1-bit:
 * keepingKind sends them through RGB32 and asMono brings them back with index 0 black. loadPicture
 * turns away Windows vector and video files first, then tries a direct libjpeg decode, then the
 * general reader.
 */
#include "PictureEdit.h"

#include "FileNames.h"
#include "ImageHeader.h"
#include "PictureReader.h"
#include "PictureSave.h"
#include "PixlaneError.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <limits>

#include <cstdio> // jpeglib.h wants FILE declared first
#include <sys/mman.h>
#include <unistd.h>

#include <jpeglib.h>

namespace PictureEdit
{

namespace
{

// Ratios are multiplied in 80-bit extended precision, as the output rendering does:
// Trunc(1500 × (10 ÷ 15)) is then 999 as it always was, not 1000.
using Real = long double;

// The general reader's limit on a decoded picture (PictureReader.cpp).
constexpr qint64 DecodeBudget = qint64(512) * 1024 * 1024;

// Both bit orders of 1-bit storage count as mono; the rest of the file uses this to keep such
// pictures in their kind.
bool isMono(const QImage &picture)
{
    return picture.format() == QImage::Format_Mono || picture.format() == QImage::Format_MonoLSB;
}

// The editor's true-colour formats; anything else (indexed, 16-bit, RGB888 …) is
// brought to one of them before a pixel loop.
QImage asTrueColour(QImage picture)
{
    // Whether the result is ARGB32 or RGB32 depends only on whether the source has an alpha
    // channel, so transparency survives the conversion and opaque pictures never gain an alpha
    // byte.
    const QImage::Format wanted = picture.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32;
    if (picture.format() != wanted)
        picture.convertTo(wanted);
    return picture;
}

// 1-bit pictures keep the plain black-and-white palette, index 0 black.
QImage asMono(const QImage &picture)
{
    // The threshold conversion can produce a table with white at index 0. In that case the pixels
    // are inverted and the table is swapped, so the picture looks the same but index 0 is black.
    // clear and other callers depend on that layout.
    QImage mono = picture.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
    if (mono.color(0) != qRgb(0, 0, 0) && mono.colorCount() == 2 && mono.color(1) == qRgb(0, 0, 0)) {
        mono.invertPixels();
        mono.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    }
    return mono;
}

// Operations that only exist for true colour run on a 1-bit picture through true
// colour and back; its two colours survive the round trip exactly.
template <typename Op> QImage keepingKind(QImage picture, Op op)
{
    // A true-colour picture reaches op already in ARGB32 or RGB32. A mono one reaches it as RGB32
    // and is thresholded back to 1 bit afterwards, so op may write plain QRgb words in both cases.
    if (!isMono(picture))
        return op(asTrueColour(std::move(picture)));
    return asMono(op(picture.convertToFormat(QImage::Format_RGB32)));
}

// 16-bit fixed-point weights of 0.299, 0.587 and 0.114; they sum to 65536.
inline int luminance(QRgb p)
{
    // The +32768 rounds to nearest. Pure red gives (255·19595 + 32768) >> 16 = 76, and pure white
    // gives 255.
    return (qRed(p) * 19595 + qGreen(p) * 38470 + qBlue(p) * 7471 + 32768) >> 16;
}

// 2 MiB. It is both the alignment of the pixel buffer and the extra length mapped so that
// alignment is always possible.
constexpr size_t HugePage = size_t(2) << 20;

// Owned by a QImage made in newPicture. It keeps the original mapping address and length, because
// munmap needs those and not the aligned pixel pointer.
struct Mapping {
    void *base;
    size_t length;
};

// Called by Qt when the last QImage sharing the buffer lets go of it. It unmaps the whole region
// and frees the record, so each Mapping is freed exactly once.
void unmapPicture(void *info)
{
    auto *mapping = static_cast<Mapping *>(info);
    ::munmap(mapping->base, mapping->length);
    delete mapping;
}

// The picture to be changed in place: itself when nothing else shares it, else a
// copy in newPicture's memory (an undo copy keeps the old one).
QImage writable(QImage picture)
{
    // Nothing to copy when the picture is null or unshared. Sub-byte formats are returned as they
    // are, since the row copy below works in whole bytes and newPicture hands them to Qt anyway.
    if (picture.isNull() || picture.isDetached() || picture.depth() < 8)
        return picture;
    QImage own = newPicture(picture.size(), picture.format());
    if (own.isNull())
        throw PixlaneError(QCoreApplication::translate("PictureEdit", "Na úpravu obrázku není dost paměti."));
    own.setDotsPerMeterX(picture.dotsPerMeterX());
    own.setDotsPerMeterY(picture.dotsPerMeterY());
    // The copy covers the shorter of the two strides, so rows are copied in full without reading
    // or writing past either buffer.
    const size_t bytes = size_t(std::min(own.bytesPerLine(), picture.bytesPerLine()));
    for (int y = 0; y < picture.height(); ++y)
        std::memcpy(own.scanLine(y), picture.constScanLine(y), bytes);
    return own;
}

// A quarter turn of a 32-bit picture, counter-clockwise (90) or clockwise (270),
// in tiles so that both pictures are walked through the cache, not across it.
QImage quarterTurn(const QImage &source, bool counterClockwise)
{
    // The turned picture is height × width. A 4000×3000 source gives a 3000×4000 target.
    const int width = source.width(), height = source.height();
    QImage turned = newPicture(QSize(height, width), source.format());
    if (turned.isNull())
        throw PixlaneError(
            QCoreApplication::translate("PictureEdit", "Na otočení obrázku není dost paměti."));
    // The resolution swaps axes together with the pixels, so a picture with different horizontal
    // and vertical density keeps its physical size.
    turned.setDotsPerMeterX(source.dotsPerMeterY());
    turned.setDotsPerMeterY(source.dotsPerMeterX());
    // 64 × 64 pixels of 4 bytes each is 16 KiB per tile, which keeps one tile of source and target
    // near each other in the cache.
    constexpr int Tile = 64;
    const uchar *in = source.constBits();
    const qsizetype inStride = source.bytesPerLine();
    uchar *out = turned.bits();
    const qsizetype outStride = turned.bytesPerLine();
    for (int ty = 0; ty < height; ty += Tile) {
        const int yEnd = std::min(height, ty + Tile);
        for (int tx = 0; tx < width; tx += Tile) {
            const int xEnd = std::min(width, tx + Tile);
            for (int x = tx; x < xEnd; ++x) {
                // Counter-clockwise the column x becomes the row width-1-x, read top to
                // bottom; clockwise it becomes the row x, read bottom to top.
                if (counterClockwise) {
                    // Example with width 4000: source column 0 ends up as the last target row, and
                    // source pixel (0, y) goes to target (y, 3999).
                    auto *row = reinterpret_cast<quint32 *>(out + outStride * (width - 1 - x));
                    for (int y = ty; y < yEnd; ++y)
                        row[y] = reinterpret_cast<const quint32 *>(in + inStride * y)[x];
                } else {
                    // Example with height 3000: source pixel (x, 0) goes to target (2999, x),
                    // because the rows are filled from the right.
                    auto *row = reinterpret_cast<quint32 *>(out + outStride * x);
                    for (int y = ty; y < yEnd; ++y)
                        row[height - 1 - y] = reinterpret_cast<const quint32 *>(in + inStride * y)[x];
                }
            }
        }
    }
    return turned;
}

} // namespace

// --- Processing commands -------------------------------------------------------------

QImage newPicture(QSize size, QImage::Format format)
{
    // An empty size gives a null picture, which every caller treats as a memory failure.
    if (size.isEmpty())
        return QImage();
    // bitsPerPixel comes from the format, so RGB32 and ARGB32 give 32 and Mono gives 1.
    const int depth = QImage::toPixelFormat(format).bitsPerPixel();
    // Rows are padded to whole 32-bit words, as Qt expects. A 1000-pixel RGB32 row is (32000 + 31)
    // / 32 · 4 = 4000 bytes, and a 10-pixel mono row is 4 bytes.
    const qint64 bytesPerLine = (qint64(size.width()) * depth + 31) / 32 * 4;
    const qint64 bytes = bytesPerLine * size.height();
    // Small pictures and pictures with a colour table take Qt's own memory.
    if (bytes < qint64(8) << 20 || depth < 8 || bytesPerLine > std::numeric_limits<int>::max())
        return QImage(size, format);
    // Example: 2000 × 1500 RGB32 is 12,000,000 bytes, which is at least 8 MiB, so it is mapped
    // with 2 MiB extra. The spare space guarantees that an aligned block of the full size fits
    // inside the mapping.
    const size_t length = size_t(bytes) + HugePage;
    void *base = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED)
        return QImage();
    // Rounds base up to the next 2 MiB boundary by adding HugePage − 1 and clearing the low bits.
    // A base that is already aligned stays where it is.
    auto *aligned = reinterpret_cast<uchar *>((reinterpret_cast<quintptr>(base) + HugePage - 1) &
                                              ~quintptr(HugePage - 1));
    ::madvise(aligned, size_t(bytes), MADV_HUGEPAGE); // only advice: without it, ordinary pages
    // Handing unmapPicture and this record to QImage makes the picture own the mapping. Copies of
    // the QImage share it until the last one goes away.
    auto *mapping = new Mapping{base, length};
    return QImage(aligned, size.width(), size.height(), qsizetype(bytesPerLine), format, unmapPicture,
                  mapping);
}

// The rectangle is normalised and clipped to the picture. A selection partly outside is cut to the
// overlap, and one wholly outside is refused.
QImage crop(QImage picture, const QRect &rect)
{
    const QRect part = rect.normalized() & picture.rect();
    if (part.isEmpty())
        throw PixlaneError(
            QCoreApplication::translate("PictureEdit", "Výběr leží mimo obrázek, není co oříznout."));
    // Cropping to the whole picture returns it unchanged, without a copy.
    if (part == picture.rect())
        return picture;
    // Sub-byte rows cannot be copied with a byte offset, so Qt's own copy handles 1-bit pictures.
    if (picture.depth() < 8)
        return picture.copy(part);
    QImage cut = newPicture(part.size(), picture.format());
    if (cut.isNull())
        throw PixlaneError(
            QCoreApplication::translate("PictureEdit", "Na oříznutí obrázku není dost paměti."));
    cut.setDotsPerMeterX(picture.dotsPerMeterX());
    cut.setDotsPerMeterY(picture.dotsPerMeterY());
    // The byte width and byte offset assume whole-byte pixels, which the depth check above
    // guarantees. At 32 bits, x = 100 and width 500 give offset 400 and 2000 bytes per row.
    const qsizetype bytes = qsizetype(part.width()) * (picture.depth() / 8);
    const qsizetype offset = qsizetype(part.x()) * (picture.depth() / 8);
    for (int y = 0; y < part.height(); ++y)
        std::memcpy(cut.scanLine(y), picture.constScanLine(part.y() + y) + offset, size_t(bytes));
    return cut;
}

// The corners are taken as edges. (10, 20, 110, 70) becomes a 100 × 50 rectangle from (10, 20),
// and swapped corners give the same result.
QImage crop(QImage picture, int x1, int y1, int x2, int y2)
{
    // Normalised by hand: QRect's own normalisation counts x2 as a pixel inside.
    const int left = std::min(x1, x2), right = std::max(x1, x2);
    const int top = std::min(y1, y2), bottom = std::max(y1, y2);
    return crop(std::move(picture), QRect(left, top, right - left, bottom - top));
}

// antialias has no effect, since only right angles are accepted and those turns are exact pixel
// moves.
QImage rotate(QImage picture, int degrees, bool antialias)
{
    Q_UNUSED(antialias)
    if (degrees != 0 && degrees != 90 && degrees != 180 && degrees != 270)
        throw PixlaneError(QCoreApplication::translate(
            "PictureEdit", "Obrázek lze otočit jen o 0, 90, 180 nebo 270 stupňů."));
    if (degrees == 0 || picture.isNull())
        return picture;
    // A half turn is a mirror on both axes, which keeps any format, so it needs neither
    // keepingKind nor quarterTurn.
    if (degrees == 180)
        return writable(std::move(picture)).mirrored(true, true);
    // quarterTurn reads 32-bit words, so keepingKind supplies RGB32 or ARGB32 and brings a 1-bit
    // picture back afterwards. 90 turns counter-clockwise and 270 clockwise.
    return keepingKind(std::move(picture), [&](QImage p) { return quarterTurn(p, degrees == 90); });
}

QImage mirrorVertical(QImage picture)
{
    return writable(std::move(picture)).mirrored(false, true);
}

QImage mirrorHorizontal(QImage picture)
{
    return writable(std::move(picture)).mirrored(true, false);
}

// A mono picture is inverted in its own format, which swaps black and white pixels. Other formats
// are made true colour first. InvertRgb leaves the alpha byte unchanged.
QImage negative(QImage picture)
{
    if (!isMono(picture))
        picture = asTrueColour(std::move(picture));
    picture = writable(std::move(picture));
    picture.invertPixels(QImage::InvertRgb);
    return picture;
}

QImage greyScale(QImage picture)
{
    // A 1-bit picture is already grey, so it is returned as it is. This also avoids a round trip
    // that would gain nothing.
    if (isMono(picture) || picture.isNull())
        return picture;
    picture = writable(asTrueColour(std::move(picture)));
    const int width = picture.width();
    for (int y = 0; y < picture.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const QRgb p = row[x];
            const uint g = uint(luminance(p));
            // The alpha byte is kept and all three colour channels get the luminance, so pure red
            // becomes 0xff4c4c4c.
            row[x] = (p & 0xff000000u) | (g << 16) | (g << 8) | g;
        }
    }
    return picture;
}

bool isBlackAndWhite(const QImage &picture)
{
    // Depth 1 covers both mono bit orders. These two checks decide which of the conversion
    // commands has anything to do.
    return !picture.isNull() && picture.depth() == 1;
}

bool isTrueColour(const QImage &picture)
{
    return !picture.isNull() && picture.depth() >= 24;
}

QImage toBlackAndWhite(QImage picture)
{
    // Only pictures of 24 bits or more are converted. 1-bit and other indexed pictures come back
    // unchanged.
    if (!isTrueColour(picture))
        return picture;
    picture = asTrueColour(std::move(picture));
    const int width = picture.width(), height = picture.height();
    QImage mono(width, height, QImage::Format_Mono);
    if (mono.isNull())
        throw PixlaneError(QCoreApplication::translate("PictureEdit", "Na převod obrázku není dost paměti."));
    // The colour table is set explicitly, so a set bit means white. This matches the index-0-black
    // layout that asMono also keeps.
    mono.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    mono.setDotsPerMeterX(picture.dotsPerMeterX());
    mono.setDotsPerMeterY(picture.dotsPerMeterY());
    const bool alpha = picture.hasAlphaChannel();
    for (int y = 0; y < height; ++y) {
        const auto *in = reinterpret_cast<const QRgb *>(picture.constScanLine(y));
        uchar *out = mono.scanLine(y);
        // Each row is cleared first, so only bits for light pixels are set and the padding bits at
        // the row end stay zero.
        std::fill(out, out + (width + 7) / 8, uchar(0));
        for (int x = 0; x < width; ++x) {
            int lum = luminance(in[x]);
            if (alpha) {
                const int a = qAlpha(in[x]);
                // Transparency is blended toward white. Fully transparent gives (0 + 255·255 +
                // 127) / 255 = 255, which is white. A fully opaque pixel keeps its luminance.
                lum = (lum * a + 255 * (255 - a) + 127) / 255;
            }
            // Luminance 128 or more becomes white. Pixels are packed most significant bit first,
            // so x = 9 sets 0x40 in byte 1.
            if (lum >= 128)
                out[x >> 3] |= uchar(0x80 >> (x & 7));
        }
    }
    return mono;
}

QImage toTrueColour(QImage picture)
{
    // Only depth-1 pictures are widened. Any other picture is returned unchanged.
    if (!isBlackAndWhite(picture))
        return picture;
    return picture.convertToFormat(QImage::Format_RGB32);
}

QImage clear(QImage picture)
{
    if (isMono(picture)) {
        // Fills with the palette index that holds white. Index 0 is used when that entry is white,
        // otherwise index 1, so the result is all white whichever layout the table has.
        picture.fill(picture.color(0) == qRgb(255, 255, 255) ? 0 : 1);
        return picture;
    }
    // True-colour clearing builds a fresh white picture of the same size, with alpha kept if
    // present, instead of painting over a picture that may be shared.
    QImage white =
        newPicture(picture.size(), picture.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (white.isNull())
        throw PixlaneError(QCoreApplication::translate("PictureEdit", "Na úpravu obrázku není dost paměti."));
    white.setDotsPerMeterX(picture.dotsPerMeterX());
    white.setDotsPerMeterY(picture.dotsPerMeterY());
    white.fill(qRgb(255, 255, 255));
    return white;
}

QImage newCanvas()
{
    // A new document is a 300 × 300 opaque white picture.
    QImage canvas(300, 300, QImage::Format_RGB32);
    canvas.fill(qRgb(255, 255, 255));
    return canvas;
}

QImage flattenOntoWhite(QImage picture)
{
    if (picture.isNull())
        return picture;
    // Pictures without alpha only need RGB32, and are returned without a copy when they are
    // already in it.
    if (!picture.hasAlphaChannel())
        return picture.format() == QImage::Format_RGB32 ? picture
                                                        : picture.convertToFormat(QImage::Format_RGB32);
    QImage flat = newPicture(picture.size(), QImage::Format_RGB32);
    if (flat.isNull())
        throw PixlaneError(QCoreApplication::translate("PictureEdit", "Na převod obrázku není dost paměti."));
    flat.setDotsPerMeterX(picture.dotsPerMeterX());
    flat.setDotsPerMeterY(picture.dotsPerMeterY());
    // The white fill goes down first and the picture is drawn over it with the default source-over
    // mode, so partly transparent pixels blend toward white.
    flat.fill(qRgb(255, 255, 255));
    QPainter painter(&flat);
    painter.drawImage(0, 0, picture);
    painter.end();
    return flat;
}

// --- Clipboard helpers ---------------------------------------------------------------

QImage copySelection(const QImage &picture, const QRect &bounding)
{
    const QRect part = bounding.normalized() & picture.rect();
    // An empty or outside selection copies the whole picture.
    if (bounding.isEmpty() || part.isEmpty())
        return picture;
    return picture.copy(part);
}

QImage fillWhite(QImage picture, const QRect &area)
{
    const QRect part = area.normalized() & picture.rect();
    // Nothing to fill when the rectangle misses the picture. Otherwise the clipped rectangle is
    // painted.
    if (part.isEmpty())
        return picture;
    return keepingKind(std::move(picture), [&](QImage p) {
        QPainter painter(&p);
        // Source mode writes opaque white over every covered pixel, alpha included, instead of
        // blending with what was there.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(part, QColor(255, 255, 255));
        painter.end();
        return p;
    });
}

QImage fillWhite(QImage picture, const QPainterPath &area)
{
    // An empty path leaves the picture as it is. Parts of the path outside the picture are clipped
    // by the painter.
    if (area.isEmpty())
        return picture;
    return keepingKind(std::move(picture), [&](QImage p) {
        QPainter painter(&p);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillPath(area, QColor(255, 255, 255));
        painter.end();
        return p;
    });
}

QImage fillWhiteMasked(QImage picture, const QImage &mask)
{
    if (mask.isNull())
        return picture;
    QImage selected;
    // A 1-bit mask is widened to one byte per pixel. Any index other than 0 counts as selected,
    // whatever colour the table gives it.
    if (mask.depth() == 1) {
        selected = QImage(mask.size(), QImage::Format_Grayscale8);
        for (int y = 0; y < mask.height(); ++y) {
            uchar *out = selected.scanLine(y);
            for (int x = 0; x < mask.width(); ++x)
                out[x] = mask.pixelIndex(x, y) ? 255 : 0;
        }
    } else if (mask.format() == QImage::Format_Alpha8 || mask.format() == QImage::Format_Grayscale8) {
        // These 8-bit formats already have one byte per pixel and are used as they are. Any other
        // format is reduced to its alpha channel, so only non-zero alpha selects.
        selected = mask;
    } else {
        selected = mask.convertToFormat(QImage::Format_Alpha8);
    }
    return keepingKind(std::move(picture), [&](QImage p) {
        // Only the overlap of mask and picture is visited, so a mask of a different size fills
        // just the shared corner region.
        const int width = std::min(p.width(), selected.width());
        const int height = std::min(p.height(), selected.height());
        for (int y = 0; y < height; ++y) {
            const uchar *m = selected.constScanLine(y);
            auto *row = reinterpret_cast<QRgb *>(p.scanLine(y));
            for (int x = 0; x < width; ++x)
                if (m[x])
                    row[x] = 0xffffffffu;
        }
        return p;
    });
}

QImage paste(const QImage &clipboard)
{
    // A pasted picture becomes the whole document. Mono stays mono, null stays null, and
    // everything else becomes RGB32 or ARGB32.
    if (clipboard.isNull() || isMono(clipboard))
        return clipboard;
    return asTrueColour(clipboard);
}

QImage pasteIntoSelection(QImage picture, const QImage &clipboard, const QRect &bounding)
{
    const QRect target = bounding.normalized();
    if (target.isEmpty() || picture.isNull())
        return paste(clipboard);
    if (clipboard.isNull())
        return picture;
    // A pasted colour picture makes a 1-bit picture true colour; the user pasted colours.
    if (isMono(picture))
        picture = picture.convertToFormat(QImage::Format_RGB32);
    picture = asTrueColour(std::move(picture));
    // The clipboard is stretched to exactly the selection's size, ignoring its own proportions. A
    // 200 × 100 clip pasted into 50 × 50 is squeezed horizontally.
    const QImage stretched = clipboard.scaled(target.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QPainter painter(&picture);
    // Source mode copies the pasted pixels over the selection, alpha included.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(target.topLeft(), stretched);
    painter.end();
    return picture;
}

// --- Selection and ratio lock --------------------------------------------------------

double presetRatioForProduct(int productSirka, int productVyska, QSize picture)
{
    // Gives a height ÷ width ratio for initialSelection and lockRatio, or 0 for unusable input.
    // Those two treat 0 as no lock.
    if (productSirka <= 0 || productVyska <= 0 || picture.isEmpty())
        return 0;
    const bool pictureWide = picture.width() > picture.height();
    const bool pictureTall = picture.height() > picture.width();
    const bool crossed =
        (productSirka < productVyska && pictureWide) || (productSirka > productVyska && pictureTall);
    // Example: 10 and 15 with a wide 1500 × 1000 picture is crossed, giving 10 ÷ 15 ≈ 0.667. With
    // a tall 1000 × 1500 picture it is not crossed, giving 15 ÷ 10 = 1.5. The selection thus lies
    // the same way as the picture.
    return crossed ? double(productSirka) / productVyska : double(productVyska) / productSirka;
}

double presetRatioForMaskWindow(int x1, int y1, int x2, int y2)
{
    // The widening to 64 bits avoids overflow for corners far apart. Reversed or zero-size windows
    // give 0, meaning no ratio.
    const qint64 width = qint64(x2) - x1, height = qint64(y2) - y1;
    if (width <= 0 || height <= 0)
        return 0;
    return double(height) / double(width);
}

std::optional<Selection> initialSelection(QSize picture, double ratio)
{
    // A ratio that is zero, negative, NaN or infinite gives no selection. The negated comparison
    // also catches NaN.
    if (!(ratio > 0) || !std::isfinite(ratio) || picture.isEmpty())
        return std::nullopt;
    const Real r = ratio;
    const qint64 w = picture.width(), h = picture.height();
    // Example: a 3000 × 4000 picture with ratio 1 is taller than the ratio, so a full-width band
    // 3000 high is centred: {0, 500, 3000, 3500}.
    if (Real(h) / Real(w) >= r) {
        const qint64 cut = std::min<qint64>(h, qint64(std::trunc(Real(w) * r)));
        const qint64 y = (h - cut) / 2;
        return Selection{0, int(y), int(w), int(y + cut)};
    }
    // Example: a 4000 × 3000 picture with ratio 1 gives a full-height band 3000 wide, centred:
    // {500, 0, 3500, 3000}.
    const qint64 cut = std::min<qint64>(w, qint64(std::trunc(Real(h) * (1 / r))));
    const qint64 x = (w - cut) / 2;
    return Selection{int(x), 0, int(x + cut), int(h)};
}

Selection lockRatio(const Selection &drawn, double ratio, QSize picture)
{
    if (!(ratio > 0) || !std::isfinite(ratio) || picture.isEmpty())
        return drawn;
    const Real r = ratio;
    const qint64 width = picture.width(), height = picture.height();
    // Only x1, y1 and x2 of the drawn selection are used. The height is derived from the width and
    // ratio, and negative starts are clamped to 0.
    qint64 x1 = std::max(drawn.x1, 0), y1 = std::max(drawn.y1, 0);
    const auto round = [](Real v) { return qint64(std::nearbyint(v)); }; // halves to even
    qint64 w = std::llabs(qint64(drawn.x2) - x1);
    // A selection wider than the picture would push x1 below zero.
    w = std::min(w, width);
    // Example: picture 1000 × 800, drawn from x 100 to 700, ratio 0.75. This gives w = 600 and h =
    // 450, so the selection is {100, y1, 700, y1 + 450}.
    qint64 h = round(Real(w) * r);
    // The picture's current height, not the file's: after a crop or rotation they differ.
    if (height < h) {
        h = height;
        // Example: picture 1000 × 400, a full-width drag, ratio 0.75. h = 750 exceeds 400, so h =
        // 400 and w = round(533.3) = 533.
        w = std::min(width, round(Real(h) / r));
    }
    // The box is moved back inside rather than shrunk. In the second example y1 = 100 would become
    // 0, keeping the 400-high box within the picture.
    if (x1 + w > width)
        x1 = width - w;
    if (y1 + h > height)
        y1 = height - h;
    return Selection{int(x1), int(y1), int(x1 + w), int(y1 + h)};
}

QString selectionStatusText(const Selection &s)
{
    // For {10, 20, 310, 220} the text is "10x20  310x220", with two spaces between the corners.
    return QStringLiteral("%1x%2  %3x%4").arg(s.x1).arg(s.y1).arg(s.x2).arg(s.y2);
}

// --- Opening ---------------------------------------------------------------------------

QString openFilter()
{
    // The first entry lists every suffix. EMF, WMF and AVI are offered here, but loadPicture
    // refuses them with a message telling the user to save as JPEG, PNG or TIFF.
    static const QString filter =
        QStringList{
            QStringLiteral(
                "All graphics (*.jpg *.jpeg *.jpe *.gif *.tif *.tiff *.pcx *.png *.bmp *.dib *.emf *.wmf "
                "*.ico *.cur *.avi)"),
            QStringLiteral("JPEG Bitmap (JPG) (*.jpg *.jpeg *.jpe)"),
            QStringLiteral("CompuServe Bitmap (GIF) (*.gif)"),
            QStringLiteral("TIFF Bitmap (TIF) (*.tif *.tiff)"),
            QStringLiteral("PaintBrush (PCX) (*.pcx)"),
            QStringLiteral("Portable Network Graphics (PNG) (*.png)"),
            QStringLiteral("Windows Bitmap (BMP) (*.bmp *.dib)"),
            QStringLiteral("OS/2 Bitmap (BMP) (*.bmp)"),
            QStringLiteral("Enhanced Windows Metafile (EMF) (*.emf)"),
            QStringLiteral("Windows Metafile (WMF) (*.wmf)"),
            QStringLiteral("Windows Icon (ICO) (*.ico)"),
            QStringLiteral("Windows Cursor (CUR) (*.cur)"),
            QStringLiteral("Video for Windows (AVI) (*.avi)"),
        }
            .join(QStringLiteral(";;"));
    return filter;
}

namespace
{

// Windows' own formats that have no reader here: recognised by content, and by
// extension for a file whose content says nothing better.
QString unreadableFormat(const QString &path)
{
    // Only a regular file is read (a FIFO would block); the reader words the refusal.
    const int fd = openRegularFile(path);
    // A file that cannot be opened as a regular file is not judged here. The later readers report
    // the problem.
    if (fd < 0)
        return {};
    QByteArray head(64, '\0');
    const ssize_t got = ::read(fd, head.data(), size_t(head.size()));
    closeFile(fd);
    // A short or failed read leaves fewer bytes, and le32 returns 0 past the end, so tiny files
    // match no signature.
    head.truncate(std::max<qsizetype>(0, got));
    const auto le32 = [&](int at) {
        return head.size() >= at + 4 ? qFromLittleEndian<quint32>(head.constData() + at) : 0u;
    };
    // The first 32-bit word being 1 together with the bytes " EMF" at offset 40 identifies EMF.
    if (le32(0) == 1 && head.mid(40, 4) == " EMF")
        return QStringLiteral("EMF");
    // WMF is recognised by any of three fixed leading byte sequences.
    if (head.startsWith("\xD7\xCD\xC6\x9A") || ((head.startsWith(QByteArray("\x01\x00\x09\x00", 4)) ||
                                                 head.startsWith(QByteArray("\x02\x00\x09\x00", 4)))))
        return QStringLiteral("WMF");
    // A RIFF container whose form type at offset 8 reads "AVI " is a video.
    if (head.startsWith("RIFF") && head.mid(8, 4) == "AVI ")
        return QStringLiteral("AVI");
    const QString suffix = QFileInfo(path).suffix().toLower();
    // The suffix is only used when the content is no format detectFormat knows. The result is the
    // upper-case suffix, which matches the three names loadPicture looks for.
    if (suffix == QLatin1String("emf") || suffix == QLatin1String("wmf") || suffix == QLatin1String("avi")) {
        // A real picture under a wrong name still opens.
        if (detectFormat(head) == PictureFormat::Unknown)
            return suffix.toUpper();
    }
    return {};
}

// The editor's usual picture, a camera JPEG, decoded by libjpeg-turbo straight into
// the RGB32 rows (B, G, R, X in memory) without an intermediate copy. Nothing when
// the file is not a plain JPEG this path takes (CMYK, damaged header, too large):
// the general reader then decides and words the error.
struct JpegSource {
    // The error manager comes first, so the j_common_ptr's err field, which points at it, can be
    // cast back to the whole JpegSource in onJpegError.
    jpeg_error_mgr error{};
    std::jmp_buf jump{};
};

[[noreturn]] void onJpegError(j_common_ptr c)
{
    // libjpeg's fatal errors jump back into decodeJpeg instead of exiting the process.
    std::longjmp(reinterpret_cast<JpegSource *>(c->err)->jump, 1);
}

// No object with a destructor lives between setjmp and a libjpeg call in here.
bool decodeJpeg(std::FILE *file, QImage *out)
{
    // Value-initialised so that jpeg_destroy_decompress is harmless even when the error jump
    // happens before jpeg_create_decompress finishes.
    jpeg_decompress_struct d{};
    JpegSource source;
    d.err = jpeg_std_error(&source.error);
    source.error.error_exit = onJpegError;
    source.error.output_message = [](j_common_ptr) {}; // warnings (a truncated tail) are no failure
    // Every fatal error after this point lands here. The decoder is destroyed, a partly filled
    // picture is dropped, and false sends loadPicture on to the general reader.
    if (setjmp(source.jump)) {
        jpeg_destroy_decompress(&d);
        *out = QImage();
        return false;
    }
    jpeg_create_decompress(&d);
    jpeg_stdio_src(&d, file);
    jpeg_read_header(&d, TRUE);
    // Only YCbCr, RGB and grey JPEGs use this path. CMYK and other colour spaces are left to the
    // general reader.
    const bool plainColours = d.jpeg_color_space == JCS_YCbCr || d.jpeg_color_space == JCS_RGB ||
                              d.jpeg_color_space == JCS_GRAYSCALE;
    // 4 bytes per pixel against 512 MiB. Example: 12000 × 12000 · 4 = 576,000,000 bytes, which is
    // over the limit, so the file goes to the general reader.
    if (!plainColours || qint64(d.image_width) * d.image_height * 4 > DecodeBudget) {
        jpeg_destroy_decompress(&d);
        return false;
    }
    // The order is chosen per byte order, so each pixel lands as the 32-bit word RGB32 stores on
    // either endianness.
    d.out_color_space = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? JCS_EXT_BGRX : JCS_EXT_XRGB;
    jpeg_start_decompress(&d);
    *out = newPicture(QSize(int(d.output_width), int(d.output_height)), QImage::Format_RGB32);
    if (out->isNull()) {
        jpeg_destroy_decompress(&d);
        return false;
    }
    // JFIF density units 1 and 2 are per inch and per centimetre. 300 dpi becomes lround(300 /
    // 0.0254) = 11811 dots per metre. Other units, or zero densities, leave Qt's default
    // resolution.
    if (d.density_unit == 1 || d.density_unit == 2) {
        const double perMetre = d.density_unit == 1 ? 1 / 0.0254 : 100.0;
        if (d.X_density > 0 && d.Y_density > 0) {
            out->setDotsPerMeterX(int(std::lround(d.X_density * perMetre)));
            out->setDotsPerMeterY(int(std::lround(d.Y_density * perMetre)));
        }
    }
    uchar *bits = out->bits();
    const qsizetype stride = out->bytesPerLine();
    // Each call is offered up to 8 row pointers straight into the picture. libjpeg may fill fewer,
    // so the loop rebuilds the pointers from output_scanline until every row is written.
    while (d.output_scanline < d.output_height) {
        JSAMPROW rows[8];
        int count = 0;
        for (; count < 8 && d.output_scanline + JDIMENSION(count) < d.output_height; ++count)
            rows[count] = bits + stride * (d.output_scanline + JDIMENSION(count));
        jpeg_read_scanlines(&d, rows, JDIMENSION(count));
    }
    jpeg_finish_decompress(&d);
    jpeg_destroy_decompress(&d);
    return true;
}

std::optional<QImage> readJpegDirectly(const QString &path)
{
    const int fd = openRegularFile(path);
    if (fd < 0)
        return std::nullopt;
    // After fdopen succeeds, the FILE owns the descriptor and fclose below closes both. Only a
    // failed fdopen needs closeFile.
    std::FILE *file = ::fdopen(fd, "rb");
    if (!file) {
        closeFile(fd);
        return std::nullopt;
    }
    unsigned char head[3] = {};
    const bool jpeg =
        std::fread(head, 1, 3, file) == 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF;
    QImage picture;
    // The stream is rewound after the three probe bytes so libjpeg sees the file from its start.
    const bool decoded = jpeg && std::fseek(file, 0, SEEK_SET) == 0 && decodeJpeg(file, &picture);
    std::fclose(file);
    if (!decoded)
        return std::nullopt;
    return picture;
}

} // namespace

QImage loadPicture(const QString &path)
{
    const QString shown = displayFileName(path);
    // A missing file is reported by its display name before any reading is tried.
    if (!QFileInfo::exists(path))
        throw PixlaneError(QCoreApplication::translate("PictureEdit", "Soubor %1 neexistuje.").arg(shown));
    const QString foreign = unreadableFormat(path);
    if (!foreign.isEmpty()) {
        const QString kind =
            foreign == QLatin1String("AVI") ? QCoreApplication::translate("PictureEdit", "videozáznam AVI")
            : foreign == QLatin1String("EMF")
                ? QCoreApplication::translate("PictureEdit", "vektorový obrázek Windows EMF")
                : QCoreApplication::translate("PictureEdit", "vektorový obrázek Windows WMF");
        // Refused formats get a message that names the kind of file and suggests saving it as
        // JPEG, PNG or TIFF.
        throw PixlaneError(QCoreApplication::translate("PictureEdit",
                                                       "Soubor %1 je %2. Tento formát zde nelze otevřít; "
                                                       "uložte jej nejprve jako JPEG, PNG nebo TIFF.")
                               .arg(shown, kind));
    }
    // A successful direct decode is returned at once as RGB32 with the file's density. Only files
    // it declines go to readPicture.
    if (std::optional<QImage> jpeg = readJpegDirectly(path))
        return std::move(*jpeg);
    QString error;
    QImage picture = readPicture(path, {}, &error);
    // The reader's own error text is preferred. The generic message is used only when it left
    // none.
    if (picture.isNull())
        throw PixlaneError(
            error.isEmpty()
                ? QCoreApplication::translate("PictureEdit", "Obrázek %1 nelze načíst.").arg(shown)
                : error);
    // A 1-bit file stays black and white, so that "Převeď na True color" has its work.
    QImageReader probe(path);
    // The file is probed again for its stored format. A 1-bit file without alpha is brought back
    // to mono, whatever format readPicture returned.
    const QImage::Format stored = probe.imageFormat();
    if ((stored == QImage::Format_Mono || stored == QImage::Format_MonoLSB) && !picture.hasAlphaChannel())
        picture = asMono(picture);
    return picture;
}

// --- Saving -------------------------------------------------------------------------------

const QList<SaveFilterEntry> &saveFilterEntries()
{
    // Order matters: both BMP entries share the suffix, and lookups by name return the first
    // match, which is the Windows BMP.
    static const QList<SaveFilterEntry> entries = {
        {QStringLiteral("JPEG Bitmap (JPG)"),
         {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("jpe")},
         SaveFormat::Jpeg},
        {QStringLiteral("CompuServe Bitmap (GIF)"), {QStringLiteral("gif")}, SaveFormat::Gif},
        {QStringLiteral("TIFF Bitmap (TIF)"),
         {QStringLiteral("tif"), QStringLiteral("tiff")},
         SaveFormat::Tiff},
        {QStringLiteral("PaintBrush (PCX)"), {QStringLiteral("pcx")}, SaveFormat::Pcx},
        {QStringLiteral("Portable Network Graphics (PNG)"), {QStringLiteral("png")}, SaveFormat::Png},
        {QStringLiteral("Windows Bitmap (BMP)"), {QStringLiteral("bmp")}, SaveFormat::WindowsBmp},
        {QStringLiteral("OS/2 Bitmap (BMP)"), {QStringLiteral("bmp")}, SaveFormat::Os2Bmp},
    };
    return entries;
}

namespace
{
QString filterText(const SaveFilterEntry &e)
{
    QStringList patterns;
    for (const QString &s : e.suffixes)
        patterns << QStringLiteral("*.") + s;
    // Builds the entry as label, then the suffix patterns in brackets, for example "TIFF Bitmap
    // (TIF) (*.tif *.tiff)". saveFormatForFilter matches against this same text.
    return e.label + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}
} // namespace

QString saveFilter()
{
    QStringList parts;
    for (const SaveFilterEntry &e : saveFilterEntries())
        parts << filterText(e);
    // Entries are joined with ";;" in table order. This is the form QFileDialog uses for a list of
    // filters.
    return parts.join(QStringLiteral(";;"));
}

std::optional<SaveFormat> saveFormatForFilter(const QString &filter)
{
    for (const SaveFilterEntry &e : saveFilterEntries())
        if (filter == filterText(e) || filter == e.label)
            return e.format;
    return std::nullopt;
}

std::optional<SaveFormat> saveFormatForName(const QString &path)
{
    // Suffixes are compared in lower case, so "PHOTO.JPG" gives Jpeg. A name without a listed
    // suffix gives no format.
    const QString suffix = QFileInfo(path).suffix().toLower();
    for (const SaveFilterEntry &e : saveFilterEntries())
        if (e.suffixes.contains(suffix))
            return e.format; // the Windows BMP comes first
    return std::nullopt;
}

QByteArray encodePicture(const QImage &picture, SaveFormat format, JpegSettings jpeg)
{
    return PictureSave::encode(picture, format, jpeg);
}

QByteArray encodePicture(const QImage &picture, SaveFormat format, const SaveOptions &options)
{
    return PictureSave::encode(picture, format, options);
}

void savePicture(const QImage &picture, const QString &path, SaveFormat format, JpegSettings jpeg)
{
    // Only the JPEG settings are filled in. The other options keep their defaults before the
    // general overload runs.
    SaveOptions options;
    options.jpeg = jpeg;
    savePicture(picture, path, format, options);
}

void savePicture(const QImage &picture, const QString &path, SaveFormat format, const SaveOptions &options)
{
    // The whole file is encoded in memory first. replaceFile is reached only after encoding
    // returns, so an encoding error leaves the old file as it was.
    const QByteArray data = PictureSave::encode(picture, format, options);
    PictureSave::replaceFile(path, data);
}

void savePicture(const QImage &picture, const QString &path, JpegSettings jpeg)
{
    SaveOptions options;
    options.jpeg = jpeg;
    savePicture(picture, path, options);
}

void savePicture(const QImage &picture, const QString &path, const SaveOptions &options)
{
    // The format comes from the suffix alone. An unknown suffix throws, listing the suffixes the
    // user can use.
    const std::optional<SaveFormat> format = saveFormatForName(path);
    if (!format)
        throw PixlaneError(QCoreApplication::translate(
                               "PictureEdit", "Do formátu podle přípony souboru %1 nelze obrázek uložit; "
                                              "použijte JPG, GIF, TIF, PCX, PNG nebo BMP.")
                               .arg(displayFileName(path)));
    savePicture(picture, path, *format, options);
}

} // namespace PictureEdit
