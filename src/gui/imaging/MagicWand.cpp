/*
 * Builds the magic-wand selection by flood-filling from the seed across 4-connected pixels whose
 * red, green and blue each lie within tolerance of the seed's colour. The filled pixels are marked
 * 1 in a 1-bit mask the size of the picture.
 */
#include "MagicWand.h"

#include <cstdlib>
#include <vector>

QImage MagicWand::mask(const QImage &picture, QPoint seed, int tolerance)
{
    if (picture.isNull() || !picture.rect().contains(seed))
        return {};
    // Converting first lets every scanline be read as QRgb words, whatever format the picture has.
    const QImage src = picture.convertToFormat(QImage::Format_RGB32);
    const int w = src.width(), h = src.height();
    // The seed colour is read once and every pixel is compared with it. A negative tolerance
    // rejects even the seed, so the mask stays empty.
    const QRgb start = reinterpret_cast<const QRgb *>(src.constScanLine(seed.y()))[seed.x()];
    const auto similar = [&](QRgb c) {
        return std::abs(qRed(c) - qRed(start)) <= tolerance &&
               std::abs(qGreen(c) - qGreen(start)) <= tolerance &&
               std::abs(qBlue(c) - qBlue(start)) <= tolerance;
    };
    // One byte per pixel marks filled pixels so that spans are not filled twice. The size_t
    // product avoids int overflow on large pictures.
    std::vector<unsigned char> seen(size_t(w) * size_t(h), 0);
    // Index 0 is white (not selected) and index 1 is black (selected). fill(0) starts every pixel
    // unselected.
    QImage out(w, h, QImage::Format_MonoLSB);
    out.setColor(0, qRgb(255, 255, 255));
    out.setColor(1, qRgb(0, 0, 0));
    out.fill(0);
    // Scanline fill: a span at a time, with a stack of seeds instead of recursion.
    std::vector<QPoint> stack{seed};
    while (!stack.empty()) {
        const QPoint p = stack.back();
        stack.pop_back();
        const QRgb *line = reinterpret_cast<const QRgb *>(src.constScanLine(p.y()));
        unsigned char *row = seen.data() + size_t(p.y()) * size_t(w);
        // The same pixel can be pushed from the row above and from the row below, so seeds that
        // are already filled, or that do not match, are dropped here.
        if (row[p.x()] || !similar(line[p.x()]))
            continue;
        int left = p.x(), right = p.x();
        while (left > 0 && !row[left - 1] && similar(line[left - 1]))
            --left;
        while (right < w - 1 && !row[right + 1] && similar(line[right + 1]))
            ++right;
        for (int x = left; x <= right; ++x) {
            row[x] = 1;
            out.setPixel(x, p.y(), 1);
        }
        // Pushes one seed per run of fillable pixels in the rows above and below the span. For
        // example, a span over x 2..9 whose upper row matches at 2..4 and 7..9 pushes (2,y-1) and
        // (7,y-1).
        for (int dy : {-1, 1}) {
            const int y = p.y() + dy;
            if (y < 0 || y >= h)
                continue;
            const QRgb *next = reinterpret_cast<const QRgb *>(src.constScanLine(y));
            const unsigned char *nextSeen = seen.data() + size_t(y) * size_t(w);
            bool inRun = false;
            for (int x = left; x <= right; ++x) {
                const bool take = !nextSeen[x] && similar(next[x]);
                if (take && !inRun)
                    stack.emplace_back(x, y);
                inRun = take;
            }
        }
    }
    return out;
}
