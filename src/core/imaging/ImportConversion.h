#pragma once

#include "ImageHeader.h"

#include <QByteArray>
#include <QString>

#include <optional>

// What the archive stores instead of a picture's own bytes when those would not show
// the picture as the customer sees it: a sideways phone photo turned upright, a HEIF
// picture as a JPEG. Everything after the import (thumbnails, previews, the editor,
// the resolution check, the laboratory) then reads one upright file and never needs
// to know about orientation tags or HEIF.

struct ConvertedPicture {
    QByteArray data;
    int width = 0;
    int height = 0;
};

// The EXIF orientation 1..8 says how the stored rows must be turned to stand upright;
// 1 (upright) also stands for no tag and for a value outside 1..8.

// The orientation an open JPEG file states in its EXIF block (APP1 before the first
// scan), read with positioned reads; 1 when it states none.
int jpegFileOrientation(int fd);
// The orientation tag of a TIFF file's first directory; 1 when there is none.
int tiffFileOrientation(int fd);

// Turns a JPEG upright without decoding it (libjpeg-turbo's lossless transform of the
// DCT blocks). Edge blocks that a turn cannot carry over losslessly are cut off, as
// jpegtran -trim does. Every marker is kept; in the EXIF block the orientation becomes
// 1, the pixel dimensions become the new ones and the embedded thumbnail is turned
// too (or, where it cannot be, no longer referenced); an XMP orientation becomes 1;
// an MPF index, whose offsets the new file would break, is left out.
// nullopt when the JPEG cannot be transformed.
std::optional<ConvertedPicture> turnJpegUpright(const QByteArray &jpeg, int orientation);

// Turns a TIFF upright by decoding it with its orientation applied and writing it again
// as a TIFF (LZW, lossless). Only the pixels, their resolution and the colour profile
// come along; other tags do not. nullopt when Qt cannot read or write the picture.
std::optional<ConvertedPicture> turnTiffUpright(const QByteArray &tiff);

// HEIF pictures from phones (".heic", ".heif"): the file name's suffix and an ISO
// media "ftyp" box with a HEIF image brand.
bool isHeifSuffix(const QString &suffix);
bool looksLikeHeif(const QByteArray &head);

// The quality of the JPEG a HEIF picture becomes in the archive.
inline constexpr int HeifJpegQuality = 92;

// Decodes the primary picture of a HEIF file with libheif, which applies the file's
// rotation, mirroring and crop itself, and encodes it with libjpeg-turbo as a baseline
// JPEG of quality HeifJpegQuality with 4:2:0 chroma. The EXIF block comes along (its
// orientation set to 1, its pixel dimensions fixed), and so does an ICC colour profile.
// nullopt when the file cannot be decoded.
std::optional<ConvertedPicture> heifToJpeg(const QByteArray &heif);

// The import's two questions about an open file that it is about to copy into the
// archive. The upright version of a JPEG or TIFF that states an orientation other than
// 1; nullopt when the file goes in as it is (also when it cannot be turned: it then
// stays as it was stored, which is how such files were always taken).
std::optional<ConvertedPicture> uprightVersion(int fd, PictureFormat format, qint64 size);
// The JPEG version of a HEIF file; nullopt when it is none or cannot be decoded.
std::optional<ConvertedPicture> heifVersion(int fd, qint64 size);

// The fields of a JPEG's EXIF block that turning touches; nullopt without an EXIF block.
struct ExifSummary {
    int orientation = 0; // 0: no tag
    int pixelWidth = 0;  // PixelXDimension; 0: no tag
    int pixelHeight = 0;
    QByteArray thumbnail; // the embedded JPEG thumbnail; empty: none referenced
    QByteArray dateTimeOriginal;
};
std::optional<ExifSummary> readJpegExif(const QByteArray &jpeg);
