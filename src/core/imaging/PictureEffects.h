#pragma once

// The picture editor's colour adjustments and effects, one function per effect. Each takes the
// picture and a plain parameter struct and returns a new true-colour picture (RGB32, or ARGB32
// when the source has transparency); the source is never changed. The work is done by
// ImageMagick (Magick++) unless noted; the picture crosses over in one bulk pixel copy each way.
//
// Sizes that depend on the picture (lens, wave) are relative to the picture, so that an effect
// previewed on a screen-sized copy looks like the result on the full picture. Sizes in pixels
// (morphology radius, the 3×3 user filter) are what they say; scaledForPreview adapts them.
//
// A picture ImageMagick cannot hold (memory, its size policy) raises PixlaneError with a Czech text.

#include <QColor>
#include <QImage>

#include <array>
#include <variant>

namespace PictureEffects {

// Brightness and contrast, each −100 … 100 (0 = unchanged), as ImageMagick's -brightness-contrast.
struct BrightnessContrast {
    int brightness = 0;
    int contrast = 0;
};

// Hue shift in degrees (−180 … 180), saturation and value/lightness changes in percent
// (−100 … 100; −100 removes the saturation or makes the picture black).
struct HsvAdjust {
    int hue = 0;
    int saturation = 0;
    int value = 0;
};
struct HslAdjust {
    int hue = 0;
    int saturation = 0;
    int lightness = 0;
};

// Added to each channel, −255 … 255, clipped.
struct RgbAdjust {
    int red = 0;
    int green = 0;
    int blue = 0;
};

// Histogram equalisation of each channel; no parameters.
struct Equalize {};

// Frequency-domain band filter: keeps the spatial frequencies whose distance from zero lies in
// [lowCut, highCut], in percent of the highest frequency along each axis (0 … 100); the mean
// brightness always stays. 0 … 100 keeps everything, 0 … 10 blurs (low pass), 5 … 100 keeps
// only the detail on the picture's mean tone (high pass).
struct FftFilter {
    double lowCut = 0.0;
    double highCut = 100.0;
};

// 3×3 convolution: result = Σ kernel × pixel ÷ divisor + bias, per channel, clipped to 0 … 255.
// kernel is row by row; divisor 0 is taken as 1.
struct UserFilter {
    std::array<int, 9> kernel{0, 0, 0, 0, 1, 0, 0, 0, 0};
    int divisor = 1;
    int bias = 0;
};

// The picture's own brightness used as a relief, lit from azimuth (degrees) and elevation
// (degrees above the horizon), blended with the picture by depth percent (0 = unchanged).
struct BumpMap {
    int azimuth = 135;
    int elevation = 45;
    int depth = 50;
};

// A spherical lens: centre in percent of width and height, radius in percent of the shorter
// side, refraction 0 … 100 (0 = flat glass, no change).
struct Lens {
    int centerX = 50;
    int centerY = 50;
    int radius = 30;
    int refraction = 50;
};

// A vertical sine wave: amplitude in per mille of the picture height, wavelength in percent of
// its width; amplitude 0 = unchanged. The size stays; uncovered edges become white.
struct Wave {
    int amplitude = 10;
    int wavelength = 20;
};

enum class MorphologyOperation { Erode, Dilate, Open, Close, Edge };
// Morphological filter with a disk of radius pixels (1 … 20); Erode shrinks light areas,
// Dilate grows them.
struct Morphology {
    MorphologyOperation operation = MorphologyOperation::Dilate;
    int radius = 1;
};

// Rotation by any angle, counter-clockwise in degrees; the picture grows to hold the turned
// picture and the corners get the background colour.
struct Rotation {
    double angle = 0.0;
    QColor background = Qt::white;
};

QImage brightnessContrast(const QImage &picture, const BrightnessContrast &p);
QImage hsv(const QImage &picture, const HsvAdjust &p);
QImage hsl(const QImage &picture, const HslAdjust &p);
QImage rgb(const QImage &picture, const RgbAdjust &p);
QImage equalize(const QImage &picture);
QImage fftFilter(const QImage &picture, const FftFilter &p);
QImage userFilter(const QImage &picture, const UserFilter &p);
QImage bumpMap(const QImage &picture, const BumpMap &p);
QImage lens(const QImage &picture, const Lens &p);
QImage wave(const QImage &picture, const Wave &p);
QImage morphology(const QImage &picture, const Morphology &p);
QImage rotate(const QImage &picture, const Rotation &p);

// Any one of the effects, for callers that pick one at run time (the dialogs, the command line).
using Settings = std::variant<BrightnessContrast, HsvAdjust, HslAdjust, RgbAdjust, Equalize, FftFilter,
                              UserFilter, BumpMap, Lens, Wave, Morphology, Rotation>;
QImage apply(const QImage &picture, const Settings &settings);

// A copy of the settings for a preview drawn at scale (preview width ÷ picture width, ≤ 1), so
// the preview shows what the whole picture will get: pixel sizes shrink with it (the morphology
// radius, never below 1) and the FFT band, relative to the highest frequency, widens.
Settings scaledForPreview(const Settings &settings, double scale);

} // namespace PictureEffects
