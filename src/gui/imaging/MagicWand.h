#pragma once

#include <QImage>
#include <QPoint>

// The magic wand: the area of similar colour around a point.
namespace MagicWand
{
// Pixels 4-connected to `seed` whose red, green and blue each differ from the seed's by at
// most `tolerance`, as a 1-bit mask of the picture's size (1 = selected). A seed outside
// the picture gives a null mask.
QImage mask(const QImage &picture, QPoint seed, int tolerance);
} // namespace MagicWand
