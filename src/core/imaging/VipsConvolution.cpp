#include "VipsConvolution.h"

#include "PixlaneError.h"

#include <vips/vips.h>

#include <QCoreApplication>
#include <mutex>
#include <vector>

namespace
{

void initVips()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (VIPS_INIT("pixlane") != 0)
            return;
        // Images made over the client's own buffers must never be answered from the operation
        // cache: the same address holds another picture next time.
        vips_cache_set_max(0);
    });
}

// Drops every object it was given when it goes out of scope.
struct Unref {
    std::vector<VipsObject *> objects;
    ~Unref()
    {
        for (VipsObject *o : objects)
            if (o)
                g_object_unref(o);
    }
    VipsImage *add(VipsImage *image)
    {
        objects.push_back(VIPS_OBJECT(image));
        return image;
    }
};

[[noreturn]] void fail()
{
    const QString detail = QString::fromUtf8(vips_error_buffer()).trimmed();
    vips_error_clear();
    throw PixlaneError(
        QCoreApplication::translate("VipsConvolution", "Úpravu snímku nelze provést (%1).").arg(detail));
}

} // namespace

namespace VipsConvolution
{

QImage correlate3x3(const QImage &picture, const std::array<int, 9> &kernel, int divisor, int bias)
{
    initVips();
    const std::array<int, 9> &k = kernel;
    if (divisor == 0)
        divisor = 1;
    const int width = picture.width(), height = picture.height();
    Unref keep;
    // B, G, R, A/X as Qt lays them out in memory (little endian); each channel is filtered alone.
    VipsImage *in = keep.add(vips_image_new_from_memory(picture.constBits(), size_t(picture.sizeInBytes()),
                                                        picture.bytesPerLine() / 4, height, 4, VIPS_FORMAT_UCHAR));
    if (!in)
        fail();
    // vips correlates as written (nothing is turned round) and repeats the edge pixels itself.
    // Its float convolution divides by the mask's scale and adds its offset exactly; the
    // integer one would round negative quotients towards zero, change some divisors to
    // keep the mask's gain, and on 8-bit pictures approximate the kernel in its vector path.
    // Half is added with the bias so that rounding down afterwards rounds to the nearest.
    VipsImage *mask = keep.add(vips_image_new_matrix(3, 3));
    if (!mask)
        fail();
    for (int i = 0; i < 9; ++i)
        *VIPS_MATRIX(mask, i % 3, i / 3) = k[size_t(i)];
    vips_image_set_double(mask, "scale", divisor);
    vips_image_set_double(mask, "offset", bias + 0.5);

    VipsImage *cropped = nullptr, *colour = nullptr, *alpha = nullptr, *sums = nullptr, *rounded = nullptr,
              *inner = nullptr, *joined = nullptr;
    // The padding of a row (none for 32-bit pixels) is cut off.
    if (vips_crop(in, &cropped, 0, 0, width, height, nullptr) || !keep.add(cropped) ||
        vips_extract_band(cropped, &colour, 0, "n", 3, nullptr) || !keep.add(colour) ||
        vips_extract_band(cropped, &alpha, 3, nullptr) || !keep.add(alpha) ||
        vips_convf(colour, &sums, mask, nullptr) || !keep.add(sums) ||
        vips_floor(sums, &rounded, nullptr) || !keep.add(rounded) ||
        // Clipped to 0..255.
        vips_cast(rounded, &inner, VIPS_FORMAT_UCHAR, nullptr) || !keep.add(inner))
        fail();
    VipsImage *bands[] = {inner, alpha};
    if (vips_bandjoin(bands, &joined, 2, nullptr) || !keep.add(joined))
        fail();
    size_t size = 0;
    void *data = vips_image_write_to_memory(joined, &size);
    if (!data)
        fail();
    if (size != size_t(width) * size_t(height) * 4) {
        g_free(data);
        throw PixlaneError(QCoreApplication::translate(
            "VipsConvolution", "Úpravu snímku nelze provést (nečekaná velikost výsledku)."));
    }
    // The result keeps vips's buffer; Qt frees it with the last copy of the picture.
    QImage result(static_cast<uchar *>(data), width, height, width * 4, picture.format(), g_free, data);
    result.setDotsPerMeterX(picture.dotsPerMeterX());
    result.setDotsPerMeterY(picture.dotsPerMeterY());
    return result;
}

} // namespace VipsConvolution
