#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <limits>
#include <optional>

class QIODevice;

// The picture formats the archive accepts, in the order they are tried.
enum class PictureFormat { Unknown, Jpeg, Gif, Pcx, Bmp, Tiff, Png, Ico, Cur, Tga, Pnm };

struct PictureHeader {
    PictureFormat format = PictureFormat::Unknown;
    int width = 0;
    int height = 0;
};

// Largest width or height a header may declare: PNG's own limit, which BMP's signed
// fields share. Whether such a picture can be decoded is the decoder's question.
inline constexpr int MaxPictureSide = std::numeric_limits<int>::max();

// Recognises the format from the first bytes of a file (32 bytes are enough for
// every format); a shorter head only recognises what fits in it.
PictureFormat detectFormat(const QByteArray &head);

// The file name extensions (lower case, without dot) that belong to a format.
QStringList pictureSuffixes(PictureFormat format);
// Case-insensitive; the suffix comes without its dot.
bool extensionMatches(PictureFormat format, const QString &suffix);

// Reads only the header: format from the content, width and height from the header
// fields. Nothing in proportion to the claimed size is read or allocated.
// nullopt for an unknown format, a truncated or inconsistent header, and a width or
// height outside 1..MaxPictureSide. The file name plays no part.
std::optional<PictureHeader> readContentHeader(QIODevice &device);

// The archive's check of a picture file: the content's format is recognised, the
// file's extension belongs to that format (no extension never does) and the header
// reads. Otherwise nullopt. Only a regular file is read, and opening never blocks.
std::optional<PictureHeader> readPictureHeader(const QString &path);
// The same check on an open random-access device with the given file suffix.
std::optional<PictureHeader> readPictureHeader(QIODevice &device, const QString &suffix);
