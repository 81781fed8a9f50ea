#pragma once

#include <QImage>
#include <QRect>
#include <QRectF>
#include <QSize>

#include <functional>

// Resampling with a Lanczos filter of support 3 (a sinc windowed by a sinc three
// lobes wide, widened by the reduction factor when shrinking), separable, with
// precomputed weights and the rows shared among the processor's cores.
//
// `area` is the part of `source` (an RGB32 picture) to resample, in pixels of
// `source` and possibly fractional; the result has exactly `size` pixels. No pixel
// outside `bounds` is read: at its edges the filter uses only the pixels inside and
// renormalises, as a picture cropped to `bounds` would be treated.
// `progress` (0..100) is called from the calling thread only.
QImage lanczos3Resample(const QImage &source, const QRectF &area, const QRect &bounds, QSize size,
                        const std::function<void(int)> &progress = {});
