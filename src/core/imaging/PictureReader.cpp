#include "PictureReader.h"

#include "ImageHeader.h"

#include <QFile>
#include <QImageReader>

#include <Magick++.h>

#include <mutex>

namespace
{

// Qt's own limit (256 MB) would refuse the largest camera files; this matches the
// area that ImageMagick's policy allows.
constexpr int AllocationLimitMb = 512;

const QString InvalidPicture = QStringLiteral("Soubor nemá platný grafický formát, nebo je poškozen !");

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

QImage readWithQt(QFile &file, const QByteArray &format, QSize scaledTo, QString *error)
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
        fail(error,
             QStringLiteral("Obrázek %1 nelze načíst (%2).").arg(file.fileName(), reader.errorString()));
        return image;
    }
    if (!scaledTo.isEmpty() && image.size() != scaledTo)
        image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32)
                    .scaled(scaledTo, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image;
}

QImage readWithMagick(QFile &file, const char *format, QString *error)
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
            fail(error, QStringLiteral("Obrázek %1 nelze načíst (nedostatek paměti).").arg(file.fileName()));
            return {};
        }
        // RGBA8888 rows are exactly width * 4 bytes, so one call fills the whole image.
        picture.write(0, 0, size_t(width), size_t(height), "RGBA", Magick::CharPixel, image.bits());
        return image.convertToFormat(picture.matte() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    } catch (const Magick::Exception &e) {
        fail(error, QStringLiteral("Obrázek %1 nelze načíst (%2).")
                        .arg(file.fileName(), QString::fromLocal8Bit(e.what())));
        return {};
    }
}

} // namespace

QImage readPicture(const QString &path, QSize scaledTo, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        fail(error, QStringLiteral("Soubor %1 nelze otevřít.").arg(path));
        return {};
    }
    const std::optional<PictureHeader> header = readContentHeader(file);
    if (!header) {
        fail(error, InvalidPicture + QLatin1Char(' ') + path);
        return {};
    }
    if (!scaledTo.isEmpty() && (scaledTo.width() > MaxPictureSide || scaledTo.height() > MaxPictureSide)) {
        fail(error, QStringLiteral("Požadovaná velikost obrázku je příliš velká."));
        return {};
    }
    file.seek(0);

    QImage image;
    if (const char *magickFormat = magickFormatOf(header->format)) {
        image = readWithMagick(file, magickFormat, error);
        if (!image.isNull() && !scaledTo.isEmpty())
            image = image.scaled(scaledTo, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    } else {
        image = readWithQt(file, qtFormatOf(header->format), scaledTo, error);
    }
    if (image.isNull())
        return {};
    return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
}
