/*
 * Draws small two-band pictures and encodes them in memory, either with Qt's writers or with
 * Magick++, and offers helpers that build header bytes, patch them in place and write files.
 * pictureKinds gives a static list of PictureKind entries. Each entry names a PictureFormat, a
 * file suffix, a size, two colours and an encoder. encodeKind draws the bands with twoBands and
 * runs that entry's encoder. A few encoders rewrite fields of a file Qt has written, to get the
 * top-down BMP and the cursor variants.
 */
#pragma once

// Small real pictures for the picture tests, written by Qt and by ImageMagick in
// memory. Every picture has a top band and a bottom band of different colours, so a
// decoder that swaps channels or turns the picture upside down is caught.

#include "ImageHeader.h"

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QString>
#include <QtEndian>

#include <Magick++.h>

#include <functional>
#include <mutex>
#include <ostream>
#include <vector>

namespace fixtures
{

inline const QColor Red(220, 30, 30);
inline const QColor Blue(30, 30, 220);

// The bottom colour fills the whole picture first, and the top colour then covers height / 2 rows:
// for a height of 23, rows 0 to 10 are top and rows 11 to 22 bottom.
inline QImage twoBands(QSize size, QColor top, QColor bottom)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(bottom);
    QPainter painter(&image);
    painter.fillRect(0, 0, size.width(), size.height() / 2, top);
    return image;
}

// Returns an empty array when Qt cannot write the format. progressive is passed to
// setProgressiveScanWrite.
inline QByteArray encodeQt(const QImage &image, const char *format, bool progressive = false)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setProgressiveScanWrite(progressive);
    if (!writer.write(image))
        return {};
    return data;
}

inline QByteArray encodeMagick(const QImage &image, const char *format,
                               const std::function<void(Magick::Image &)> &adjust = {})
{
    // call_once initialises ImageMagick once per process, even with threads, before the first
    // Magick::Image is made.
    static std::once_flag once;
    std::call_once(once, [] { Magick::InitializeMagick(nullptr); });
    // RGBA8888 stores bytes in R, G, B, A order, which matches the "RGBA" map read as CharPixel.
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    Magick::Image picture;
    picture.read(size_t(rgba.width()), size_t(rgba.height()), "RGBA", Magick::CharPixel, rgba.constBits());
    // matte(false) drops the alpha channel, so the file is written opaque.
    picture.matte(false);
    // adjust runs after the pixels are read and before the write, so it can set options such as
    // compression, type or endianness.
    if (adjust)
        adjust(picture);
    Magick::Blob blob;
    picture.write(&blob, format);
    return QByteArray(static_cast<const char *>(blob.data()), qsizetype(blob.length()));
}

// Both put helpers overwrite bytes at offset in place. data must already hold offset + 2 or offset
// + 4 bytes.
inline void putLe16(QByteArray &data, int offset, quint16 value)
{
    qToLittleEndian(value, data.data() + offset);
}
inline void putLe32(QByteArray &data, int offset, quint32 value)
{
    qToLittleEndian(value, data.data() + offset);
}

// Header fields for hand-made files.
template <typename T> QByteArray little(T value)
{
    QByteArray bytes(sizeof(T), '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}
template <typename T> QByteArray big(T value)
{
    QByteArray bytes(sizeof(T), '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}
// The int is cut to 16 bits.
inline QByteArray le16(int v)
{
    return little(quint16(v));
}
inline QByteArray le32(quint32 v)
{
    return little(v);
}
inline QByteArray be16(int v)
{
    return big(quint16(v));
}
inline QByteArray be32(quint32 v)
{
    return big(v);
}

// True only when the file opens and every byte is written.
inline bool writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// One kind of picture file as some real writer produces it.
struct PictureKind {
    const char *name;
    PictureFormat format;
    const char *suffix;
    QSize size;
    QColor top;
    QColor bottom;
    std::function<QByteArray(const QImage &)> encode;
};

inline void PrintTo(const PictureKind &kind, std::ostream *os)
{
    *os << kind.name;
}

// Built once on the first call and returned by reference. The tests take their parameters from
// this list and run in its order.
inline const std::vector<PictureKind> &pictureKinds()
{
    const QSize size(37, 23);
    static const std::vector<PictureKind> kinds = {
        {"jpeg", PictureFormat::Jpeg, "jpg", size, Red, Blue,
         [](const QImage &i) { return encodeQt(i, "jpeg"); }},
        {"jpegProgressive", PictureFormat::Jpeg, "jpg", size, Red, Blue,
         [](const QImage &i) { return encodeQt(i, "jpeg", true); }},
        {"gif", PictureFormat::Gif, "gif", size, Red, Blue,
         [](const QImage &i) { return encodeMagick(i, "GIF"); }},
        {"pcx", PictureFormat::Pcx, "pcx", size, Red, Blue,
         [](const QImage &i) { return encodeMagick(i, "PCX"); }},
        {"bmp", PictureFormat::Bmp, "bmp", size, Red, Blue,
         [](const QImage &i) { return encodeQt(i, "bmp"); }},
        {"bmpTopDown", PictureFormat::Bmp, "bmp", size, Red, Blue,
         [](const QImage &i) {
             // Rows written in reverse and the height negated: the same picture stored top-down.
             QByteArray data = encodeQt(i.mirrored(false, true), "bmp");
             // Offset 22 is the height field of the BITMAPINFOHEADER, after the 14-byte file
             // header, the 4-byte header size and the 4-byte width. The negative height is stored
             // in two's complement.
             putLe32(data, 22, quint32(-i.height()));
             return data;
         }},
        {"bmpOs2", PictureFormat::Bmp, "bmp", size, Red, Blue,
         [](const QImage &i) { return encodeMagick(i, "BMP2"); }},
        {"tiff", PictureFormat::Tiff, "tif", size, Red, Blue,
         [](const QImage &i) { return encodeQt(i, "tiff"); }},
        {"tiffBigEndian", PictureFormat::Tiff, "tif", size, Red, Blue,
         [](const QImage &i) {
             return encodeMagick(i, "TIFF", [](Magick::Image &p) { p.defineValue("tiff", "endian", "msb"); });
         }},
        {"png", PictureFormat::Png, "png", size, Red, Blue,
         [](const QImage &i) { return encodeQt(i, "png"); }},
        {"ico", PictureFormat::Ico, "ico", size, Red, Blue,
         [](const QImage &i) { return encodeQt(i, "ico"); }},
        {"ico256", PictureFormat::Ico, "ico", QSize(256, 256), Red, Blue,
         [](const QImage &i) { return encodeQt(i, "ico"); }},
        {"cur", PictureFormat::Cur, "cur", size, Red, Blue,
         [](const QImage &i) {
             // A cursor is an icon directory of type 2 whose planes and bit count hold the hot spot.
             QByteArray data = encodeQt(i, "ico");
             // Offset 2 is the directory type. The first directory entry starts at offset 6, and
             // its planes field at +4 gets hot spot x = 3 while its bit count at +6 gets hot spot
             // y = 5.
             putLe16(data, 2, 2);
             putLe16(data, 6 + 4, 3);
             putLe16(data, 6 + 6, 5);
             return data;
         }},
        {"tga", PictureFormat::Tga, "tga", size, Red, Blue,
         [](const QImage &i) { return encodeMagick(i, "TGA"); }},
        {"tgaRle", PictureFormat::Tga, "tga", size, Red, Blue,
         [](const QImage &i) {
             return encodeMagick(i, "TGA", [](Magick::Image &p) { p.compressType(Magick::RLECompression); });
         }},
        {"tgaGray", PictureFormat::Tga, "tga", size, Qt::black, Qt::white,
         [](const QImage &i) {
             return encodeMagick(i, "TGA", [](Magick::Image &p) { p.type(Magick::GrayscaleType); });
         }},
        {"ppm", PictureFormat::Pnm, "ppm", size, Red, Blue,
         [](const QImage &i) { return encodeQt(i, "ppm"); }},
        {"ppmPlain", PictureFormat::Pnm, "ppm", size, Red, Blue,
         [](const QImage &i) {
             return encodeMagick(i, "PPM", [](Magick::Image &p) { p.compressType(Magick::NoCompression); });
         }},
        {"pgm", PictureFormat::Pnm, "pgm", size, Qt::black, Qt::white,
         [](const QImage &i) { return encodeQt(i, "pgm"); }},
        {"pbm", PictureFormat::Pnm, "pbm", size, Qt::black, Qt::white,
         [](const QImage &i) { return encodeQt(i, "pbm"); }},
    };
    return kinds;
}

// Draws the kind's two bands at its size and encodes them with its own encoder.
inline QByteArray encodeKind(const PictureKind &kind)
{
    return kind.encode(twoBands(kind.size, kind.top, kind.bottom));
}

} // namespace fixtures
