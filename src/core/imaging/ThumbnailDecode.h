#pragma once

#include <QImage>
#include <QSize>
#include <QString>

// A small picture for a list of thumbnails, fitted into box without enlarging. A JPEG
// is decoded by libjpeg-turbo at the smallest DCT scale that still covers the box, with
// the fast integer transform and without fancy upsampling: a thumbnail cannot show the
// difference, and the decode of a 24 MP photo drops to a fraction. Other formats, and
// JPEGs libjpeg refuses, go through the general reader. A null image when the file is
// not a readable picture.
QImage decodeThumbnail(const QString &path, QSize box, QSize knownSize = {});
