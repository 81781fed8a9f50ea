#pragma once

#include <QImage>
#include <QList>
#include <QPainterPath>
#include <QRect>
#include <QSize>
#include <QString>

#include <optional>

// The picture editor's logic without a window: the processing commands, the
// selection geometry with the ratio lock, opening and saving. Everything here
// is a free function on QImage so the window, the command-line companion and the
// tests share one implementation.
//
// Pictures: the editor works on Format_RGB32 / Format_ARGB32 ("true colour") and on
// Format_Mono ("black and white", 1 bit per pixel, index 0 black, 1 white). Other
// formats are accepted as input and treated as true colour by the commands.
//
// Commands take the picture by value and return the result: pass std::move(picture)
// when the old one is not kept (the work is then done in place, without a copy of
// 96 MB for a 24 MP picture); keep a copy for undo and the copy stays untouched.
namespace PictureEdit
{

// --- Processing commands ---------------------------------------------------------

// "Oříznout": the part x1 <= x < x2, y1 <= y < y2 (x2, y2 exclusive) of the picture.
// The rectangle is normalised and clipped to the picture; throws PixlaneError when
// nothing of it lies on the picture.
QImage crop(QImage picture, int x1, int y1, int x2, int y2);
QImage crop(QImage picture, const QRect &rect);

// "&Rotace": counter-clockwise by 0, 90, 180 or 270 degrees (any other angle throws
// PixlaneError). Right angles move pixels exactly, so antialiasing changes nothing;
// the flag is accepted for the dialog's sake.
QImage rotate(QImage picture, int degrees, bool antialias = false);

// "&Vertikální zrcadlo": top-bottom flip (the first row becomes the last).
QImage mirrorVertical(QImage picture);
// "&Horizontální zrcadlo": left-right mirror (the first column becomes the last).
QImage mirrorHorizontal(QImage picture);

// "&Negativ": every colour channel inverted, alpha kept. A black-and-white picture stays 1 bit.
QImage negative(QImage picture);

// "&Stupně šedi": each pixel's luminance (0.299 R + 0.587 G + 0.114 B, rounded) in all
// three channels; the picture stays true colour, alpha kept. 1-bit pictures are unchanged.
QImage greyScale(QImage picture);

bool isBlackAndWhite(const QImage &picture); // 1 bit per pixel
bool isTrueColour(const QImage &picture);    // 24 or 32 bits per pixel

// "Převeď na černobílé": a true-colour picture becomes 1 bit per pixel by a plain
// threshold without dithering: white where the luminance (as greyScale) is 128 or
// more, black below; transparent parts count as white. Other pictures are returned unchanged.
QImage toBlackAndWhite(QImage picture);

// "Převeď na True color": a 1-bit picture becomes Format_RGB32; others unchanged.
QImage toTrueColour(QImage picture);

// "&Vymaž": the whole picture filled with white (opaque), size and kind kept.
QImage clear(QImage picture);

// "&Nový": the white canvas of 300 × 300.
QImage newCanvas();

// Transparency composed onto white; the result is Format_RGB32 (1-bit and opaque
// pictures come back as true colour too).
QImage flattenOntoWhite(QImage picture);

// An uninitialised picture for processing results. Large pictures get memory in
// 2 MB pages where the system offers them: touching the 96 MB of a 24 MP picture
// page by 4 KB page costs more than the work done on it. Null when out of memory.
QImage newPicture(QSize size, QImage::Format format);

// --- Clipboard helpers -------------------------------------------------------------

// "&Kopírovat" / "&Vyjmout": the selection's bounding rectangle clipped to the picture,
// or the whole picture when the rectangle is empty.
QImage copySelection(const QImage &picture, const QRect &bounding);

// "&Vyjmout" after the copy: the selected area filled with opaque white. The area is a
// path in picture pixels (rectangle, polygon, ellipse) or, for the magic wand, a mask
// of the picture's size in which every non-zero pixel (any format, alpha or grey) is selected.
QImage fillWhite(QImage picture, const QRect &area);
QImage fillWhite(QImage picture, const QPainterPath &area);
QImage fillWhiteMasked(QImage picture, const QImage &mask);

// "V&ložit": the clipboard picture replaces the picture (converted to the editor's formats).
QImage paste(const QImage &clipboard);

// "Vl&ožit do výběru": the clipboard picture stretched (smoothly) into the selection's
// bounding rectangle; with an empty rectangle the same as paste().
QImage pasteIntoSelection(QImage picture, const QImage &clipboard, const QRect &bounding);

// --- Selection and ratio lock --------------------------------------------------------

// A selection in picture pixels; x2 and y2 lie one past the last pixel.
struct Selection {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    QRect rect() const { return QRect(x1, y1, x2 - x1, y2 - y1); } // normalised by the caller if needed
    bool operator==(const Selection &) const = default;
};

// The preset ratio (selection height ÷ width) for an order item: the product's
// Sirka ÷ Vyska when product and picture lie in different orientations, else
// Vyska ÷ Sirka. 0 (no preset ratio) for a product without a size (CD) or an empty picture.
double presetRatioForProduct(int productSirka, int productVyska, QSize picture);

// The preset ratio for a mask window: (y2 − y1) ÷ (x2 − x1); 0 for a degenerate
// window (no width or no height, or corners the wrong way round).
double presetRatioForMaskWindow(int x1, int y1, int x2, int y2);

// The selection made on loading: the largest centred rectangle of the ratio
// (full width with h = Trunc(W × r) when H ÷ W >= r, else full height with
// w = Trunc(H ÷ r)). Nothing when the ratio is not positive or the picture is empty.
std::optional<Selection> initialSelection(QSize picture, double ratio);

// The ratio lock's correction of a selection the user drew (corners as drawn, x1/y1 the
// anchor): width kept, height := Round(w × r) (halves to even), shrunk to the picture's
// current size and moved inside it. Never a negative corner, never larger than the
// picture. With ratio <= 0 or an empty picture the selection is returned unchanged.
Selection lockRatio(const Selection &drawn, double ratio, QSize picture);

// The status line's text of a selection: "x1xy1  x2xy2" (two blanks in the middle).
QString selectionStatusText(const Selection &selection);

// --- Opening -----------------------------------------------------------------------------

// The open dialog's filter ("All graphics" first), in QFileDialog's ";;" form.
QString openFilter();

// Reads a picture as the editor shows it: true colour (RGB32, ARGB32 with alpha), or
// Format_Mono when the file holds a 1-bit picture. The format follows the content.
// Throws PixlaneError with a Czech message when the file is missing, damaged, too large,
// or in a format this platform cannot read (EMF, WMF, AVI). Nothing else is touched.
QImage loadPicture(const QString &path);

// --- Saving --------------------------------------------------------------------------------

enum class SaveFormat { Jpeg, Gif, Tiff, Pcx, Png, WindowsBmp, Os2Bmp };

struct SaveFilterEntry {
    QString label;        // "JPEG Bitmap (JPG)"
    QStringList suffixes; // lower case, without the dot; the first is the default
    SaveFormat format;
};

// The save dialog's seven entries in their order; TIFF (index 2) is preselected.
const QList<SaveFilterEntry> &saveFilterEntries();
constexpr int DefaultSaveFilterIndex = 2;
// "Label (*.a *.b);;…" for QFileDialog, in the entries' order.
QString saveFilter();
// The entry of a QFileDialog filter string (selectedNameFilter()); nothing when unknown.
std::optional<SaveFormat> saveFormatForFilter(const QString &filter);

// The format of a file name's extension (".bmp" is the Windows BMP); nothing when
// the editor cannot write it.
std::optional<SaveFormat> saveFormatForName(const QString &path);

// JPEG settings: the editor's are quality 80 and smoothing factor 10.
struct JpegSettings {
    int quality = 80;
    int smoothing = 10;
    bool progressive = false; // baseline unless asked for
};

// TIFF compression Qt's writer offers.
enum class TiffCompression { None, Lzw };

// Every format's advanced options at once: the save dialog keeps them together and the
// format chosen at saving picks its part. The defaults are what the editor writes untouched.
struct SaveOptions {
    JpegSettings jpeg;
    int pngLevel = -1; // zlib level 0 (none) to 9 (smallest); -1 = zlib's default
    TiffCompression tiff = TiffCompression::Lzw;
};

// Writes the picture in the format. Transparency is flattened onto white and a 1-bit
// picture converted to true colour before JPEG, PCX and BMP. JPEG is written by
// libjpeg-turbo with the settings; OS/2 BMP with the 12-byte BITMAPCOREHEADER.
// The file is written under a temporary name in the same folder and renamed over
// the old one, so a failure leaves the old file as it was; a symbolic link is never
// written through (refused). Throws PixlaneError with a Czech message on failure.
void savePicture(const QImage &picture, const QString &path, SaveFormat format, JpegSettings jpeg = {});
// The format of the extension; an extension the editor cannot write throws PixlaneError.
void savePicture(const QImage &picture, const QString &path, JpegSettings jpeg = {});

// The encoded bytes only (what savePicture writes), for previews and tests.
QByteArray encodePicture(const QImage &picture, SaveFormat format, JpegSettings jpeg = {});

// The same with every format's options (no defaults, so the calls above stay unambiguous).
void savePicture(const QImage &picture, const QString &path, SaveFormat format, const SaveOptions &options);
void savePicture(const QImage &picture, const QString &path, const SaveOptions &options);
QByteArray encodePicture(const QImage &picture, SaveFormat format, const SaveOptions &options);

} // namespace PictureEdit
