/*
 * Tests each effect in PictureEffects on small synthetic pictures made by pattern and filled.
 * Results are compared with maxDifference, or through greenStats, which gives the mean, deviation
 * and range of the green channel. A parameterised suite checks that neutral settings passed
 * through fx::apply return the source unchanged. The other tests check known values, directions
 * and sizes of single effects, how formats and alpha come through, the refusal of pictures past
 * the ImageMagick size limit, and what scaledForPreview changes. A plain reference computation of
 * the user filter is compared with fx::userFilter on every pixel of seeded noise.
 */
#include "PictureEffects.h"
#include "PixlaneError.h"

#include <QImage>
#include <QPainter>
#include <QTransform>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

namespace fx = PictureEffects;

// A picture with something in every channel: horizontal and vertical ramps and a diagonal.
QImage pattern(int width = 48, int height = 32)
{
    // Width and height must each be at least 2, since the ramps divide by width - 1 and height -
    // 1. For width 48, x = 47 gives 47 * 255 / 47 = 255 and x = 24 gives 6120 / 47 = 130 after
    // integer division.
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x * 255 / (width - 1), y * 255 / (height - 1), (x * 7 + y * 13) % 256));
    return image;
}

// A uniform, opaque RGB32 picture, 16 x 16 unless a size is given.
QImage filled(QColor colour, int width = 16, int height = 16)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// The largest difference of any channel between two pictures of the same size.
int maxDifference(const QImage &a, const QImage &b)
{
    // A size mismatch is recorded as a non-fatal failure, and the loops still run over the common
    // area. Both pictures are converted to ARGB32 so that pictures of different formats compare by
    // pixel value and alpha counts too.
    EXPECT_EQ(a.size(), b.size());
    int worst = 0;
    const QImage left = a.convertToFormat(QImage::Format_ARGB32);
    const QImage right = b.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < std::min(left.height(), right.height()); ++y)
        for (int x = 0; x < std::min(left.width(), right.width()); ++x) {
            const QRgb p = left.pixel(x, y), q = right.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    return worst;
}

// min starts at 255 and max at 0, so the first sample replaces both.
struct Stats {
    double mean = 0;
    double deviation = 0;
    int min = 255;
    int max = 0;
};

Stats greenStats(const QImage &image)
{
    Stats s;
    double sum = 0, squares = 0;
    // The count is a double so that the product of width and height cannot overflow an int.
    const double n = double(image.width()) * image.height();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const int v = qGreen(image.pixel(x, y));
            sum += v;
            squares += double(v) * v;
            s.min = std::min(s.min, v);
            s.max = std::max(s.max, v);
        }
    s.mean = sum / n;
    // Population deviation from the mean of squares minus the squared mean, with negative rounding
    // residue floored at zero. For stripes of 40 and 200 in equal parts: mean 120, mean of squares
    // 20800, minus 14400 gives 6400, so the deviation is 80.
    s.deviation = std::sqrt(std::max(0.0, squares / n - s.mean * s.mean));
    return s;
}

// The name becomes the test name suffix through the lambda in INSTANTIATE_TEST_SUITE_P, and
// PrintTo prints it in failure messages.
struct NeutralCase {
    std::string name;
    fx::Settings settings;
};

// Found by gtest through argument-dependent lookup, so a failing case is shown by its name rather
// than as raw bytes.
void PrintTo(const NeutralCase &c, std::ostream *os)
{
    *os << c.name;
}

class PictureEffectsNeutral : public ::testing::TestWithParam<NeutralCase>
{
};

// Neutral settings give back the picture pixel for pixel; the user filter's identity kernel and
// a full turn go through ImageMagick, so they also prove the bulk copy in and out is exact.
TEST_P(PictureEffectsNeutral, GiveThePictureBack)
{
    const QImage source = pattern();
    // fx::apply picks the effect from whichever alternative the Settings value holds.
    const QImage result = fx::apply(source, GetParam().settings);
    ASSERT_EQ(result.size(), source.size());
    // Zero: every channel of every pixel must match exactly.
    EXPECT_EQ(maxDifference(result, source), 0);
}

// The flat cases set to zero the field that the later tests vary to make the effect show: the bump
// map's third, the lens's fourth and the wave's first. The FFT band 0 to 100 keeps everything, a
// centre weight of 5 divided by 5 is the identity, and rotations by 0 and 360 must not resample.
INSTANTIATE_TEST_SUITE_P(
    Effects, PictureEffectsNeutral,
    ::testing::Values(NeutralCase{"contrast", fx::BrightnessContrast{}}, NeutralCase{"hsv", fx::HsvAdjust{}},
                      NeutralCase{"hsl", fx::HslAdjust{}}, NeutralCase{"rgb", fx::RgbAdjust{}},
                      NeutralCase{"fft", fx::FftFilter{0, 100}}, NeutralCase{"userIdentity", fx::UserFilter{}},
                      NeutralCase{"userIdentityDivided", fx::UserFilter{{0, 0, 0, 0, 5, 0, 0, 0, 0}, 5, 0}},
                      NeutralCase{"bumpFlat", fx::BumpMap{135, 45, 0}},
                      NeutralCase{"lensFlat", fx::Lens{50, 50, 30, 0}}, NeutralCase{"waveFlat", fx::Wave{0, 20}},
                      NeutralCase{"rotation0", fx::Rotation{0.0, Qt::red}},
                      NeutralCase{"rotation360", fx::Rotation{360.0, Qt::red}}),
    [](const auto &info) { return info.param.name; });

// Brightness of 40 either way moves a grey of 100 by more than 30. Contrast is checked on 64 and
// 192, which are 64 below and above 128: more contrast must push them past 50 and 206, which are
// 78 from 128.
TEST(PictureEffects, BrightnessRaisesAndContrastSpreads)
{
    const QImage grey = filled(QColor(100, 100, 100));
    EXPECT_GT(qGreen(fx::brightnessContrast(grey, {40, 0}).pixel(0, 0)), 130);
    EXPECT_LT(qGreen(fx::brightnessContrast(grey, {-40, 0}).pixel(0, 0)), 70);

    const QImage dark = filled(QColor(64, 64, 64));
    const QImage light = filled(QColor(192, 192, 192));
    EXPECT_LT(qGreen(fx::brightnessContrast(dark, {0, 50}).pixel(0, 0)), 50);
    EXPECT_GT(qGreen(fx::brightnessContrast(light, {0, 50}).pixel(0, 0)), 206);
    // Less contrast pulls both towards the middle.
    EXPECT_GT(qGreen(fx::brightnessContrast(dark, {0, -50}).pixel(0, 0)), 80);
    // Less contrast must bring both within 48 of 128.
    EXPECT_LT(qGreen(fx::brightnessContrast(light, {0, -50}).pixel(0, 0)), 176);
}

TEST(PictureEffects, HsvAndHslDifferInTheirThirdComponent)
{
    // Pure red at full value has a lightness of one half, so the same +100 reaches white in HSL
    // and stays red in HSV.
    const QImage red = filled(QColor(255, 0, 0));
    // Lightness doubled turns a half-light red white; value doubled keeps it red.
    const QRgb lighter = fx::hsl(red, {0, 0, 100}).pixel(0, 0);
    EXPECT_GE(qRed(lighter), 250);
    EXPECT_GE(qGreen(lighter), 250);
    const QRgb brighter = fx::hsv(red, {0, 0, 100}).pixel(0, 0);
    EXPECT_GE(qRed(brighter), 250);
    EXPECT_LE(qGreen(brighter), 5);
    // A third component of -100 gives black in both models.
    EXPECT_EQ(fx::hsv(red, {0, 0, -100}).pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(fx::hsl(red, {0, 0, -100}).pixel(0, 0), qRgb(0, 0, 0));
}

TEST(PictureEffects, HueTurnsAndSaturationGreys)
{
    // A red of 200 turned by 120 degrees must become a green of about 200, and full desaturation
    // must leave three equal channels.
    const QImage red = filled(QColor(200, 0, 0));
    for (const QRgb turned : {fx::hsv(red, {120, 0, 0}).pixel(0, 0), fx::hsl(red, {120, 0, 0}).pixel(0, 0)}) {
        EXPECT_LE(qRed(turned), 5);
        EXPECT_GE(qGreen(turned), 195);
        EXPECT_LE(qBlue(turned), 5);
    }
    for (const QRgb grey : {fx::hsv(red, {0, -100, 0}).pixel(0, 0), fx::hsl(red, {0, -100, 0}).pixel(0, 0)}) {
        EXPECT_EQ(qRed(grey), qGreen(grey));
        EXPECT_EQ(qGreen(grey), qBlue(grey));
    }
}

TEST(PictureEffects, RgbAddsPerChannelAndClips)
{
    const QImage grey = filled(QColor(50, 100, 200));
    // Each channel is added and then clipped on its own: 50 + 100 = 150, 100 - 150 clips to 0, 200
    // + 30 = 230, and 200 + 100 clips to 255.
    EXPECT_EQ(fx::rgb(grey, {100, -150, 30}).pixel(3, 3), qRgb(150, 0, 230));
    EXPECT_EQ(fx::rgb(grey, {0, 0, 100}).pixel(3, 3), qRgb(50, 100, 255));
}

TEST(PictureEffects, EqualisationSpreadsANarrowHistogram)
{
    // x / 4 over 64 columns gives 16 grey levels, four columns each.
    QImage narrow(64, 16, QImage::Format_RGB32);
    for (int y = 0; y < narrow.height(); ++y)
        for (int x = 0; x < narrow.width(); ++x) {
            const int v = 100 + x / 4; // 100 … 115
            narrow.setPixel(x, y, qRgb(v, v, v));
        }
    const Stats before = greenStats(narrow);
    const Stats after = greenStats(fx::equalize(narrow));
    EXPECT_EQ(before.max - before.min, 15);
    // Equalisation must stretch the 16 levels to nearly the full range from 0 to 255.
    EXPECT_LE(after.min, 20);
    EXPECT_GE(after.max, 250);
}

TEST(PictureEffects, FftLowPassSmoothsFineDetailAndKeepsTheTone)
{
    // Two light columns then two dark ones, in equal parts, so the mean is 120 and the deviation
    // 80.
    QImage stripes(64, 64, QImage::Format_RGB32);
    for (int y = 0; y < stripes.height(); ++y)
        for (int x = 0; x < stripes.width(); ++x)
            stripes.setPixel(x, y, (x / 2) % 2 ? qRgb(200, 200, 200) : qRgb(40, 40, 40)); // period 4 px
    const Stats before = greenStats(stripes);
    // Keeping only the band from 0 to 20 must remove the fine stripes.
    const QImage low = fx::fftFilter(stripes, {0, 20});
    const Stats smoothed = greenStats(low);
    // With the numbers above, the deviation must fall below 20 and the mean stay within 6 of 120.
    EXPECT_LT(smoothed.deviation, before.deviation / 4);
    EXPECT_NEAR(smoothed.mean, before.mean, 6);
    // The band that holds the stripes keeps them.
    const Stats kept = greenStats(fx::fftFilter(stripes, {20, 100}));
    // The band from 20 to 100 must keep a deviation above 40.
    EXPECT_GT(kept.deviation, before.deviation / 2);
}

TEST(PictureEffects, FftKeepsAnOddSizedPictureItsSize)
{
    // Both sides are odd, so any padding to an even transform size must be cropped away again.
    const QImage odd = pattern(37, 21);
    EXPECT_EQ(fx::fftFilter(odd, {0, 50}).size(), odd.size());
}

TEST(PictureEffects, UserFilterKnownValues)
{
    // Columns 0-7 are 100, columns 8-15 are 150.
    QImage step = filled(QColor(100, 100, 100));
    // The temporary QPainter ends painting when the statement ends, so step is complete before it
    // is used.
    QPainter(&step).fillRect(8, 0, 8, 16, QColor(150, 150, 150));

    struct Case {
        const char *name;
        fx::UserFilter filter;
        int atFlatLeft, atStepRight, atFlatRight;
    };
    // Worked numbers at column 8, whose 3 x 3 window holds columns 7, 8 and 9. Mean: (3 * 100 + 6
    // * 150) / 9 = 133. Half plus bias: 2 * 100 / 4 + 10 = 60 and 2 * 150 / 4 + 10 = 85.
    // Difference: 150 - 100 + 128 = 178, and 128 where the picture is flat. The reversed
    // difference gives 100 - 150 + 128 = 78. Negative: 255 - 100 = 155 and 255 - 150 = 105. A
    // divisor of 0 acts as 1.
    const Case cases[] = {
        {"mean", {{1, 1, 1, 1, 1, 1, 1, 1, 1}, 9, 0}, 100, 133, 150},
        {"halfPlusBias", {{0, 0, 0, 0, 2, 0, 0, 0, 0}, 4, 10}, 60, 85, 85},
        {"differencePlusBias", {{0, 0, 0, -1, 1, 0, 0, 0, 0}, 1, 128}, 128, 178, 128},
        // A negative sum raised by the bias, not clipped to 0 first.
        {"negativeSumPlusBias", {{0, 0, 0, 1, -1, 0, 0, 0, 0}, 1, 128}, 128, 78, 128},
        {"negative", {{0, 0, 0, 0, -1, 0, 0, 0, 0}, 1, 255}, 155, 105, 105},
        {"divisorZeroIsOne", {{0, 0, 0, 0, 1, 0, 0, 0, 0}, 0, 0}, 100, 150, 150},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QImage result = fx::userFilter(step, c.filter);
        // A tolerance of 1 allows for the rounding of the quotient.
        EXPECT_NEAR(qGreen(result.pixel(3, 8)), c.atFlatLeft, 1);
        EXPECT_NEAR(qGreen(result.pixel(8, 8)), c.atStepRight, 1);
        EXPECT_NEAR(qGreen(result.pixel(12, 8)), c.atFlatRight, 1);
    }
}

TEST(PictureEffects, BumpMapLightsEdgesAndLeavesFlatAreas)
{
    // A 16 x 16 square of 220 on a grey of 120, covering columns and rows 8 to 23.
    QImage square = filled(QColor(120, 120, 120), 32, 32);
    QPainter(&square).fillRect(8, 8, 16, 16, QColor(220, 220, 220));
    const QImage result = fx::bumpMap(square, {135, 45, 100});
    // Far from the edges the bump map must leave both levels within 2.
    EXPECT_NEAR(qGreen(result.pixel(2, 2)), 120, 2);
    EXPECT_NEAR(qGreen(result.pixel(16, 16)), 220, 2);
    // Light from the upper left: the rising edge on the left is lit, the falling one on the right is shaded.
    const int left = qGreen(result.pixel(8, 16)) - qGreen(square.pixel(8, 16));
    const int right = qGreen(result.pixel(24, 16)) - qGreen(square.pixel(24, 16));
    EXPECT_NE(left, 0);
    EXPECT_NE(right, 0);
    // The two edges must change in opposite directions.
    EXPECT_TRUE((left > 0) != (right > 0)) << left << " " << right;
}

TEST(PictureEffects, LensChangesOnlyInsideItsCircle)
{
    const QImage source = pattern(64, 64);
    const QImage result = fx::lens(source, {50, 50, 25, 80}); // radius 16 around (32, 32)
    ASSERT_EQ(result.size(), source.size());
    EXPECT_EQ(result.pixel(2, 2), source.pixel(2, 2));
    EXPECT_EQ(result.pixel(17, 17), source.pixel(17, 17)); // a corner of the lens box, outside the circle
    EXPECT_EQ(result.pixel(32, 32), source.pixel(32, 32)); // the centre does not move
    // Within the 16 x 16 box around the centre, some channel must move by more than 10.
    EXPECT_GT(maxDifference(result.copy(24, 24, 16, 16), source.copy(24, 24, 16, 16)), 10);
}

TEST(PictureEffects, LensNearTheEdgeStaysInside)
{
    const QImage source = pattern(64, 64);
    // By the percentages of the test above, this centre lies on the bottom-left corner. The parts
    // of the lens that fall outside must not change the size, and the part inside must still show.
    const QImage result = fx::lens(source, {0, 100, 50, 100});
    EXPECT_EQ(result.size(), source.size());
    EXPECT_GT(maxDifference(result, source), 10);
}

TEST(PictureEffects, WaveMovesColumnsUpAndDownAndKeepsTheSize)
{
    // Green is 2 * y, so a vertical shift of d pixels changes the green at a point by 2 * d.
    QImage bands(100, 100, QImage::Format_RGB32);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            bands.setPixel(x, y, qRgb(0, y * 2, 0));
    const QImage result = fx::wave(bands, {100, 50}); // amplitude 10 px, wavelength 50 px
    ASSERT_EQ(result.size(), bands.size());
    // Each column is shifted as a whole: its values differ from the source by one offset.
    std::vector<int> shifts;
    for (int x : {0, 12, 25, 37})
        shifts.push_back(qGreen(result.pixel(x, 50)) - qGreen(bands.pixel(x, 50)));
    // Columns 12 and 37 lie 25 px apart, half of the 50 px wavelength, so their shifts differ.
    EXPECT_NE(shifts[1], shifts[3]);
    // Bound: 2 levels per pixel times the 10 px amplitude, plus 1 for rounding.
    for (int shift : shifts)
        EXPECT_LE(std::abs(shift), 2 * 10 + 1);
}

TEST(PictureEffects, MorphologyOnADot)
{
    QImage dot = filled(Qt::black, 9, 9);
    dot.setPixel(4, 4, qRgb(255, 255, 255));
    // Radius 1 must light the four direct neighbours. Points (1, 1) and (4, 7) are 3 px from the
    // dot and must stay black.
    const QImage grown = fx::morphology(dot, {fx::MorphologyOperation::Dilate, 1});
    for (const QPoint p : {QPoint(4, 4), QPoint(3, 4), QPoint(5, 4), QPoint(4, 3), QPoint(4, 5)})
        EXPECT_EQ(grown.pixel(p), qRgb(255, 255, 255)) << p.x() << "," << p.y();
    EXPECT_EQ(grown.pixel(1, 1), qRgb(0, 0, 0));
    EXPECT_EQ(grown.pixel(4, 7), qRgb(0, 0, 0));
    // A larger radius grows it further.
    EXPECT_EQ(fx::morphology(dot, {fx::MorphologyOperation::Dilate, 3}).pixel(4, 7), qRgb(255, 255, 255));

    // Erosion and opening both remove a single-pixel dot entirely.
    for (const auto operation : {fx::MorphologyOperation::Erode, fx::MorphologyOperation::Open})
        EXPECT_EQ(fx::morphology(dot, {operation, 1}).pixel(4, 4), qRgb(0, 0, 0));

    QImage hole = filled(Qt::white, 9, 9);
    hole.setPixel(4, 4, qRgb(0, 0, 0));
    // Closing and dilation both fill a single-pixel hole.
    EXPECT_EQ(fx::morphology(hole, {fx::MorphologyOperation::Close, 1}).pixel(4, 4), qRgb(255, 255, 255));
    EXPECT_EQ(fx::morphology(hole, {fx::MorphologyOperation::Dilate, 1}).pixel(4, 4), qRgb(255, 255, 255));
    // Edge: only the border of the dot lights up, flat areas are black.
    const QImage edges = fx::morphology(hole, {fx::MorphologyOperation::Edge, 1});
    EXPECT_EQ(edges.pixel(0, 0), qRgb(0, 0, 0));
    // (4, 5) is next to the hole and so lies on its border.
    EXPECT_NE(edges.pixel(4, 5), qRgb(0, 0, 0));
}

TEST(PictureEffects, RotationByNinetyIsExactAndCounterClockwise)
{
    const QImage source = pattern(48, 32);
    const QImage expected = source.transformed(QTransform().rotate(-90)); // Qt turns clockwise on screen
    // 90, 450 and -270 are the same turn modulo 360, so all three must give the same exact
    // picture.
    for (const double angle : {90.0, 450.0, -270.0}) {
        const QImage turned = fx::rotate(source, {angle, Qt::red});
        // Width and height swap: 48 x 32 becomes 32 x 48.
        ASSERT_EQ(turned.size(), QSize(32, 48)) << angle;
        EXPECT_EQ(maxDifference(turned, expected), 0) << angle;
    }
    // The top right corner of the picture goes to the top left.
    EXPECT_EQ(fx::rotate(source, {90.0, Qt::red}).pixel(0, 0), source.pixel(47, 0));
}

TEST(PictureEffects, RotationByAnyAngleGrowsAndFillsTheCorners)
{
    const QImage source = filled(QColor(0, 0, 200), 40, 40);
    const QImage turned = fx::rotate(source, {45.0, QColor(255, 0, 0)});
    // A 40 x 40 square turned by 45 degrees needs a box of 40 * sqrt(2), about 56.6, on each side.
    EXPECT_GE(turned.width(), 56);
    EXPECT_GE(turned.height(), 56);
    EXPECT_EQ(turned.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(turned.pixel(turned.width() / 2, turned.height() / 2), qRgb(0, 0, 200));
    // An opaque fill colour must give a result without an alpha channel.
    EXPECT_FALSE(turned.hasAlphaChannel());

    // A transparent fill needs alpha: the corners are fully clear and the middle fully opaque.
    const QImage clear = fx::rotate(source, {30.0, Qt::transparent});
    ASSERT_TRUE(clear.hasAlphaChannel());
    EXPECT_EQ(qAlpha(clear.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(clear.pixel(clear.width() / 2, clear.height() / 2)), 255);
}

TEST(PictureEffects, TransparencyAndOtherFormatsComeThrough)
{
    QImage translucent(8, 8, QImage::Format_ARGB32);
    translucent.fill(qRgba(50, 100, 150, 128));
    const QImage adjusted = fx::rgb(translucent, {10, 0, 0});
    ASSERT_TRUE(adjusted.hasAlphaChannel());
    // Alpha of 128 is kept, and the channels come back unpremultiplied: 50 + 10 = 60.
    EXPECT_EQ(adjusted.pixel(1, 1), qRgba(60, 100, 150, 128));

    QImage grey(8, 8, QImage::Format_Grayscale8);
    grey.fill(70);
    const QImage brighter = fx::rgb(grey, {10, 10, 10});
    // A Grayscale8 source comes back as RGB32, with 70 + 10 = 80 in each channel.
    EXPECT_EQ(brighter.format(), QImage::Format_RGB32);
    EXPECT_EQ(brighter.pixel(0, 0), qRgb(80, 80, 80));

    // A null picture gives a null result.
    EXPECT_TRUE(fx::equalize(QImage()).isNull());
}

// ImageMagick's policy allows 16,000 pixels a side; past that its bulk import would abort the
// whole client, so such a picture must come back as a refusal the user can read.
TEST(PictureEffects, APictureBeyondImageMagicksLimitsIsRefused)
{
    // 17000 columns is past the 16,000 limit on a side, though the whole picture holds only 34,000
    // pixels.
    QImage wide(17000, 2, QImage::Format_RGB32);
    wide.fill(Qt::gray);
    try {
        fx::morphology(wide, {fx::MorphologyOperation::Erode, 1});
        ADD_FAILURE() << "no refusal";
    } catch (const PixlaneError &e) {
        // The check looks for a fixed phrase in the message, and e.what() is printed when the
        // phrase is missing.
        EXPECT_TRUE(e.message().contains(QStringLiteral("příliš velký"))) << e.what();
    }
    // What does not carry the picture over to ImageMagick takes it.
    EXPECT_EQ(fx::fftFilter(wide, {0, 50}).size(), wide.size());
    EXPECT_EQ(fx::rgb(wide, {10, 0, 0}).pixel(16999, 1), qRgb(170, 160, 164)); // Qt::gray is #a0a0a4
    // Doubling 160, 160 and 164 goes past 255 in every channel, so the filter must clip to white
    // without ImageMagick.
    EXPECT_EQ(fx::userFilter(wide, {{0, 0, 0, 0, 2, 0, 0, 0, 0}, 1, 0}).pixel(16999, 1), qRgb(255, 255, 255));
}

// The user filter as the user reads it, computed plainly: the kernel laid over the
// neighbourhood as written (row by row), edge pixels repeated, the sum divided with rounding,
// the bias added, the whole rounded half up (as ImageMagick did) and only then clipped; alpha
// as it was.
int referenceChannel(const QImage &src, int x, int y, int shift, const fx::UserFilter &f)
{
    // A divisor of 0 is treated as 1, as in the divisorZeroIsOne case above.
    long divisor = f.divisor == 0 ? 1 : f.divisor;
    long sum = 0;
    // r walks rows and c columns, so the kernel index r * 3 + c is row-major. Clamping the
    // coordinates repeats the edge pixels.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            const int sx = std::clamp(x + c - 1, 0, src.width() - 1);
            const int sy = std::clamp(y + r - 1, 0, src.height() - 1);
            // shift selects the channel: 16 for red, 8 for green, 0 for blue.
            sum += long(f.kernel[size_t(r * 3 + c)]) * long((src.pixel(sx, sy) >> shift) & 0xff);
        }
    // Flipping the signs of both divisor and sum keeps the quotient and makes the denominator
    // positive, which the floor below needs.
    if (divisor < 0) {
        divisor = -divisor;
        sum = -sum;
    }
    // floor(sum / divisor + bias + 1/2) in integers.
    const long numerator = 2 * sum + divisor * (2L * f.bias + 1), denominator = 2 * divisor;
    // Floor for negative numerators. Example: sum -3, divisor 2, bias 0 gives numerator -6 + 2 =
    // -4 and denominator 4, so the result is -1, which is floor(-1.5 + 0.5). Sum 1, divisor 2
    // gives 4 / 4 = 1, so halves round up.
    const long rounded = numerator >= 0 ? numerator / denominator : -((-numerator + denominator - 1) / denominator);
    return int(std::clamp(rounded, 0L, 255L));
}

TEST(PictureEffects, UserFilterMatchesThePlainComputationOnEveryPixel)
{
    // Noise with varying alpha: every channel and the edges get all kinds of neighbourhoods.
    QImage noise(37, 23, QImage::Format_ARGB32);
    // A fixed seed makes the noise the same on every run. Each 32-bit state is stored whole as a
    // pixel, so alpha varies too.
    quint32 seed = 12345;
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            noise.setPixel(x, y, seed);
        }
    const fx::UserFilter filters[] = {
        {{1, 2, 1, 2, 4, 2, 1, 2, 1}, 16, 0},       // blur
        {{0, -1, 0, -1, 5, -1, 0, -1, 0}, 1, 0},    // sharpen, sums beyond 0..255
        {{-2, -1, 0, -1, 1, 1, 0, 1, 2}, 1, 128},   // emboss: not symmetric, so orientation shows
        {{1, 0, 0, 0, 0, 0, 0, 0, -1}, 3, 100},     // a third: rounding of the quotient
        {{0, 0, 0, 1, 0, -1, 0, 0, 0}, 2, 128},     // halves, below zero too
        {{1, 1, 1, 1, 1, 1, 1, 1, 1}, 16, 0},       // a gain other than one
        {{7, -3, 11, 0, 1, -9, 2, 5, -4}, -7, 20},  // negative divisor
        {{100, 100, 100, 100, 100, 100, 100, 100, 100}, 900, -10},
    };
    // Each filter runs once on the translucent noise and once on an RGB32 copy, to check that
    // alpha is kept and that none is added.
    for (const bool opaque : {false, true}) {
        const QImage source = opaque ? noise.convertToFormat(QImage::Format_RGB32) : noise;
        for (const fx::UserFilter &f : filters) {
            SCOPED_TRACE(testing::Message() << "opaque " << opaque << " kernel " << f.kernel[0] << ","
                                            << f.kernel[1] << ".. / " << f.divisor << " + " << f.bias);
            const QImage result = fx::userFilter(source, f);
            ASSERT_EQ(result.size(), source.size());
            EXPECT_EQ(result.hasAlphaChannel(), !opaque);
            int wrong = 0;
            for (int y = 0; y < source.height(); ++y)
                for (int x = 0; x < source.width(); ++x) {
                    const QRgb got = result.pixel(x, y);
                    // The expected alpha is the source's own, untouched by the kernel.
                    const QRgb want = qRgba(referenceChannel(source, x, y, 16, f), referenceChannel(source, x, y, 8, f),
                                            referenceChannel(source, x, y, 0, f), qAlpha(source.pixel(x, y)));
                    // All mismatches are counted, and only the first three for each filter are
                    // reported.
                    if (got != want && ++wrong <= 3)
                        ADD_FAILURE() << "at " << x << "," << y << " got " << std::hex << got << " want " << want;
                }
        }
    }
}

TEST(PictureEffects, PreviewScalesOnlyPixelSizes)
{
    // A pixel radius scales with the preview: 8 * 0.25 = 2. In the next case, 3 * 0.05 = 0.15 is
    // raised to at least 1.
    const auto scaled = fx::scaledForPreview(fx::Morphology{fx::MorphologyOperation::Erode, 8}, 0.25);
    EXPECT_EQ(std::get<fx::Morphology>(scaled).radius, 2);
    const auto tiny = fx::scaledForPreview(fx::Morphology{fx::MorphologyOperation::Erode, 3}, 0.05);
    EXPECT_EQ(std::get<fx::Morphology>(tiny).radius, 1);
    const auto lens = fx::scaledForPreview(fx::Lens{10, 20, 30, 40}, 0.25);
    // The lens radius is relative to the picture, so it stays at 30.
    EXPECT_EQ(std::get<fx::Lens>(lens).radius, 30);
    // The band is divided by the scale: 5 / 0.25 = 20 and 20 / 0.25 = 80.
    const auto band = std::get<fx::FftFilter>(fx::scaledForPreview(fx::FftFilter{5, 20}, 0.25));
    EXPECT_DOUBLE_EQ(band.lowCut, 20.0);
    EXPECT_DOUBLE_EQ(band.highCut, 80.0);
    // 30 / 0.25 = 120 and 60 / 0.25 = 240 are both held at 100.
    const auto beyond = std::get<fx::FftFilter>(fx::scaledForPreview(fx::FftFilter{30, 60}, 0.25));
    EXPECT_DOUBLE_EQ(beyond.lowCut, 100.0);
    EXPECT_DOUBLE_EQ(beyond.highCut, 100.0);
}

} // namespace
