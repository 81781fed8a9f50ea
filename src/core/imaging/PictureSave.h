#pragma once

#include "PictureEdit.h"

#include <QByteArray>
#include <QImage>
#include <QString>

// The picture editor's writers and its safe replacement of a file; PictureEdit's
// savePicture() is these two in a row.
namespace PictureSave
{

// The file's bytes in the format. JPEG by libjpeg-turbo (RGB, 4:2:0, baseline
// tables at the quality, the smoothing factor); PNG, TIFF (LZW) and Windows BMP
// (24 bits) by Qt; GIF and PCX by ImageMagick; OS/2 BMP (BITMAPCOREHEADER,
// 24 bits) here. Before JPEG, PCX and both BMPs transparency is flattened onto
// white and a 1-bit picture made true colour. Throws PixlaneError.
QByteArray encode(const QImage &picture, PictureEdit::SaveFormat format, PictureEdit::JpegSettings jpeg = {});
// The same with the options of every format: JPEG's settings (progressive when asked),
// PNG's zlib level, TIFF's compression.
QByteArray encode(const QImage &picture, PictureEdit::SaveFormat format, const PictureEdit::SaveOptions &options);

// Writes data under a temporary name in the target's folder (created exclusively,
// with the old file's permissions or the default ones), flushes it to the disk and
// renames it over the target. A symbolic link or anything but a regular file at the
// target is refused; on any failure the temporary file is removed and the old file
// is untouched. Throws PixlaneError with a Czech message.
void replaceFile(const QString &path, const QByteArray &data);

} // namespace PictureSave
