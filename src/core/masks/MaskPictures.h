#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <functional>
#include <optional>

// Reading the pictures of a mask composition.

// A picture decoded for a window, possibly at a reduced JPEG DCT scale: pixel i of
// `image` covers the pixels i × scale .. (i + 1) × scale − 1 of the whole picture.
struct ScaledPicture {
    QImage image;  // RGB32
    QSize full;    // the whole picture's size as its header gives it
    int scale = 1; // 1, 2, 4 or 8
};

// The picture's size from its header, or nothing (with a Czech reason) when the file
// is missing or not a picture we read.
std::optional<QSize> maskPictureSize(const QString &path, QString *error);

// Decodes the picture; a JPEG at 1/scale of its size, everything else whole, with
// its transparency flattened onto `under`. A null image with a Czech reason on
// failure. progress gets 0..100.
ScaledPicture readMaskPicture(const QString &path, int scale, QRgb under, QString *error,
                              const std::function<void(int)> &progress = {});

// The background colour a PNG file records (its bKGD chunk), in 8 bits a channel;
// nothing for another format or a PNG without one.
std::optional<QRgb> pngBackgroundColour(const QString &path);

// The picture with its transparency flattened onto colour, as RGB32.
QImage flattenOnto(const QImage &picture, QRgb colour);
