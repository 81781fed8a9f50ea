#include "PictureEffects.h"

#include "PixlaneError.h"
#include "VipsConvolution.h"

#include <Magick++.h>
#include <QCoreApplication>
#include <QPainter>
#include <QTransform>
#include <fftw3.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <list>
#include <mutex>
#include <vector>

namespace PictureEffects {
namespace {

// ImageMagick's pixel values run to this (its QuantumRange, which names a type outside Magick++).
constexpr double QuantumMaximum = double((1ull << MAGICKCORE_QUANTUM_DEPTH) - 1);

void initMagick()
{
    static std::once_flag once;
    std::call_once(once, [] { Magick::InitializeMagick(nullptr); });
}

// The effects work on 32-bit pixels; Qt's ARGB32 and RGB32 are B, G, R, A bytes in memory on
// this little-endian platform, with rows of exactly width × 4 bytes, so one import and one
// export move the whole picture.
QImage trueColour(const QImage &picture)
{
    const QImage::Format format = picture.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32;
    return picture.format() == format ? picture : picture.convertToFormat(format);
}

// ImageMagick's policy caps the side and the area of a picture it holds. Its bulk import does not
// fail cleanly past those caps (it aborts the process), so larger pictures are refused here.
void checkMagickLimits(const QImage &picture)
{
    using namespace MagickCore;
    const auto width = MagickSizeType(picture.width());
    const auto height = MagickSizeType(picture.height());
    const MagickSizeType maxWidth = GetMagickResourceLimit(WidthResource);
    const MagickSizeType maxHeight = GetMagickResourceLimit(HeightResource);
    if (width > maxWidth || height > maxHeight || width * height > GetMagickResourceLimit(AreaResource))
        throw PixlaneError(QCoreApplication::translate(
                               "PictureEffects",
                               "Snímek %1 × %2 bodů je na tuto úpravu příliš velký (nejvýše %3 × %4 bodů).")
                               .arg(picture.width())
                               .arg(picture.height())
                               .arg(qulonglong(std::min<MagickSizeType>(maxWidth, 1000000)))
                               .arg(qulonglong(std::min<MagickSizeType>(maxHeight, 1000000))));
}

Magick::Image toMagick(const QImage &picture)
{
    initMagick();
    checkMagickLimits(picture);
    const QImage source = trueColour(picture);
    Magick::Image image;
    image.quiet(true);
    // "P" skips RGB32's padding byte, so an opaque picture gets no alpha channel to carry.
    image.read(size_t(source.width()), size_t(source.height()), source.hasAlphaChannel() ? "BGRA" : "BGRP",
               Magick::CharPixel, source.constBits());
    return image;
}

QImage fromMagick(const Magick::Image &image, bool alpha)
{
    QImage result(int(image.columns()), int(image.rows()), alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (result.isNull())
        throw PixlaneError(
            QCoreApplication::translate("PictureEffects", "Na úpravu snímku není dost paměti."));
    // Without an alpha channel ImageMagick writes A as opaque, which RGB32 requires.
    const_cast<Magick::Image &>(image).write(0, 0, image.columns(), image.rows(), "BGRA", Magick::CharPixel,
                                             result.bits());
    return result;
}

// Runs one ImageMagick operation on a copy of the picture and brings the result back.
template <typename Operation> QImage withMagick(const QImage &picture, Operation operation)
{
    if (picture.isNull())
        return {};
    try {
        Magick::Image image = toMagick(picture);
        operation(image);
        return fromMagick(image, picture.hasAlphaChannel() || image.matte());
    } catch (const Magick::Exception &e) {
        throw PixlaneError(QCoreApplication::translate("PictureEffects", "Úpravu snímku nelze provést (%1).")
                               .arg(QString::fromLocal8Bit(e.what())));
    }
}

// FFTW's planner is not thread-safe; its plans may run in several threads at once.
std::mutex &fftwPlanner()
{
    static std::mutex planner;
    return planner;
}

// For operations that map each channel's value on its own (brightness, contrast, channel
// offsets): ImageMagick maps a ramp of the 256 levels once, and its tables map every pixel, which
// gives ImageMagick's result without carrying the whole picture over and back.
template <typename Operation> QImage withChannelTables(const QImage &picture, Operation operation)
{
    if (picture.isNull())
        return {};
    QImage ramp(256, 1, QImage::Format_RGB32);
    for (int v = 0; v < 256; ++v)
        ramp.setPixel(v, 0, qRgb(v, v, v));
    const QImage mapped = withMagick(ramp, operation);
    std::array<quint32, 256> red{}, green{}, blue{};
    for (int v = 0; v < 256; ++v) {
        const QRgb c = mapped.pixel(v, 0);
        red[size_t(v)] = quint32(qRed(c)) << 16;
        green[size_t(v)] = quint32(qGreen(c)) << 8;
        blue[size_t(v)] = quint32(qBlue(c));
    }
    QImage result = trueColour(picture);
    result.detach();
    if (result.isNull())
        throw PixlaneError(
            QCoreApplication::translate("PictureEffects", "Na úpravu snímku není dost paměti."));
    for (int y = 0; y < result.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(result.scanLine(y));
        for (int x = 0; x < result.width(); ++x) {
            const QRgb c = line[x];
            line[x] = (c & 0xff000000u) | red[(c >> 16) & 0xffu] | green[(c >> 8) & 0xffu] | blue[c & 0xffu];
        }
    }
    return result;
}

QImage unchanged(const QImage &picture)
{
    return picture.isNull() ? QImage() : trueColour(picture);
}

QImage modulate(const QImage &picture, const char *colourSpace, int hue, int saturation, int level)
{
    if (hue == 0 && saturation == 0 && level == 0)
        return unchanged(picture);
    return withMagick(picture, [&](Magick::Image &image) {
        image.artifact("modulate:colorspace", colourSpace);
        // ImageMagick's hue is 100 ± 100 for ± 180 degrees; the other two are percentages of the old value.
        image.modulate(100.0 + std::clamp(level, -100, 100), 100.0 + std::clamp(saturation, -100, 100),
                       100.0 + std::clamp(hue, -180, 180) * 100.0 / 180.0);
    });
}

} // namespace

QImage brightnessContrast(const QImage &picture, const BrightnessContrast &p)
{
    if (p.brightness == 0 && p.contrast == 0)
        return unchanged(picture);
    return withChannelTables(picture, [&](Magick::Image &image) {
        image.brightnessContrast(std::clamp(p.brightness, -100, 100), std::clamp(p.contrast, -100, 100));
    });
}

QImage hsv(const QImage &picture, const HsvAdjust &p)
{
    return modulate(picture, "HSV", p.hue, p.saturation, p.value);
}

QImage hsl(const QImage &picture, const HslAdjust &p)
{
    return modulate(picture, "HSL", p.hue, p.saturation, p.lightness);
}

QImage rgb(const QImage &picture, const RgbAdjust &p)
{
    if (p.red == 0 && p.green == 0 && p.blue == 0)
        return unchanged(picture);
    return withChannelTables(picture, [&](Magick::Image &image) {
        const double toQuantum = QuantumMaximum / 255.0;
        const std::pair<Magick::ChannelType, int> channels[] = {
            {Magick::RedChannel, p.red}, {Magick::GreenChannel, p.green}, {Magick::BlueChannel, p.blue}};
        for (const auto &[channel, offset] : channels)
            if (offset != 0)
                image.quantumOperator(channel, Magick::AddEvaluateOperator,
                                      std::clamp(offset, -255, 255) * toQuantum);
    });
}

QImage equalize(const QImage &picture)
{
    return withMagick(picture, [](Magick::Image &image) { image.equalize(); });
}

QImage fftFilter(const QImage &picture, const FftFilter &p)
{
    const double low = std::clamp(p.lowCut, 0.0, 100.0);
    const double high = std::clamp(p.highCut, low, 100.0);
    if (picture.isNull() || (low == 0.0 && high >= 100.0))
        return unchanged(picture);
    QImage result = trueColour(picture);
    result.detach();
    if (result.isNull())
        throw PixlaneError(
            QCoreApplication::translate("PictureEffects", "Na úpravu snímku není dost paměti."));

    // ImageMagick's own transform needs an HDRI build to keep the spectrum; Debian's is not one,
    // so the spectrum comes from FFTW (which ImageMagick uses underneath) directly.
    const int width = result.width();
    const int height = result.height();
    const int halfWidth = width / 2 + 1;
    struct Buffers {
        float *real = nullptr;
        fftwf_complex *spectrum = nullptr;
        fftwf_plan forward = nullptr;
        fftwf_plan inverse = nullptr;
        ~Buffers()
        {
            const std::lock_guard<std::mutex> lock(fftwPlanner());
            if (forward)
                fftwf_destroy_plan(forward);
            if (inverse)
                fftwf_destroy_plan(inverse);
            fftwf_free(real);
            fftwf_free(spectrum);
        }
    } b;
    b.real = fftwf_alloc_real(size_t(width) * size_t(height));
    b.spectrum = fftwf_alloc_complex(size_t(halfWidth) * size_t(height));
    if (!b.real || !b.spectrum)
        throw PixlaneError(
            QCoreApplication::translate("PictureEffects", "Na úpravu snímku není dost paměti."));
    {
        const std::lock_guard<std::mutex> lock(fftwPlanner());
        b.forward = fftwf_plan_dft_r2c_2d(height, width, b.real, b.spectrum, FFTW_ESTIMATE);
        b.inverse = fftwf_plan_dft_c2r_2d(height, width, b.spectrum, b.real, FFTW_ESTIMATE);
    }
    if (!b.forward || !b.inverse)
        throw PixlaneError(
            QCoreApplication::translate("PictureEffects", "Úpravu snímku nelze provést (FFT)."));

    // Kept where the frequency's distance from zero, in fractions of the highest frequency of
    // each axis, lies in the band; the zero frequency (the mean) always stays.
    const double lowSquared = (low / 100.0) * (low / 100.0);
    const double highSquared = high >= 100.0 ? 1e300 : (high / 100.0) * (high / 100.0);
    std::vector<double> columnTerm(static_cast<size_t>(halfWidth));
    for (int kx = 0; kx < halfWidth; ++kx) {
        const double f = kx / (width / 2.0);
        columnTerm[size_t(kx)] = f * f;
    }
    const float scale = 1.0f / (float(width) * float(height));
    for (const int shift : {16, 8, 0}) { // red, green, blue of a QRgb
        for (int y = 0; y < height; ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(result.constScanLine(y));
            float *row = b.real + size_t(y) * size_t(width);
            for (int x = 0; x < width; ++x)
                row[x] = float((line[x] >> shift) & 0xffu);
        }
        fftwf_execute(b.forward);
        for (int ky = 0; ky < height; ++ky) {
            const double fy = (ky <= height / 2 ? ky : ky - height) / (height / 2.0);
            fftwf_complex *row = b.spectrum + size_t(ky) * size_t(halfWidth);
            for (int kx = 0; kx < halfWidth; ++kx) {
                const double distance = fy * fy + columnTerm[size_t(kx)];
                if ((distance < lowSquared || distance > highSquared) && (kx != 0 || ky != 0)) {
                    row[kx][0] = 0.0f;
                    row[kx][1] = 0.0f;
                }
            }
        }
        fftwf_execute(b.inverse);
        for (int y = 0; y < height; ++y) {
            auto *line = reinterpret_cast<QRgb *>(result.scanLine(y));
            const float *row = b.real + size_t(y) * size_t(width);
            for (int x = 0; x < width; ++x) {
                const auto value = quint32(std::clamp(std::lround(row[x] * scale), 0L, 255L));
                line[x] = (line[x] & ~(0xffu << shift)) | (value << shift);
            }
        }
    }
    return result;
}

QImage userFilter(const QImage &picture, const UserFilter &p)
{
    if (picture.isNull())
        return {};
    // libvips's integer convolution works on the 8-bit channels as they are; ImageMagick's
    // "correlate" gives the same but costs a copy into its 16-bit pixels and back.
    return VipsConvolution::correlate3x3(trueColour(picture), p.kernel, p.divisor, p.bias);
}

QImage bumpMap(const QImage &picture, const BumpMap &p)
{
    const int depth = std::clamp(p.depth, 0, 100);
    if (depth == 0)
        return unchanged(picture);
    return withMagick(picture, [&](Magick::Image &image) {
        const double elevation = std::clamp(p.elevation, 1, 90);
        Magick::Image relief(image);
        // Magick++ hands this flag to ShadeImage's "gray" argument: true gives the plain relief
        // (false would multiply it into the colours). A flat area is lit at sin(elevation).
        relief.shade(p.azimuth, elevation, true);
        const double flat = std::sin(elevation * M_PI / 180.0);
        // Map the flat level to the neutral grey of "linear light" (result = picture + 2 × relief − 1)
        // and scale the rest by the depth.
        const double slope = depth / 200.0;
        const double polynomial[] = {slope, 0.5 - slope * flat};
        relief.quantumOperator(Magick::DefaultChannels, Magick::PolynomialFunction, 2, polynomial);
        image.composite(relief, 0, 0, Magick::LinearLightCompositeOp);
    });
}

QImage lens(const QImage &picture, const Lens &p)
{
    const int refraction = std::clamp(p.refraction, 0, 100);
    if (picture.isNull() || refraction == 0 || p.radius <= 0)
        return unchanged(picture);
    const int shorter = std::min(picture.width(), picture.height());
    const int radius = std::clamp(int(std::lround(shorter * std::min(p.radius, 50) / 100.0)), 1, shorter / 2);
    if (radius < 2)
        return unchanged(picture);
    // The lens stays whole inside the picture: its centre is moved in from the edges.
    const int cx = std::clamp(int(std::lround(picture.width() * p.centerX / 100.0)), radius,
                              picture.width() - radius);
    const int cy = std::clamp(int(std::lround(picture.height() * p.centerY / 100.0)), radius,
                              picture.height() - radius);
    return withMagick(picture, [&](Magick::Image &image) {
        Magick::Image glass(image);
        glass.crop(Magick::Geometry(size_t(2 * radius), size_t(2 * radius), cx - radius, cy - radius));
        glass.page(Magick::Geometry(0, 0, 0, 0));
        // A negative implode bulges the inscribed circle and leaves the square's corners alone.
        glass.implode(-refraction / 100.0);
        image.composite(glass, cx - radius, cy - radius, Magick::CopyCompositeOp);
    });
}

QImage wave(const QImage &picture, const Wave &p)
{
    if (picture.isNull())
        return {};
    const long amplitude = std::lround(picture.height() * std::clamp(p.amplitude, 0, 500) / 1000.0);
    const double wavelength = std::max(2.0, picture.width() * std::clamp(p.wavelength, 1, 100) / 100.0);
    if (amplitude == 0)
        return unchanged(picture);
    return withMagick(picture, [&](Magick::Image &image) {
        const size_t columns = image.columns();
        const size_t rows = image.rows();
        image.backgroundColor(Magick::Color("white"));
        // ImageMagick makes the picture 2 × amplitude higher; the middle band is the waved picture.
        image.wave(double(amplitude), wavelength);
        image.crop(Magick::Geometry(columns, rows, 0, amplitude));
        image.page(Magick::Geometry(0, 0, 0, 0));
    });
}

QImage morphology(const QImage &picture, const Morphology &p)
{
    Magick::MorphologyMethod method = Magick::DilateMorphology;
    switch (p.operation) {
    case MorphologyOperation::Erode:
        method = Magick::ErodeMorphology;
        break;
    case MorphologyOperation::Dilate:
        method = Magick::DilateMorphology;
        break;
    case MorphologyOperation::Open:
        method = Magick::OpenMorphology;
        break;
    case MorphologyOperation::Close:
        method = Magick::CloseMorphology;
        break;
    case MorphologyOperation::Edge:
        method = Magick::EdgeMorphology;
        break;
    }
    const int radius = std::clamp(p.radius, 1, 20);
    return withMagick(picture, [&](Magick::Image &image) {
        image.morphology(method, "Disk:" + std::to_string(radius), 1);
    });
}

QImage rotate(const QImage &picture, const Rotation &p)
{
    const double angle = std::fmod(p.angle, 360.0);
    if (picture.isNull() || angle == 0.0)
        return unchanged(picture);
    const bool alpha = picture.hasAlphaChannel() || p.background.alpha() < 255;
    const QImage source = alpha ? picture.convertToFormat(QImage::Format_ARGB32) : trueColour(picture);
    QTransform turn;
    turn.rotate(-angle); // counter-clockwise on screen, where y grows downwards
    // Quarter turns move pixels exactly.
    if (std::fmod(angle, 90.0) == 0.0)
        return source.transformed(turn);
    // Qt's painter turns with bilinear sampling, much quicker than ImageMagick's three shears
    // and so usable for the live preview as well.
    const QRect bounds = turn.mapRect(QRectF(source.rect())).toAlignedRect();
    QImage result(bounds.size(), alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    if (result.isNull())
        throw PixlaneError(
            QCoreApplication::translate("PictureEffects", "Na úpravu snímku není dost paměti."));
    result.fill(p.background);
    {
        QPainter painter(&result);
        painter.setRenderHints(QPainter::SmoothPixmapTransform | QPainter::Antialiasing);
        painter.translate(-bounds.topLeft());
        painter.setTransform(turn, true);
        painter.drawImage(0, 0, source);
    }
    return alpha ? result.convertToFormat(QImage::Format_ARGB32) : result;
}

QImage apply(const QImage &picture, const Settings &settings)
{
    return std::visit(
        [&](const auto &p) -> QImage {
            using T = std::decay_t<decltype(p)>;
            if constexpr (std::is_same_v<T, BrightnessContrast>)
                return brightnessContrast(picture, p);
            else if constexpr (std::is_same_v<T, HsvAdjust>)
                return hsv(picture, p);
            else if constexpr (std::is_same_v<T, HslAdjust>)
                return hsl(picture, p);
            else if constexpr (std::is_same_v<T, RgbAdjust>)
                return rgb(picture, p);
            else if constexpr (std::is_same_v<T, Equalize>)
                return equalize(picture);
            else if constexpr (std::is_same_v<T, FftFilter>)
                return fftFilter(picture, p);
            else if constexpr (std::is_same_v<T, UserFilter>)
                return userFilter(picture, p);
            else if constexpr (std::is_same_v<T, BumpMap>)
                return bumpMap(picture, p);
            else if constexpr (std::is_same_v<T, Lens>)
                return lens(picture, p);
            else if constexpr (std::is_same_v<T, Wave>)
                return wave(picture, p);
            else if constexpr (std::is_same_v<T, Morphology>)
                return morphology(picture, p);
            else
                return rotate(picture, p);
        },
        settings);
}

Settings scaledForPreview(const Settings &settings, double scale)
{
    Settings scaled = settings;
    const double factor = std::clamp(scale, 1e-6, 1.0);
    if (auto *m = std::get_if<Morphology>(&scaled))
        m->radius = std::max(1, int(std::lround(m->radius * factor)));
    // The same band in cycles across the picture is a larger part of a smaller copy's range.
    if (auto *f = std::get_if<FftFilter>(&scaled)) {
        f->lowCut = std::min(100.0, f->lowCut / factor);
        f->highCut = f->highCut >= 100.0 ? 100.0 : std::min(100.0, f->highCut / factor);
    }
    return scaled;
}

} // namespace PictureEffects
