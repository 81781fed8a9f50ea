/*
 * Turns a QImage into the bytes of one save format and writes finished bytes over a file. encode()
 * picks the writer by SaveFormat: libjpeg into memory for JPEG, Qt's QImageWriter into a QBuffer
 * for PNG, TIFF and Windows BMP, ImageMagick blobs for GIF and PCX, and a hand-built header plus
 * rows for OS/2 BMP. Every writer and replaceFile() report failure by throwing PixlaneError, never
 * by a status. replaceFile() does not depend on encode(): it writes a temporary file beside the
 * target, syncs it and renames it over the target.
 */
#include "PictureSave.h"

#include "FileNames.h"
#include "PixlaneError.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <QtEndian>

#include <Magick++.h>

#include <cerrno>
#include <cmath>
#include <csetjmp>
#include <cstdio> // jpeglib.h wants FILE declared first
#include <cstdlib>
#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <jpeglib.h>

using PictureEdit::JpegSettings;
using PictureEdit::SaveFormat;

namespace
{

// libjpeg refuses sides above 65500 (its JPEG_MAX_DIMENSION); checking first gives a message
// naming the size instead of a bare encoding failure.
constexpr int MaxJpegSide = 65500;

// Before JPEG, PCX and BMP: no alpha, no 1-bit; Format_RGB32 in any case.
QImage opaqueTrueColour(const QImage &picture)
{
    return PictureEdit::flattenOntoWhite(picture);
}

// --- JPEG -----------------------------------------------------------------------------

struct JpegSink {
    // Must stay the first member: onJpegError turns the error manager's address back into the
    // whole JpegSink with a plain cast.
    jpeg_error_mgr error{};
    std::jmp_buf jump{};
    // Allocated with malloc by jpeg_mem_dest and grown as libjpeg writes; jpegBytes frees it with
    // std::free whether or not encoding succeeded.
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
};

// Takes the place of libjpeg's default error_exit, which would end the process, and jumps back to
// the setjmp in encodeJpeg.
[[noreturn]] void onJpegError(j_common_ptr c)
{
    std::longjmp(reinterpret_cast<JpegSink *>(c->err)->jump, 1);
}

// libjpeg reports errors by longjmp: nothing with a destructor lives between
// setjmp and the last libjpeg call. RGB32 rows are handed over as they are
// (B, G, R, X in memory), so no converted copy of the picture is made.
bool encodeJpeg(const QImage &rgb32, JpegSettings settings, JpegSink &sink)
{
    jpeg_compress_struct c{};
    c.err = jpeg_std_error(&sink.error);
    sink.error.error_exit = onJpegError;
    // The nonzero return comes from onJpegError; destroying the compressor releases whatever
    // libjpeg had allocated so far.
    if (setjmp(sink.jump)) {
        jpeg_destroy_compress(&c);
        return false;
    }
    jpeg_create_compress(&c);
    jpeg_mem_dest(&c, &sink.buffer, &sink.size);
    c.image_width = JDIMENSION(rgb32.width());
    c.image_height = JDIMENSION(rgb32.height());
    c.input_components = 4;
    // QRgb is the 32-bit value 0xAARRGGBB, so in memory it is B, G, R, X on little-endian hosts
    // and X, R, G, B on big-endian ones.
    c.in_color_space = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? JCS_EXT_BGRX : JCS_EXT_XRGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, settings.quality, TRUE); // TRUE keeps the tables baseline
    c.smoothing_factor = settings.smoothing;
    if (settings.progressive)
        jpeg_simple_progression(&c);
    // Density is written only when both axes are known. For example, 3780 dots per metre × 0.0254
    // = 96.01, which rounds to 96 dpi. It is clamped to 65535 because the JFIF field has 16 bits.
    if (rgb32.dotsPerMeterX() > 0 && rgb32.dotsPerMeterY() > 0) {
        c.density_unit = 1; // dots per inch
        c.X_density = UINT16(std::min(65535L, std::lround(rgb32.dotsPerMeterX() * 0.0254)));
        c.Y_density = UINT16(std::min(65535L, std::lround(rgb32.dotsPerMeterY() * 0.0254)));
    }
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < c.image_height) {
        // libjpeg only reads input rows; the cast is needed because its API takes non-const
        // pointers.
        JSAMPROW row = const_cast<JSAMPROW>(rgb32.constScanLine(int(c.next_scanline)));
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    return true;
}

QByteArray jpegBytes(const QImage &picture, JpegSettings settings)
{
    if (picture.width() > MaxJpegSide || picture.height() > MaxJpegSide)
        throw PixlaneError(
            QCoreApplication::translate(
                "PictureSave",
                "Obrázek %1 × %2 bodů je pro formát JPEG příliš velký (nejvýše %3 bodů na stranu).")
                .arg(picture.width())
                .arg(picture.height())
                .arg(MaxJpegSide));
    // Checked here because jpeg_set_quality and smoothing_factor accept values outside these
    // ranges without complaint.
    if (settings.quality < 1 || settings.quality > 100 || settings.smoothing < 0 || settings.smoothing > 100)
        throw PixlaneError(QCoreApplication::translate(
            "PictureSave", "Neplatné nastavení JPEG (kvalita 1 až 100, vyhlazení 0 až 100)."));
    const QImage rgb32 = opaqueTrueColour(picture);
    JpegSink sink;
    const bool encoded = encodeJpeg(rgb32, settings, sink);
    QByteArray data;
    if (encoded)
        data = QByteArray(reinterpret_cast<const char *>(sink.buffer), qsizetype(sink.size));
    // The QByteArray above is a deep copy, so the libjpeg buffer can be freed in both the success
    // and the failure case.
    std::free(sink.buffer);
    if (!encoded)
        throw PixlaneError(
            QCoreApplication::translate("PictureSave", "Obrázek nelze zakódovat do formátu JPEG."));
    return data;
}

// --- Qt's writers -------------------------------------------------------------------

QByteArray qtBytes(const QImage &picture, const char *format, int compression = -1, int quality = -1)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    // A negative value leaves the writer's own default.
    if (compression >= 0)
        writer.setCompression(compression);
    if (quality >= 0)
        writer.setQuality(quality);
    if (!writer.write(picture))
        throw PixlaneError(
            QCoreApplication::translate("PictureSave", "Obrázek nelze zakódovat do formátu %1 (%2).")
                .arg(QString::fromLatin1(format).toUpper(), writer.errorString()));
    return data;
}

// Qt's PNG writer takes a "quality" and uses zlib level (100 - quality) × 9 / 91; this is
// the quality that gives the level asked for.
int pngQuality(int level)
{
    // A negative level means "default": qtBytes then skips setQuality.
    if (level < 0)
        return -1;
    if (level > 9)
        throw PixlaneError(
            QCoreApplication::translate("PictureSave", "Neplatná úroveň komprese PNG (0 až 9)."));
    // Rounds up so that the writer's integer division lands exactly on the level. For level 1: (91
    // + 8) / 9 = 11, giving quality 89, and (100 − 89) × 9 / 91 = 1. Level 9 gives quality 9 and
    // level 0 gives quality 100.
    return 100 - (level * 91 + 8) / 9;
}

// --- ImageMagick's writers ------------------------------------------------------------

QByteArray magickBytes(const QImage &picture, const char *format)
{
    // Process-wide and thread-safe one-time start-up of ImageMagick before its first use here.
    static std::once_flag once;
    std::call_once(once, [] { Magick::InitializeMagick(nullptr); });
    const bool alpha = picture.hasAlphaChannel();
    const QImage source = picture.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    // In ImageMagick's map, "P" skips a byte, so the undefined fourth byte of an opaque RGB32
    // pixel never becomes alpha.
    try {
        // Rows of RGB32 are width × 4 bytes without padding, so one call reads them all.
        Magick::Image image(size_t(source.width()), size_t(source.height()), alpha ? "BGRA" : "BGRP",
                            Magick::CharPixel, source.constBits());
        // Without quiet, Magick++ would throw its warnings as exceptions and the save would fail
        // on a mere warning.
        image.quiet(true);
        image.magick(format);
        if (source.dotsPerMeterX() > 0 && source.dotsPerMeterY() > 0) {
            image.resolutionUnits(MagickCore::PixelsPerInchResolution);
            image.density(Magick::Geometry(size_t(std::lround(source.dotsPerMeterX() * 0.0254)),
                                           size_t(std::lround(source.dotsPerMeterY() * 0.0254))));
        }
        Magick::Blob blob;
        image.write(&blob);
        // The bytes are copied out before the blob goes out of scope.
        return QByteArray(static_cast<const char *>(blob.data()), qsizetype(blob.length()));
    } catch (const Magick::Exception &e) {
        throw PixlaneError(
            QCoreApplication::translate("PictureSave", "Obrázek nelze zakódovat do formátu %1 (%2).")
                .arg(QString::fromLatin1(format), QString::fromLocal8Bit(e.what())));
    }
}

// --- OS/2 BMP -----------------------------------------------------------------------

// BITMAPFILEHEADER (14 bytes) + BITMAPCOREHEADER (12 bytes: size, 16-bit width and
// height, planes, bit count), then 24-bit B, G, R rows from the bottom up, each
// padded to four bytes. Its 16-bit fields limit the sides to 65535.
QByteArray os2BmpBytes(const QImage &picture)
{
    if (picture.width() > 0xFFFF || picture.height() > 0xFFFF)
        throw PixlaneError(
            QCoreApplication::translate(
                "PictureSave",
                "Obrázek %1 × %2 bodů je pro formát OS/2 BMP příliš velký (nejvýše 65535 bodů na stranu).")
                .arg(picture.width())
                .arg(picture.height()));
    const QImage rgb = opaqueTrueColour(picture);
    const int width = rgb.width(), height = rgb.height();
    // Each row is padded to a multiple of four bytes; a width of 5 gives 15 bytes, padded to 16.
    const qint64 stride = (qint64(width) * 3 + 3) / 4 * 4;
    constexpr int HeaderSize = 14 + 12;
    const qint64 total = HeaderSize + stride * height;
    // The file size goes into a 32-bit header field.
    if (total > 0xFFFFFFFFLL)
        throw PixlaneError(
            QCoreApplication::translate("PictureSave", "Obrázek je pro formát OS/2 BMP příliš velký."));
    // Zero-filled, so the reserved header fields and the row padding stay zero.
    QByteArray data(qsizetype(total), '\0');
    auto *out = reinterpret_cast<uchar *>(data.data());
    out[0] = 'B';
    out[1] = 'M';
    // Offsets: 2 file size, 10 start of pixels (right after the 26 header bytes), 14 core-header
    // size, 18 width, 20 height, 22 planes, 24 bits per pixel.
    qToLittleEndian<quint32>(quint32(total), out + 2);
    qToLittleEndian<quint32>(HeaderSize, out + 10);
    qToLittleEndian<quint32>(12, out + 14);
    qToLittleEndian<quint16>(quint16(width), out + 18);
    qToLittleEndian<quint16>(quint16(height), out + 20);
    qToLittleEndian<quint16>(1, out + 22);
    qToLittleEndian<quint16>(24, out + 24);
    for (int y = 0; y < height; ++y) {
        // Output row y takes image row height − 1 − y, because the rows are stored bottom up.
        const auto *in = reinterpret_cast<const QRgb *>(rgb.constScanLine(height - 1 - y));
        uchar *row = out + HeaderSize + stride * y;
        for (int x = 0; x < width; ++x) {
            row[3 * x] = uchar(qBlue(in[x]));
            row[3 * x + 1] = uchar(qGreen(in[x]));
            row[3 * x + 2] = uchar(qRed(in[x]));
        }
    }
    return data;
}

// --- Replacing the file ---------------------------------------------------------------

QString reason(int error)
{
    // Maps errno to a Czech phrase for saveFailed; any other code is shown by its number.
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return QCoreApplication::translate("PictureSave", "na disku není dost místa");
    case EACCES:
    case EPERM:
        return QCoreApplication::translate("PictureSave", "přístup byl odepřen");
    case EROFS:
        return QCoreApplication::translate("PictureSave", "disk je jen pro čtení");
    case ENOENT:
    case ENOTDIR:
        return QCoreApplication::translate("PictureSave", "složka neexistuje");
    case EFBIG:
        return QCoreApplication::translate("PictureSave", "soubor by byl příliš velký");
    case EIO:
        return QCoreApplication::translate("PictureSave", "chyba čtení nebo zápisu na disk");
    default:
        return QCoreApplication::translate("PictureSave", "chyba systému %1").arg(error);
    }
}

[[noreturn]] void saveFailed(const QString &path, const QString &why)
{
    throw PixlaneError(QCoreApplication::translate("PictureSave", "Obrázek %1 nelze uložit: %2.")
                           .arg(displayFileName(QDir::toNativeSeparators(path)), why));
}

} // namespace

namespace PictureSave
{

QByteArray encode(const QImage &picture, SaveFormat format, JpegSettings jpeg)
{
    // The other formats get the default SaveOptions; only the JPEG settings come from the caller.
    PictureEdit::SaveOptions options;
    options.jpeg = jpeg;
    return encode(picture, format, options);
}

QByteArray encode(const QImage &picture, SaveFormat format, const PictureEdit::SaveOptions &options)
{
    if (picture.isNull())
        throw PixlaneError(QCoreApplication::translate("PictureSave", "Není žádný obrázek k uložení."));
    switch (format) {
    case SaveFormat::Jpeg:
        return jpegBytes(picture, options.jpeg);
    case SaveFormat::Gif:
        // A 1-bit picture is made RGB32 first; any other picture goes to magickBytes as it is.
        return magickBytes(picture.depth() == 1 ? picture.convertToFormat(QImage::Format_RGB32) : picture,
                           "GIF");
    case SaveFormat::Tiff:
        // In Qt's TIFF writer, compression 1 means LZW and 0 means none.
        return qtBytes(picture, "tiff", options.tiff == PictureEdit::TiffCompression::Lzw ? 1 : 0);
    case SaveFormat::Pcx:
        return magickBytes(opaqueTrueColour(picture), "PCX");
    case SaveFormat::Png:
        return qtBytes(picture, "png", -1, pngQuality(options.pngLevel));
    case SaveFormat::WindowsBmp:
        return qtBytes(opaqueTrueColour(picture), "bmp");
    case SaveFormat::Os2Bmp:
        return os2BmpBytes(picture);
    }
    // Reached only for a value outside the cases above, since each case returns.
    throw PixlaneError(QCoreApplication::translate("PictureSave", "Neznámý formát pro uložení obrázku."));
}

void replaceFile(const QString &path, const QByteArray &data)
{
    const QFileInfo info(path);
    const QByteArray target = fileNameToBytes(info.absoluteFilePath());
    const QByteArray folder = fileNameToBytes(info.absolutePath());

    struct stat old {
    };
    mode_t mode;
    // lstat, not stat, so that a link at the target is seen as a link rather than as the file it
    // points to.
    if (::lstat(target.constData(), &old) == 0) {
        if (S_ISLNK(old.st_mode))
            saveFailed(
                path, QCoreApplication::translate(
                          "PictureSave", "na jeho místě je symbolický odkaz, přes který program nezapisuje"));
        if (!S_ISREG(old.st_mode))
            saveFailed(path,
                       QCoreApplication::translate("PictureSave", "na jeho místě není obyčejný soubor"));
        // The old file's permission bits, including setuid, setgid and sticky, carry over to the
        // replacement.
        mode = old.st_mode & 07777;
    } else if (errno == ENOENT) {
        // The umask can only be read by setting it, so it is restored at once. A mask of 022 gives
        // 0644.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    } else {
        saveFailed(path, reason(errno));
    }

    // Hidden name beside the target: the rename stays within one file system.
    QByteArray temp = folder + "/." + fileNameToBytes(info.fileName()).left(200) + ".XXXXXX";
    // mkostemp fills in the XXXXXX and creates the file exclusively with mode 0600, which fchmod
    // then widens or narrows.
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        saveFailed(path, reason(errno));
    // saveFailed never returns, so any call to fail ends the save after closing and removing the
    // temporary file.
    const auto fail = [&](int error) {
        ::close(fd);
        ::unlink(temp.constData());
        saveFailed(path, reason(error));
    };
    if (::fchmod(fd, mode) != 0)
        fail(errno);
    const char *p = data.constData();
    qint64 left = data.size();
    while (left > 0) {
        // Writes at most 16 MiB per call. A short write advances p by what was written, and EINTR
        // retries the same chunk.
        const ssize_t n = ::write(fd, p, size_t(std::min<qint64>(left, 1 << 24)));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail(errno);
        }
        p += n;
        left -= n;
    }
    // Flushed before the rename, so after a crash the target name does not lead to an empty or
    // partly written file.
    if (::fsync(fd) != 0)
        fail(errno);
    if (::close(fd) != 0) {
        // errno is saved before unlink, which could overwrite it.
        const int error = errno;
        ::unlink(temp.constData());
        saveFailed(path, reason(error));
    }
    // Within one file system, rename swaps the name in one step; if it fails, the old file is left
    // as it was.
    if (::rename(temp.constData(), target.constData()) != 0) {
        const int error = errno;
        ::unlink(temp.constData());
        saveFailed(path, reason(error));
    }
}

} // namespace PictureSave
