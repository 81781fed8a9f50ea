/*
 * Makes a thumbnail sized to fit a box. decodeThumbnail takes the picture's size from knownSize or
 * from its header and fits that size into the box. It then reads the whole file, and if it starts
 * with the JPEG marker FF D8, decodes it through libjpeg at a reduced scale, smoothing it down to
 * the exact target. readPicture handles every other file and any JPEG that libjpeg rejects.
 */
#include "ThumbnailDecode.h"

#include "FileNames.h"
#include "ImageHeader.h"
#include "PictureReader.h"

#include <QByteArray>

#include <csetjmp>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

#include <jpeglib.h>

namespace {

// Never enlarges, and an empty input yields an empty size. For example, 6000x4000 into 256x256
// scales to 256x170, while 10000x1 would scale to 256x0 and is kept at 256x1.
QSize fittedInto(QSize picture, QSize box)
{
    if (picture.isEmpty() || box.isEmpty())
        return {};
    if (picture.width() <= box.width() && picture.height() <= box.height())
        return picture;
    return picture.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

// Reads in 1 MiB pieces until end of file. It returns false on a read error or an empty file, and
// data is then cut to the bytes actually read.
bool readWhole(const QString &path, QByteArray &data)
{
    const int fd = openRegularFile(path);
    if (fd < 0)
        return false;
    constexpr qint64 kChunk = 1 << 20;
    struct stat st {};
    // One allocation of the file's size plus a spare chunk, which also sees a file that grew.
    data.resize(::fstat(fd, &st) == 0 ? qint64(st.st_size) + kChunk : 4 * kChunk);
    qint64 used = 0;
    bool ok = true;
    for (;;) {
        // Keeps at least one chunk free before each read, so read never writes past the buffer.
        if (data.size() - used < kChunk)
            data.resize(used + 4 * kChunk);
        const ssize_t got = ::read(fd, data.data() + used, size_t(kChunk));
        if (got < 0) {
            ok = false;
            break;
        }
        if (got == 0)
            break;
        used += got;
    }
    closeFile(fd);
    data.resize(used);
    return ok && used > 0;
}

struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

// libjpeg's default fatal-error handler exits the process. Jumping back to the setjmp in
// decodeJpeg lets it destroy the decompressor and return a null image instead.
void onError(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<ErrorManager *>(info->err)->jump, 1);
}

void onMessage(j_common_ptr, int) {}

// Null when libjpeg cannot do it; the caller then tries the general reader.
QImage decodeJpeg(const QByteArray &data, QSize target)
{
    jpeg_decompress_struct info{};
    ErrorManager errors{};
    info.err = jpeg_std_error(&errors.pub);
    errors.pub.error_exit = onError;
    errors.pub.emit_message = onMessage; // warnings about odd but readable files are no failure
    QImage image;
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        return {};
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char *>(data.constData()), static_cast<unsigned long>(data.size()));
    jpeg_read_header(&info, TRUE);
    // CMYK and YCCK pictures return null here, so the general reader handles them.
    if (info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK) {
        jpeg_destroy_decompress(&info);
        return {};
    }
    const QSize full(int(info.image_width), int(info.image_height));
    if (target.isEmpty())
        target = full;
    // The smallest scale whose picture still covers the target: 1/8, 1/4, 1/2 or whole.
    int denom = 8;
    // Example: for a 6000x4000 picture and a 256x170 target, 1/8 gives 750x500 and is kept. For a
    // 1000x666 target, 1/8 is too small and 1/4 (1500x1000) is used.
    while (denom > 1
           && (int((full.width() + denom - 1) / denom) < target.width()
               || int((full.height() + denom - 1) / denom) < target.height()))
        denom /= 2;
    info.scale_num = 1;
    info.scale_denom = unsigned(denom);
    info.dct_method = JDCT_IFAST;
    info.do_fancy_upsampling = FALSE;
    info.out_color_space = JCS_EXT_BGRX; // the byte order of QImage::Format_RGB32 on little-endian machines
    if (QSysInfo::ByteOrder != QSysInfo::LittleEndian)
        info.out_color_space = JCS_EXT_XRGB;
    jpeg_start_decompress(&info);
    image = QImage(int(info.output_width), int(info.output_height), QImage::Format_RGB32);
    if (image.isNull()) {
        jpeg_destroy_decompress(&info);
        return {};
    }
    // Each scanline is decoded straight into the matching QImage row.
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = image.scanLine(int(info.output_scanline));
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return image;
}

} // namespace

QImage decodeThumbnail(const QString &path, QSize box, QSize knownSize)
{
    QSize size = knownSize;
    if (size.isEmpty()) {
        const auto header = readPictureHeader(path);
        if (!header)
            return {};
        size = QSize(header->width, header->height);
    }
    const QSize target = fittedInto(size, box);
    if (target.isEmpty())
        return {};

    QByteArray data;
    // The decoded image covers the target, because the scale was chosen that way, so only smooth
    // downscaling to the exact target is needed.
    if (readWhole(path, data) && data.size() > 3 && uchar(data[0]) == 0xFF && uchar(data[1]) == 0xD8) {
        QImage image = decodeJpeg(data, target);
        if (!image.isNull())
            return image.size() == target ? image
                                          : image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return readPicture(path, target);
}
