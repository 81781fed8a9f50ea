/*
 * Reads the pictures placed into masks: their size from the header, their pixels, and a PNG's bKGD
 * colour. Every entry point opens the file through openForReading, which accepts only regular
 * files, then checks its header with readContentHeader. JPEGs in YCbCr, grey or RGB are decoded
 * directly at a reduced DCT scale. Everything else goes to the general readPicture and is
 * flattened onto a given colour. decodeJpeg and readBkgd drive libjpeg and libpng over an
 * in-memory copy, with error handlers that longjmp back to their setjmp.
 */
#include "MaskPictures.h"

#include "FileNames.h"
#include "ImageHeader.h"
#include "PictureReader.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <csetjmp>
#include <cstdio> // jpeglib.h wants FILE declared first
#include <cstring>

#include <jpeglib.h>
#include <png.h>

namespace
{

// The same ceiling as the general picture reader: pictures beyond it are refused.
constexpr qint64 DecodeBudget = qint64(512) * 1024 * 1024;

QString unreadable(const QString &path)
{
    return QCoreApplication::translate("MaskComposer",
                                       "Snímek %1 nelze načíst: není to obrázek, který umíme přečíst, "
                                       "nebo je poškozen.")
        .arg(displayFileName(path));
}

QFile *openForReading(QFile &file, const QString &path, QString *error)
{
    // A failure of openRegularFile with errno EINVAL is reported as unreadable, any other failure
    // as "cannot open". A descriptor that QFile did not take over is closed here.
    const int fd = openRegularFile(path);
    if (fd < 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        const bool notRegular = fd < 0 && errno == EINVAL;
        if (fd >= 0)
            closeFile(fd);
        if (error)
            *error = notRegular ? unreadable(path)
                                : QCoreApplication::translate("MaskComposer", "Snímek %1 nelze otevřít.")
                                      .arg(displayFileName(path));
        return nullptr;
    }
    return &file;
}

// --- JPEG at a DCT scale -------------------------------------------------------

struct JpegSource {
    // error must stay the first member: onJpegError casts the libjpeg error pointer back to the
    // whole JpegSource.
    jpeg_error_mgr error{};
    std::jmp_buf jump{};
};

[[noreturn]] void onJpegError(j_common_ptr c)
{
    std::longjmp(reinterpret_cast<JpegSource *>(c->err)->jump, 1);
}

// Warnings are dropped, so corrupt-data warnings do not stop decoding.
void quietJpeg(j_common_ptr, int) {}

// Failed ends with an error, while NotHere hands the file to the general reader.
enum class JpegResult { Done, Failed, NotHere };

// libjpeg reports errors by longjmp: nothing with a destructor is made between
// setjmp and the last libjpeg call; `out` belongs to the caller.
JpegResult decodeJpeg(const QByteArray &data, int scale, QImage &out,
                      const std::function<void(int)> &progress)
{
    jpeg_decompress_struct d{};
    JpegSource source;
    d.err = jpeg_std_error(&source.error);
    source.error.error_exit = onJpegError;
    source.error.emit_message = quietJpeg; // a truncated file still shows what it has
    // A nonzero return means onJpegError jumped back, and out may then be partly filled.
    if (setjmp(source.jump)) {
        jpeg_destroy_decompress(&d);
        return JpegResult::Failed;
    }
    jpeg_create_decompress(&d);
    jpeg_mem_src(&d, reinterpret_cast<const unsigned char *>(data.constData()),
                 static_cast<unsigned long>(data.size()));
    jpeg_read_header(&d, TRUE);
    if (d.jpeg_color_space != JCS_YCbCr && d.jpeg_color_space != JCS_GRAYSCALE &&
        d.jpeg_color_space != JCS_RGB) {
        jpeg_destroy_decompress(&d); // CMYK and the like: the general reader converts them
        return JpegResult::NotHere;
    }
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    d.out_color_space = JCS_EXT_BGRX; // the bytes of RGB32, filler 0xFF
#else
    d.out_color_space = JCS_EXT_XRGB;
#endif
    d.scale_num = 1;
    // The output is the picture divided by scale, rounded up: a 6000x4000 JPEG at scale 4 decodes
    // to 1500x1000.
    d.scale_denom = static_cast<unsigned int>(scale);
    jpeg_calc_output_dimensions(&d);
    // At 4 bytes per pixel, a 12000x12000 picture at scale 1 needs 576,000,000 bytes, which is
    // over the 536,870,912 budget; at scale 2 it needs 144,000,000 and passes.
    if (qint64(d.output_width) * d.output_height * 4 > DecodeBudget) {
        jpeg_destroy_decompress(&d);
        return JpegResult::NotHere; // the general reader refuses it with its message
    }
    jpeg_start_decompress(&d);
    out = QImage(int(d.output_width), int(d.output_height), QImage::Format_RGB32);
    if (out.isNull()) {
        jpeg_destroy_decompress(&d);
        return JpegResult::Failed;
    }
    const int height = int(d.output_height);
    int reported = -1;
    while (d.output_scanline < d.output_height) {
        // libjpeg writes each scanline straight into the image's own row.
        JSAMPROW row = out.scanLine(int(d.output_scanline));
        jpeg_read_scanlines(&d, &row, 1);
        // Progress is reported only when the tens digit changes. Since -1 / 10 is 0, the first
        // call comes at 10 percent: with 1000 rows, after row 100.
        const int percent = int(qint64(d.output_scanline) * 100 / height);
        if (progress && percent / 10 != reported / 10) {
            reported = percent;
            progress(percent);
        }
    }
    jpeg_finish_decompress(&d);
    jpeg_destroy_decompress(&d);
    return JpegResult::Done;
}

// --- PNG background chunk -----------------------------------------------------

struct PngMemory {
    const QByteArray *data = nullptr;
    // Read position in data, advanced by each callback.
    qsizetype at = 0;
};

void readPngMemory(png_structp png, png_bytep target, png_size_t length)
{
    auto *memory = static_cast<PngMemory *>(png_get_io_ptr(png));
    // A read past the end calls png_error, which longjmps through onPngError.
    if (qsizetype(length) > memory->data->size() - memory->at)
        png_error(png, "truncated");
    std::memcpy(target, memory->data->constData() + memory->at, length);
    memory->at += qsizetype(length);
}

void quietPng(png_structp, png_const_charp) {}

[[noreturn]] void onPngError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

// 16-bit and low bit depth samples to 8 bits, as the picture itself is read.
int to8Bits(int value, int depth)
{
    if (depth == 16)
        return (value * 255 + 32767) / 65535;
    if (depth < 8)
        return value * 255 / ((1 << depth) - 1);
    return value;
}

// libpng also reports errors by longjmp; the same care as for JPEG.
bool readBkgd(const QByteArray &data, QRgb &colour)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, onPngError, quietPng);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    PngMemory memory{&data, 0};
    // setjmp is set only once both structures exist, so the error branch can free both.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &memory, readPngMemory);
    // Only the chunks before the image data are read, never the pixel rows.
    png_read_info(png, info); // bKGD comes before the picture data
    png_color_16p background = nullptr;
    bool found = false;
    if (png_get_bKGD(png, info, &background) && background) {
        const int type = png_get_color_type(png, info);
        const int depth = png_get_bit_depth(png, info);
        if (type == PNG_COLOR_TYPE_PALETTE) {
            png_colorp palette = nullptr;
            int entries = 0;
            // The bKGD index is used only when it lies inside the palette.
            if (png_get_PLTE(png, info, &palette, &entries) && background->index < entries) {
                const png_color c = palette[background->index];
                colour = qRgb(c.red, c.green, c.blue);
                found = true;
            }
        } else if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) {
            const int g = to8Bits(background->gray, depth);
            colour = qRgb(g, g, g);
            found = true;
        } else {
            colour = qRgb(to8Bits(background->red, depth), to8Bits(background->green, depth),
                          to8Bits(background->blue, depth));
            found = true;
        }
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return found;
}

} // namespace

std::optional<QSize> maskPictureSize(const QString &path, QString *error)
{
    QFile file;
    if (!openForReading(file, path, error))
        return std::nullopt;
    const std::optional<PictureHeader> header = readContentHeader(file);
    if (!header) {
        if (error)
            *error = unreadable(path);
        return std::nullopt;
    }
    return QSize(header->width, header->height);
}

ScaledPicture readMaskPicture(const QString &path, int scale, QRgb under, QString *error,
                              const std::function<void(int)> &progress)
{
    ScaledPicture result;
    QFile file;
    if (!openForReading(file, path, error))
        return result;
    const std::optional<PictureHeader> header = readContentHeader(file);
    if (!header) {
        if (error)
            *error = unreadable(path);
        return result;
    }
    result.full = QSize(header->width, header->height);
    if (header->format == PictureFormat::Jpeg) {
        // Reading the header moved the file position, so the whole file is read from the start.
        file.seek(0);
        const QByteArray data = file.readAll();
        QImage image;
        const JpegResult done = decodeJpeg(data, scale, image, progress);
        if (done == JpegResult::Done) {
            result.image = image;
            result.scale = scale;
            return result;
        }
        if (done == JpegResult::Failed) {
            if (error)
                *error = unreadable(path);
            return result;
        }
    }
    // The file is closed because readPicture opens the path itself.
    file.close();
    QString reason;
    QImage image = readPicture(path, {}, &reason);
    // The general reader reports no progress, so 100 is sent once at the end.
    if (progress)
        progress(100);
    if (image.isNull()) {
        if (error)
            *error = QCoreApplication::translate("MaskComposer", "Snímek %1 nelze načíst.")
                         .arg(displayFileName(path)) +
                     QLatin1Char('\n') + reason;
        return result;
    }
    result.image = flattenOnto(image, under);
    // The decoded size replaces the header's size.
    result.full = image.size();
    result.scale = 1;
    return result;
}

std::optional<QRgb> pngBackgroundColour(const QString &path)
{
    QFile file;
    if (!openForReading(file, path, nullptr))
        return std::nullopt;
    // peek does not consume the bytes, so readAll below still gets the whole file.
    const QByteArray head = file.peek(32);
    if (detectFormat(head) != PictureFormat::Png)
        return std::nullopt;
    const QByteArray data = file.readAll();
    QRgb colour = 0;
    if (!readBkgd(data, colour))
        return std::nullopt;
    return colour;
}

QImage flattenOnto(const QImage &picture, QRgb colour)
{
    if (!picture.hasAlphaChannel())
        return picture.convertToFormat(QImage::Format_RGB32);
    const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
    QImage out(argb.size(), QImage::Format_RGB32);
    if (out.isNull())
        return {};
    const int br = qRed(colour), bg = qGreen(colour), bb = qBlue(colour);
    for (int y = 0; y < argb.height(); ++y) {
        const auto *src = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        auto *dst = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            const QRgb p = src[x];
            const int a = qAlpha(p);
            // Each channel is blended as colour times alpha plus background times (255 - alpha),
            // rounded: red 200 at alpha 128 over 255 gives (25600 + 32385 + 127) / 255 = 227.
            dst[x] =
                qRgb((qRed(p) * a + br * (255 - a) + 127) / 255, (qGreen(p) * a + bg * (255 - a) + 127) / 255,
                     (qBlue(p) * a + bb * (255 - a) + 127) / 255);
        }
    }
    return out;
}
