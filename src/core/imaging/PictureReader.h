#pragma once

#include <QImage>
#include <QSize>
#include <QString>

// Decodes a whole picture for display and rendering, as RGB32 (ARGB32 with alpha).
// The decoder follows the format found in the file's content, never Qt's guess and
// not the file name: Qt's readers for the common formats, ImageMagick for PCX and TGA,
// which Qt reads badly or not at all. The header is checked first, so a file claiming
// absurd dimensions is refused before anything is allocated.
// With a non-empty scaledTo the result has exactly that size (the aspect is the
// caller's business); a JPEG is then decoded at a reduced DCT scale, far faster than
// a full decode. A null image on failure, with a Czech reason in *error.
QImage readPicture(const QString &path, QSize scaledTo = {}, QString *error = nullptr);
