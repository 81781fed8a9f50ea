#include "ImageHeader.h"

#include <QBuffer>

#include <cstdint>
#include <cstdlib>

// Feeds arbitrary bytes through format detection and the header reader of whatever
// format they are taken for, named with that format's own extension so the parser is
// always reached. Besides memory errors it checks what callers rely on.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const PictureFormat format = detectFormat(bytes);
    // The reader only looks at the first 32 bytes to detect the format.
    if (detectFormat(bytes.left(32)) != format)
        std::abort();

    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return 0;
    const std::optional<PictureHeader> header =
        readPictureHeader(buffer, pictureSuffixes(format).value(0, "jpg"));
    if (header && (header->format != format || header->width < 1 || header->height < 1 ||
                   header->width > MaxPictureSide || header->height > MaxPictureSide))
        std::abort();
    return 0;
}
