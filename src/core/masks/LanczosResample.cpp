/*
 * Resamples an RGB32 picture in two separable passes. taps builds, for each axis, a table of
 * source pixels and normalised Lanczos weights for each output position. The first pass filters
 * each needed source row horizontally into a float buffer, and the second combines those buffered
 * rows vertically into the output. forRows runs each pass in ten steps, splits each step's rows
 * among up to eight threads and reports after every step from the calling thread, so the first
 * pass reports 0..50 and the second 50..100. The second pass's threads only read the float buffer,
 * and each thread writes only its own output rows.
 */
#include "LanczosResample.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <thread>
#include <vector>

namespace
{

constexpr double Support = 3.0;
// Progress steps per pass; each step is shared among the threads.
constexpr int StepsPerPass = 10;

// Normalised sinc, sin(πx)/(πx), with the value at 0 set to 1 so the centre tap never divides by
// zero.
double sinc(double x)
{
    if (x == 0.0)
        return 1.0;
    x *= std::numbers::pi;
    return std::sin(x) / x;
}

double lanczos3(double x)
{
    x = std::fabs(x);
    // Zero from 3 outward, so a pixel farther than Support (times widen) from the centre adds
    // nothing.
    return x >= Support ? 0.0 : sinc(x) * sinc(x / Support);
}

// For every output position along one axis, the source pixels it takes and their
// normalised weights (a fixed number of slots per position, unused ones zero).
struct Taps {
    int slots = 0;
    std::vector<int> first;
    std::vector<int> count;
    std::vector<float> weight;
};

// start and length give the area along the axis in source pixels, out is the number of output
// pixels, and [lo, hi) holds the source pixels that may be read. scale is source pixels per output
// pixel; when shrinking, the kernel is stretched by it. For example, length 100 and out 25 give
// scale 4, reach 12 and 26 slots; with start 0 and lo 0, output 0 centres at 2 and takes pixels
// 0..13.
Taps taps(double start, double length, int out, int lo, int hi)
{
    const double scale = length / out;
    const double widen = std::max(1.0, scale);
    const double reach = Support * widen;
    Taps t;
    // Two reaches plus room for rounding at both ends, so every position's run of pixels fits in
    // its row of weights.
    t.slots = int(std::ceil(2 * reach)) + 2;
    t.first.resize(size_t(out));
    t.count.resize(size_t(out));
    t.weight.assign(size_t(out) * size_t(t.slots), 0.0f);
    std::vector<double> w(size_t(t.slots));
    for (int j = 0; j < out; ++j) {
        const double centre = start + (j + 0.5) * scale;
        // Pixel i's centre is i + 0.5; a and b (exclusive) are the pixels whose centres lie within
        // reach, cut to [lo, hi), which is where the edge renormalisation comes from.
        int a = std::max(lo, int(std::floor(centre - reach + 0.5)));
        int b = std::min(hi, int(std::floor(centre + reach + 0.5)));
        if (b - a > t.slots)
            b = a + t.slots;
        if (a >= b) { // the area lies beyond the bounds: take the nearest pixel
            a = std::clamp(int(std::floor(centre)), lo, hi - 1);
            b = a + 1;
        }
        double sum = 0.0;
        for (int i = a; i < b; ++i) {
            // Distances are divided by widen to match the stretched kernel.
            w[size_t(i - a)] = lanczos3((i + 0.5 - centre) / widen);
            sum += w[size_t(i - a)];
        }
        // Negative lobes can cancel the positive ones; then the nearest pixel alone gets weight 1
        // instead of dividing by almost zero.
        if (std::fabs(sum) < 1e-12) {
            std::fill(w.begin(), w.begin() + (b - a), 0.0);
            w[size_t(std::clamp(int(std::floor(centre)) - a, 0, b - a - 1))] = 1.0;
            sum = 1.0;
        }
        t.first[size_t(j)] = a;
        t.count[size_t(j)] = b - a;
        // Dividing by the sum makes the weights add to 1, so a flat area stays flat even where the
        // run was cut at the bounds.
        for (int i = 0; i < b - a; ++i)
            t.weight[size_t(j) * size_t(t.slots) + size_t(i)] = float(w[size_t(i)] / sum);
    }
    return t;
}

// Runs work(begin, end) over rows 0..count in StepsPerPass steps, each step split among
// the cores; step(done) follows every step in the calling thread.
template <typename Work, typename Step> void forRows(int count, const Work &work, const Step &step)
{
    // hardware_concurrency may report 0, which is taken as 1; no more than 8 threads are ever
    // used.
    const int threads = int(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
    for (int s = 0; s < StepsPerPass; ++s) {
        // qint64 keeps count × s from overflowing int; count 1000, for example, gives steps of 100
        // rows.
        const int begin = int(qint64(count) * s / StepsPerPass);
        const int end = int(qint64(count) * (s + 1) / StepsPerPass);
        // Each part gets at least 8 rows: a 10-row step runs on the calling thread alone, and a
        // 100-row step on up to 8 threads with 12 or 13 rows each.
        const int parts = std::min(threads, std::max(1, (end - begin) / 8));
        std::vector<std::thread> helpers;
        for (int p = 1; p < parts; ++p) {
            const int b = begin + int(qint64(end - begin) * p / parts);
            const int e = begin + int(qint64(end - begin) * (p + 1) / parts);
            helpers.emplace_back([&work, b, e] { work(b, e); });
        }
        // The calling thread does the first part itself; every helper is joined before step runs,
        // since the helpers hold work by reference.
        work(begin, begin + int(qint64(end - begin) / parts));
        for (std::thread &h : helpers)
            h.join();
        step(s + 1);
    }
}

inline uchar toByte(float v)
{
    // Lanczos lobes can overshoot below 0 and above 255, hence the clamp after rounding.
    return uchar(std::clamp(int(v + 0.5f), 0, 255));
}

} // namespace

QImage lanczos3Resample(const QImage &source, const QRectF &area, const QRect &bounds, QSize size,
                        const std::function<void(int)> &progress)
{
    // Converted so every scanline can be read as QRgb below.
    const QImage src =
        source.format() == QImage::Format_RGB32 ? source : source.convertToFormat(QImage::Format_RGB32);
    const QRect inside = bounds.intersected(src.rect());
    // An empty request, or bounds wholly outside the picture, gives a null image, as does a failed
    // allocation below.
    if (size.isEmpty() || inside.isEmpty() || area.isEmpty())
        return {};
    QImage out(size, QImage::Format_RGB32);
    if (out.isNull())
        return {};

    // taps takes an exclusive upper bound, hence right() + 1.
    const Taps across = taps(area.x(), area.width(), size.width(), inside.left(), inside.right() + 1);
    const Taps down = taps(area.y(), area.height(), size.height(), inside.top(), inside.bottom() + 1);
    // rowLo and rowHi (exclusive) bound the source rows that any output row takes.
    const int rowLo = *std::min_element(down.first.begin(), down.first.end());
    int rowHi = 0;
    for (int j = 0; j < size.height(); ++j)
        rowHi = std::max(rowHi, down.first[size_t(j)] + down.count[size_t(j)]);

    // Across first, only over the rows the second pass reads; three floats a pixel.
    const int w = size.width();
    const int rows = rowHi - rowLo;
    std::vector<float> middle(size_t(rows) * size_t(w) * 3);
    // The first pass maps its steps to 0..50 and the second to 50..100.
    const auto report = [&](int base, int done) {
        if (progress)
            progress(base + done * 50 / StepsPerPass);
    };
    forRows(
        rows,
        [&](int begin, int end) {
            for (int r = begin; r < end; ++r) {
                // across.first and count already lie within inside, so px[i] stays within the
                // source row.
                const auto *line = reinterpret_cast<const QRgb *>(src.constScanLine(rowLo + r));
                float *dst = middle.data() + size_t(r) * size_t(w) * 3;
                for (int x = 0; x < w; ++x) {
                    const float *wt = across.weight.data() + size_t(x) * size_t(across.slots);
                    const QRgb *px = line + across.first[size_t(x)];
                    float b = 0, g = 0, rr = 0;
                    for (int i = 0, n = across.count[size_t(x)]; i < n; ++i) {
                        b += wt[i] * float(qBlue(px[i]));
                        g += wt[i] * float(qGreen(px[i]));
                        rr += wt[i] * float(qRed(px[i]));
                    }
                    // Stored in blue, green, red order; the second pass reads index 2 as red.
                    dst[3 * x] = b;
                    dst[3 * x + 1] = g;
                    dst[3 * x + 2] = rr;
                }
            }
        },
        [&](int done) { report(0, done); });

    forRows(
        size.height(),
        [&](int begin, int end) {
            // Each thread has its own accumulator, so threads share only the read-only buffer.
            std::vector<float> acc(size_t(w) * 3);
            for (int y = begin; y < end; ++y) {
                std::fill(acc.begin(), acc.end(), 0.0f);
                const float *wt = down.weight.data() + size_t(y) * size_t(down.slots);
                for (int i = 0, n = down.count[size_t(y)]; i < n; ++i) {
                    const float k = wt[i];
                    const float *line =
                        middle.data() + size_t(down.first[size_t(y)] + i - rowLo) * size_t(w) * 3;
                    for (int x = 0; x < 3 * w; ++x)
                        acc[size_t(x)] += k * line[x];
                }
                auto *dst = reinterpret_cast<QRgb *>(out.scanLine(y));
                for (int x = 0; x < w; ++x)
                    dst[x] = qRgb(toByte(acc[size_t(3 * x + 2)]), toByte(acc[size_t(3 * x + 1)]),
                                  toByte(acc[size_t(3 * x)]));
            }
        },
        [&](int done) { report(50, done); });
    return out;
}
