#include "PictureReader.h"

#include "FileNames.h"
#include "ImageHeader.h"

#include <QCoreApplication>
#include <QFile>
#include <QImageReader>

#include <Magick++.h>

#include <algorithm>
#include <cerrno>
#include <mutex>

namespace
{

// Qt's own limit (256 MB) would refuse the largest camera files; this matches the
// area that ImageMagick's policy allows. Headers may declare far more than that
// (PNG, TIFF and BMP up to 2^31 pixels a side): such pictures stay in the archive,
// only their decoding is refused.
constexpr int AllocationLimitMb = 512;
constexpr qint64 DecodeBudget = qint64(AllocationLimitMb) * 1024 * 1024;

// The bytes a decode of the picture needs at least; a JPEG scaled on reading is
// decoded at down to an eighth of its size.
qint64 decodeBytes(const PictureHeader &header, QSize scaledTo)
{
    qint64 width = header.width, height = header.height;
    if (header.format == PictureFormat::Jpeg && !scaledTo.isEmpty()) {
        width = std::max<qint64>(scaledTo.width(), (width + 7) / 8);
        height = std::max<qint64>(scaledTo.height(), (height + 7) / 8);
    }
    return width * height * 4;
}

QString InvalidPicture()
{
    return QCoreApplication::translate("PictureReader",
                                       "Soubor nemá platný grafický formát, nebo je poškozen !");
}

void initMagick()
{
    static std::once_flag once;
    std::call_once(once, [] { Magick::InitializeMagick(nullptr); });
}

QByteArray qtFormatOf(PictureFormat format)
{
    switch (format) {
    case PictureFormat::Jpeg:
        return "jpeg";
    case PictureFormat::Gif:
        return "gif";
    case PictureFormat::Bmp:
        return "bmp";
    case PictureFormat::Tiff:
        return "tiff";
    case PictureFormat::Png:
        return "png";
    case PictureFormat::Ico:
        return "ico";
    case PictureFormat::Cur:
        return "cur";
    case PictureFormat::Pnm:
        return "ppm"; // Qt's one PNM reader takes P1..P6 under any of its names
    default:
        return {};
    }
}

const char *magickFormatOf(PictureFormat format)
{
    switch (format) {
    case PictureFormat::Pcx:
        return "PCX";
    case PictureFormat::Tga:
        return "TGA";
    default:
        return nullptr;
    }
}

bool fail(QString *error, const QString &message)
{
    if (error)
        *error = message;
    return false;
}

QImage readWithQt(QFile &file, const QString &path, const QByteArray &format, QSize scaledTo, QString *error)
{
    QImageReader reader(&file, format);
    reader.setAutoDetectImageFormat(false);
    reader.setAutoTransform(false); // the header's width and height are what the archive records
    reader.setAllocationLimit(AllocationLimitMb);
    // Only the JPEG reader decodes at a reduced scale. The others would scale the
    // decoded picture in its own format, and Qt scales 1-bit pictures into 1-bit
    // ones with a black-and-white palette: a green field became noise.
    if (!scaledTo.isEmpty() && format == "jpeg")
        reader.setScaledSize(scaledTo);
    QImage image = reader.read();
    if (image.isNull()) {
        fail(error, QCoreApplication::translate("PictureReader", "Obrázek %1 nelze načíst (%2).")
                        .arg(path, reader.errorString()));
        return image;
    }
    if (!scaledTo.isEmpty() && image.size() != scaledTo)
        image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32)
                    .scaled(scaledTo, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image;
}

QImage readWithMagick(QFile &file, const QString &path, const char *format, QString *error)
{
    initMagick();
    const QByteArray data = file.readAll();
    try {
        Magick::Image picture;
        picture.quiet(true);    // warnings about odd but readable files are no failure
        picture.magick(format); // TGA has no signature: ImageMagick must be told
        picture.read(Magick::Blob(data.constData(), size_t(data.size())));
        const int width = int(picture.columns());
        const int height = int(picture.rows());
        QImage image(width, height, QImage::Format_RGBA8888);
        if (image.isNull()) {
            fail(error,
                 QCoreApplication::translate("PictureReader", "Obrázek %1 nelze načíst (nedostatek paměti).")
                     .arg(path));
            return {};
        }
        // RGBA8888 rows are exactly width * 4 bytes, so one call fills the whole image.
        picture.write(0, 0, size_t(width), size_t(height), "RGBA", Magick::CharPixel, image.bits());
        return image.convertToFormat(picture.matte() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    } catch (const Magick::Exception &e) {
        fail(error, QCoreApplication::translate("PictureReader", "Obrázek %1 nelze načíst (%2).")
                        .arg(path, QString::fromLocal8Bit(e.what())));
        return {};
    }
}

} // namespace

QImage readPicture(const QString &path, QSize scaledTo, QString *error)
{
    const QString shown = displayFileName(path);
    const int fd = openRegularFile(path);
    QFile file;
    if (fd < 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        if (fd >= 0)
            closeFile(fd);
        fail(error,
             errno == EINVAL
                 ? InvalidPicture() + QLatin1Char(' ') + shown
                 : QCoreApplication::translate("PictureReader", "Soubor %1 nelze otevřít.").arg(shown));
        return {};
    }
    const std::optional<PictureHeader> header = readContentHeader(file);
    if (!header) {
        fail(error, InvalidPicture() + QLatin1Char(' ') + shown);
        return {};
    }
    if (decodeBytes(*header, scaledTo) > DecodeBudget) {
        fail(error, QCoreApplication::translate(
                        "PictureReader", "Obrázek %1 má %2 × %3 bodů a je příliš velký, aby se dal načíst: "
                                         "potřeboval by více než %4 MB paměti.")
                        .arg(shown)
                        .arg(header->width)
                        .arg(header->height)
                        .arg(AllocationLimitMb));
        return {};
    }
    if (!scaledTo.isEmpty() && qint64(scaledTo.width()) * scaledTo.height() * 4 > DecodeBudget) {
        fail(error,
             QCoreApplication::translate("PictureReader", "Požadovaná velikost obrázku je příliš velká."));
        return {};
    }
    file.seek(0);

    QImage image;
    if (const char *magickFormat = magickFormatOf(header->format)) {
        image = readWithMagick(file, shown, magickFormat, error);
        if (!image.isNull() && !scaledTo.isEmpty())
            image = image.scaled(scaledTo, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    } else {
        image = readWithQt(file, shown, qtFormatOf(header->format), scaledTo, error);
    }
    if (image.isNull())
        return {};
    return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
}
