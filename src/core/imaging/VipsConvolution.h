#pragma once

#include <QImage>

#include <array>

// libvips's integer convolution for the user filter, kept apart so that glib's headers meet
// no other code of the client.
namespace VipsConvolution
{

// Lays the 3×3 kernel (rows top to bottom) over each pixel's neighbourhood as written, not
// turned round; the sum over each colour channel is divided by divisor (not 0), rounded, raised
// by bias and only then clipped to 0..255. Edge pixels repeat beyond the picture. Alpha is kept.
// picture is Format_RGB32 or Format_ARGB32. Throws PixlaneError.
QImage correlate3x3(const QImage &picture, const std::array<int, 9> &kernel, int divisor, int bias);

} // namespace VipsConvolution
