/*
 * Exercises the picture editor's free functions in four groups. Selection geometry derives a
 * height-over-width preset ratio from a product or mask window, centres the largest selection of
 * that ratio and corrects a drawn selection to it on the current picture size. Processing commands
 * transform QImage values and are checked pixel by pixel on small synthetic pictures, plus a large
 * one for the separate memory path and the undo copy. Opening and saving go through real files in
 * a QTemporaryDir, with JPEG output compared byte for byte against a libjpeg-turbo reference
 * encode, and with failed or refused saves required to leave the directory as it was.
 */
#include "PictureEdit.h"
#include "FifoGuard.h"
#include "PictureFixtures.h"
#include "PictureReader.h"
#include "PixlaneError.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <csetjmp>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <jpeglib.h>

using namespace PictureEdit;

// Found by argument-dependent lookup, so a failing comparison names the corners.
namespace PictureEdit
{
void PrintTo(const Selection &s, std::ostream *os)
{
    *os << s.x1 << ',' << s.y1 << ',' << s.x2 << ',' << s.y2;
}
} // namespace PictureEdit

namespace
{

// Declared ahead because the JPEG colour-space test uses it before its definition further down.
QImage photo(int width, int height);

// A picture in which every pixel has its own colour, so any misplaced pixel shows.
QImage numbered(int width, int height, QImage::Format format = QImage::Format_RGB32)
{
    // qRgba keeps only the low eight bits of each argument, so colours stay distinct only for the
    // few-pixel pictures the mapping tests use. Alpha survives only in a format with an alpha
    // channel, such as ARGB32.
    QImage image(width, height, format);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgba(10 + 40 * x, 20 + 50 * y, 30 + 7 * x * y, 255 - 20 * x));
    return image;
}

// A 1-bit picture with a pattern that is not symmetric in any direction.
QImage monoPattern(int width, int height)
{
    QImage image(width, height, QImage::Format_Mono);
    // Index 0 is black and index 1 white, so a 1 written by setPixel paints white.
    image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, (x * 3 + y * 5 + x * y) % 7 < 3 ? 1 : 0);
    return image;
}

QImage solid(int width, int height, QRgb colour, QImage::Format format = QImage::Format_RGB32)
{
    QImage image(width, height, format);
    image.fill(colour);
    return image;
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    // A missing or unreadable file gives an empty array, which then fails the content comparison.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

::testing::AssertionResult nearColour(QRgb actual, QRgb expected, int tolerance)
{
    // Alpha is not compared; the failure message shows both colours in #AARRGGBB form.
    if (std::abs(qRed(actual) - qRed(expected)) <= tolerance &&
        std::abs(qGreen(actual) - qGreen(expected)) <= tolerance &&
        std::abs(qBlue(actual) - qBlue(expected)) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "got " << qPrintable(QColor::fromRgba(actual).name(QColor::HexArgb)) << ", expected "
           << qPrintable(QColor::fromRgba(expected).name(QColor::HexArgb));
}

// --- Selection geometry -------------------------------------------------------------

struct ProductCase {
    const char *name;
    int sirka, vyska;
    QSize picture;
    // The expected height-over-width ratio of the preset selection; sirka and vyska are the
    // product's sides.
    double ratio;
};

void PrintTo(const ProductCase &c, std::ostream *os)
{
    *os << c.name;
}

class PresetRatio : public ::testing::TestWithParam<ProductCase>
{
};

TEST_P(PresetRatio, FollowsThePicturesOrientation)
{
    const ProductCase &c = GetParam();
    // A landscape picture takes the smaller side over the larger (10/15 for both 10 × 15 and 15 ×
    // 10), and a portrait or square one the larger over the smaller. Any non-positive side or an
    // empty picture gives 0.
    EXPECT_DOUBLE_EQ(presetRatioForProduct(c.sirka, c.vyska, c.picture), c.ratio);
}

INSTANTIATE_TEST_SUITE_P(
    Products, PresetRatio,
    ::testing::Values(ProductCase{"upright_product_wide_picture", 10, 15, {1600, 1200}, 10.0 / 15},
                      ProductCase{"upright_product_tall_picture", 10, 15, {1200, 1600}, 15.0 / 10},
                      ProductCase{"wide_product_tall_picture", 15, 10, {1200, 1600}, 15.0 / 10},
                      ProductCase{"wide_product_wide_picture", 15, 10, {1600, 1200}, 10.0 / 15},
                      ProductCase{"square_picture_takes_vyska_over_sirka", 10, 15, {1000, 1000}, 15.0 / 10},
                      ProductCase{"square_product", 20, 20, {1600, 1200}, 1.0},
                      // A CD has no size: no preset ratio instead of a division by zero.
                      ProductCase{"cd_without_size", 0, 0, {1600, 1200}, 0},
                      ProductCase{"no_height", 10, 0, {1600, 1200}, 0},
                      ProductCase{"no_width", 0, 15, {1600, 1200}, 0},
                      ProductCase{"negative_size", -10, 15, {1600, 1200}, 0},
                      ProductCase{"empty_picture", 10, 15, {0, 0}, 0}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(PresetRatio, MaskWindowGivesHeightOverWidthOrNothingWhenDegenerate)
{
    // Corners are x1, y1, x2, y2: 310 − 10 wide and 220 − 20 high gives 200/300, while flat or
    // reversed corners give 0.
    EXPECT_DOUBLE_EQ(presetRatioForMaskWindow(10, 20, 310, 220), 200.0 / 300);
    EXPECT_DOUBLE_EQ(presetRatioForMaskWindow(0, 0, 100, 300), 3.0);
    EXPECT_EQ(presetRatioForMaskWindow(5, 5, 5, 100), 0);   // no width
    EXPECT_EQ(presetRatioForMaskWindow(5, 5, 100, 5), 0);   // no height
    EXPECT_EQ(presetRatioForMaskWindow(100, 100, 0, 0), 0); // corners the wrong way round
    EXPECT_EQ(presetRatioForMaskWindow(0, 0, 0, 0), 0);
}

struct InitialCase {
    const char *name;
    QSize picture;
    double ratio;
    // nullopt when no selection is expected.
    std::optional<Selection> expected;
};

void PrintTo(const InitialCase &c, std::ostream *os)
{
    *os << c.name;
}

class InitialSelection : public ::testing::TestWithParam<InitialCase>
{
};

TEST_P(InitialSelection, IsTheLargestCentredRectangleOfTheRatio)
{
    const InitialCase &c = GetParam();
    // The selection spans the picture on one axis and is centred on the other, with x2 and y2 one
    // past the last pixel. 1000 × 1001 at 0.5 is 500 high, and the 501 spare rows give y1 = 250
    // with the odd row left below, so it ends at 750.
    const std::optional<Selection> s = initialSelection(c.picture, c.ratio);
    // Both must agree on whether a selection exists before the corners are compared.
    ASSERT_EQ(s.has_value(), c.expected.has_value());
    if (s) {
        EXPECT_EQ(*s, *c.expected);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Ratios, InitialSelection,
    ::testing::Values(
        // 10 × 15 product on 1600 × 1200: full width, h = Trunc(1600 × 0.6667) = 1066, y from 67.
        InitialCase{"product_10x15_on_wide_picture", {1600, 1200}, 10.0 / 15, Selection{0, 67, 1600, 1133}},
        InitialCase{"product_10x15_on_tall_picture", {1200, 1600}, 15.0 / 10, Selection{67, 0, 1133, 1600}},
        InitialCase{"wider_ratio_than_picture", {1000, 1000}, 0.5, Selection{0, 250, 1000, 750}},
        InitialCase{"taller_ratio_than_picture", {1000, 1000}, 2.0, Selection{250, 0, 750, 1000}},
        InitialCase{"odd_remainder_rounds_toward_zero", {1000, 1001}, 0.5, Selection{0, 250, 1000, 750}},
        // The ratio 10 ÷ 15 is a binary fraction just below 2/3; multiplied in extended
        // precision 1500 × r stays below 1000 and Trunc gives 999.
        InitialCase{
            "ratio_product_in_extended_precision", {1500, 1000}, 10.0 / 15, Selection{0, 0, 1500, 999}},
        InitialCase{"no_preset_ratio", {1600, 1200}, 0, std::nullopt},
        InitialCase{"negative_ratio", {1600, 1200}, -0.5, std::nullopt},
        InitialCase{"empty_picture", {0, 0}, 0.5, std::nullopt}),
    [](const auto &info) { return std::string(info.param.name); });

struct LockCase {
    const char *name;
    // The rectangle as dragged, possibly reversed or off the picture; picture is the current size
    // the result must fit.
    Selection drawn;
    double ratio;
    QSize picture;
    Selection expected;
};

void PrintTo(const LockCase &c, std::ostream *os)
{
    *os << c.name;
}

class RatioLock : public ::testing::TestWithParam<LockCase>
{
};

TEST_P(RatioLock, CorrectsTheDrawnSelection)
{
    // A negative corner is raised to 0 before the width is taken, so −50 … 150 becomes 150 wide
    // and 75 high at 0.5. A right-to-left drag keeps x1 as the anchor and grows rightwards, so 500
    // … 300 becomes 500 … 700.
    const LockCase &c = GetParam();
    // The drawn width is kept where it fits, and the height is the width × ratio rounded half to
    // even: widths 5 and 7 at 0.5 give 2.5 → 2 and 3.5 → 4. When that is too high, the height
    // becomes the picture's and the width height / ratio, so 10 / 0.3 = 33.3 → 33.
    const Selection s = lockRatio(c.drawn, c.ratio, c.picture);
    // A selection past an edge is moved back, not shrunk. 500 wide from y = 900 is 333 high and
    // would end at 1233, so it is shifted to 867 … 1200.
    EXPECT_EQ(s, c.expected);
    // Whatever was drawn, the result lies on the picture.
    if (c.ratio > 0) {
        EXPECT_GE(s.x1, 0);
        EXPECT_GE(s.y1, 0);
        EXPECT_LE(s.x2, c.picture.width());
        EXPECT_LE(s.y2, c.picture.height());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Drags, RatioLock,
    ::testing::Values(
        // 500 wide from (100, 900): h = Round(333.3) = 333, pushed up to end at 1200.
        LockCase{
            "drag_past_the_bottom", {100, 900, 600, 950}, 10.0 / 15, {1600, 1200}, {100, 867, 600, 1200}},
        LockCase{"inside_the_picture", {100, 100, 1100, 200}, 1.0, {1600, 1200}, {100, 100, 1100, 1100}},
        LockCase{"negative_corner_raised_before_the_width",
                 {-50, -20, 150, 100},
                 0.5,
                 {1000, 800},
                 {0, 0, 150, 75}},
        LockCase{"height_half_rounds_to_even_down", {0, 0, 5, 1}, 0.5, {100, 100}, {0, 0, 5, 2}},
        LockCase{"height_half_rounds_to_even_up", {0, 0, 7, 1}, 0.5, {100, 100}, {0, 0, 7, 4}},
        LockCase{"too_high_shrinks_to_picture_height", {0, 0, 100, 5}, 0.3, {100, 10}, {0, 0, 33, 10}},
        LockCase{"drawn_leftwards_keeps_x1_as_anchor",
                 {500, 100, 300, 150},
                 0.5,
                 {1600, 1200},
                 {500, 100, 700, 200}},
        // Mends: wider than the picture used to give x1 = -600 and a 1600 wide selection.
        LockCase{"wider_than_picture", {0, 0, 2000, 100}, 0.5, {1000, 800}, {0, 0, 1000, 500}},
        // The picture was 1600 × 1200 in its file and is 800 × 600 after a crop: the
        // file's height let h = 800 through and put y1 at -200.
        LockCase{"current_size_after_crop", {0, 0, 800, 10}, 1.0, {800, 600}, {0, 0, 600, 600}},
        LockCase{"dragged_off_the_picture", {5000, 5000, 5001, 5001}, 1.0, {100, 100}, {99, 99, 100, 100}},
        LockCase{"no_locked_ratio_changes_nothing", {-5, 7, 3000, 2}, 0, {100, 100}, {-5, 7, 3000, 2}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(RatioLock, StatusLineShowsBothCornersWithTwoBlanks)
{
    const Selection s = lockRatio({100, 900, 600, 950}, 10.0 / 15, {1600, 1200});
    // The text shows the corrected corners, 867 rather than the drawn 900.
    EXPECT_EQ(selectionStatusText(s), QStringLiteral("100x867  600x1200"));
}

// --- Processing commands --------------------------------------------------------------

// Where the pixel (x, y) of a w × h picture lands after a counter-clockwise turn.
QPoint turned(int degrees, int x, int y, int w, int h)
{
    // Maps pixels for a counter-clockwise turn: at 90 the top-right pixel (w − 1, 0) lands at (0,
    // 0) of an h × w result. Angles other than 90, 180 and 270 leave each pixel where it was.
    switch (degrees) {
    case 90:
        return {y, w - 1 - x};
    case 180:
        return {w - 1 - x, h - 1 - y};
    case 270:
        return {h - 1 - y, x};
    default:
        return {x, y};
    }
}

TEST(PictureCommands, RotationIsCounterClockwiseForTrueColourAndOneBit)
{
    // A 32-bit source and a 1-bit one, whose width of 9 makes each packed row end inside a byte.
    for (const QImage &source : {numbered(4, 3), monoPattern(9, 5)}) {
        for (int degrees : {0, 90, 180, 270}) {
            SCOPED_TRACE(::testing::Message() << degrees << " degrees, depth " << source.depth());
            const QImage result = rotate(source, degrees, true);
            // The turn must not change a 1-bit picture to another depth.
            EXPECT_EQ(result.depth(), source.depth());
            const bool across = degrees % 180 != 0;
            ASSERT_EQ(result.size(), across ? source.size().transposed() : source.size());
            for (int y = 0; y < source.height(); ++y)
                for (int x = 0; x < source.width(); ++x) {
                    const QPoint to = turned(degrees, x, y, source.width(), source.height());
                    ASSERT_EQ(result.pixel(to), source.pixel(x, y)) << x << "," << y;
                }
        }
    }
    // Only right-angle turns are accepted.
    EXPECT_THROW(rotate(numbered(4, 3), 45), PixlaneError);
}

TEST(PictureCommands, VerticalMirrorFlipsTopToBottomAndHorizontalLeftToRight)
{
    const QImage source = numbered(4, 3);
    // The vertical mirror moves row y to h − 1 − y, and the horizontal one moves column x to w − 1
    // − x.
    const QImage vertical = mirrorVertical(source);
    const QImage horizontal = mirrorHorizontal(source);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(vertical.pixel(x, 2 - y), source.pixel(x, y));
            EXPECT_EQ(horizontal.pixel(3 - x, y), source.pixel(x, y));
        }
}

TEST(PictureCommands, CropKeepsX2AndY2Outside)
{
    const QImage source = numbered(5, 4);
    // Corners (1, 1) and (3, 4) give 2 × 3 pixels, because x2 and y2 are excluded.
    const QImage part = crop(source, 1, 1, 3, 4);
    ASSERT_EQ(part.size(), QSize(2, 3));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 2; ++x)
            EXPECT_EQ(part.pixel(x, y), source.pixel(x + 1, y + 1));
    EXPECT_EQ(crop(source, 3, 4, 1, 1), part); // corners in any order
    // Corners outside the picture are clamped: (−5, −5) … (2, 2) keeps the 2 × 2 at the origin,
    // and (99, 99) keeps everything.
    EXPECT_EQ(crop(source, -5, -5, 2, 2).size(), QSize(2, 2));
    EXPECT_EQ(crop(source, 0, 0, 99, 99), source);
    // A rectangle wholly right of the 5-pixel width, or one of zero width, leaves nothing and
    // throws.
    EXPECT_THROW(crop(source, 6, 0, 9, 3), PixlaneError);
    EXPECT_THROW(crop(source, 1, 1, 1, 3), PixlaneError);
}

TEST(PictureCommands, NegativeInvertsColoursAndKeepsAlpha)
{
    QImage source(2, 1, QImage::Format_ARGB32);
    source.setPixel(0, 0, qRgba(10, 20, 30, 128));
    source.setPixel(1, 0, qRgba(255, 0, 200, 255));
    // Each colour channel becomes 255 minus itself and alpha stays, so 10, 20, 30 becomes 245,
    // 235, 225.
    const QImage result = negative(source);
    EXPECT_EQ(result.pixel(0, 0), qRgba(245, 235, 225, 128));
    EXPECT_EQ(result.pixel(1, 0), qRgba(0, 255, 55, 255));
    EXPECT_EQ(source.pixel(0, 0), qRgba(10, 20, 30, 128)); // the undo copy is untouched

    const QImage mono = monoPattern(9, 3);
    // A 1-bit picture stays 1-bit and every pixel of the checked row flips.
    const QImage inverted = negative(mono);
    EXPECT_TRUE(isBlackAndWhite(inverted));
    for (int x = 0; x < 9; ++x)
        EXPECT_NE(inverted.pixel(x, 1), mono.pixel(x, 1));
}

TEST(PictureCommands, GreyScaleUsesLuminanceAndStaysTrueColour)
{
    QImage source(4, 1, QImage::Format_ARGB32);
    source.setPixel(0, 0, qRgba(255, 0, 0, 255));
    source.setPixel(1, 0, qRgba(0, 255, 0, 255));
    source.setPixel(2, 0, qRgba(0, 0, 255, 100));
    source.setPixel(3, 0, qRgba(255, 255, 255, 255));
    // The values fit the luminance weights 0.299, 0.587 and 0.114 on 255 (76, 150, 29); the result
    // stays 32-bit and alpha is copied.
    const QImage grey = greyScale(source);
    EXPECT_TRUE(isTrueColour(grey));
    EXPECT_EQ(grey.pixel(0, 0), qRgba(76, 76, 76, 255));
    EXPECT_EQ(grey.pixel(1, 0), qRgba(150, 150, 150, 255));
    EXPECT_EQ(grey.pixel(2, 0), qRgba(29, 29, 29, 100));
    EXPECT_EQ(grey.pixel(3, 0), qRgba(255, 255, 255, 255));
}

TEST(PictureCommands, BlackAndWhiteIsAThresholdAtMidGreyWithoutDithering)
{
    QImage source(5, 1, QImage::Format_ARGB32);
    source.setPixel(0, 0, qRgba(127, 127, 127, 255));
    source.setPixel(1, 0, qRgba(128, 128, 128, 255));
    source.setPixel(2, 0, qRgba(0, 0, 0, 0));     // transparent counts as white
    source.setPixel(3, 0, qRgba(255, 0, 0, 255)); // luminance 76
    source.setPixel(4, 0, qRgba(0, 255, 0, 255)); // luminance 150
    // Luminance below 128 becomes black and 128 or above white; a fully transparent pixel counts
    // as white whatever its colour.
    const QImage bw = toBlackAndWhite(source);
    ASSERT_EQ(bw.format(), QImage::Format_Mono);
    const QRgb black = qRgb(0, 0, 0), white = qRgb(255, 255, 255);
    EXPECT_EQ(bw.pixel(0, 0), black);
    EXPECT_EQ(bw.pixel(1, 0), white);
    EXPECT_EQ(bw.pixel(2, 0), white);
    EXPECT_EQ(bw.pixel(3, 0), black);
    EXPECT_EQ(bw.pixel(4, 0), white);

    // A flat mid-grey area stays one colour: no dither pattern.
    const QImage flat = toBlackAndWhite(solid(16, 16, qRgb(100, 100, 100)));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ(flat.pixel(x, y), black);
}

TEST(PictureCommands, ConversionsLeaveOtherKindsUnchanged)
{
    const QImage mono = monoPattern(9, 4);
    // A 1-bit picture comes back unchanged, and an 8-bit indexed one stays indexed under both
    // conversions.
    EXPECT_EQ(toBlackAndWhite(mono), mono);
    QImage indexed(4, 4, QImage::Format_Indexed8);
    indexed.setColorTable({qRgb(1, 2, 3)});
    indexed.fill(0);
    EXPECT_EQ(toBlackAndWhite(indexed).format(), QImage::Format_Indexed8);
    EXPECT_EQ(toTrueColour(indexed).format(), QImage::Format_Indexed8);
    const QImage colour = numbered(3, 3);
    EXPECT_EQ(toTrueColour(colour), colour);

    // Going from 1 bit to true colour keeps every pixel's colour.
    const QImage back = toTrueColour(mono);
    EXPECT_TRUE(isTrueColour(back));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 9; ++x)
            EXPECT_EQ(back.pixel(x, y), mono.pixel(x, y));
}

TEST(PictureCommands, ClearFillsWithOpaqueWhiteAndKeepsSizeAndKind)
{
    // Alpha becomes opaque as well.
    const QImage cleared = clear(numbered(3, 2, QImage::Format_ARGB32));
    EXPECT_EQ(cleared.size(), QSize(3, 2));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(cleared.pixel(x, y), qRgba(255, 255, 255, 255));
    const QImage mono = clear(monoPattern(9, 2));
    // A 1-bit picture is cleared within its own format.
    EXPECT_TRUE(isBlackAndWhite(mono));
    for (int x = 0; x < 9; ++x)
        EXPECT_EQ(mono.pixel(x, 1), qRgb(255, 255, 255));
    // A new canvas is 300 × 300 and white.
    const QImage canvas = newCanvas();
    EXPECT_EQ(canvas.size(), QSize(300, 300));
    EXPECT_EQ(canvas.pixel(150, 150), qRgb(255, 255, 255));
}

TEST(PictureCommands, FlattenComposesOntoWhite)
{
    QImage source(3, 1, QImage::Format_ARGB32);
    source.setPixel(0, 0, qRgba(0, 0, 0, 0));
    source.setPixel(1, 0, qRgba(255, 0, 0, 128));
    source.setPixel(2, 0, qRgba(0, 0, 255, 255));
    // Each pixel is blended over white by its alpha, and the result has no alpha channel.
    // Half-opaque red keeps 255 red and gets 255 · (1 − 128/255) = 127 for green and blue.
    const QImage flat = flattenOntoWhite(source);
    EXPECT_EQ(flat.format(), QImage::Format_RGB32);
    EXPECT_TRUE(nearColour(flat.pixel(0, 0), qRgb(255, 255, 255), 0));
    EXPECT_TRUE(nearColour(flat.pixel(1, 0), qRgb(255, 127, 127), 1));
    EXPECT_TRUE(nearColour(flat.pixel(2, 0), qRgb(0, 0, 255), 0));
}

// Above 8 MB the commands work in memory of their own (2 MB pages): the results
// must be the same and a copy kept for undo must not change.
TEST(PictureCommands, LargePicturesGiveTheSameResultsAndKeepTheUndoCopy)
{
    // 2100 × 1100 × 4 bytes is 9 240 000, above the 8 MB (8 388 608 bytes) threshold.
    QImage large(2100, 1100, QImage::Format_RGB32);
    for (int y = 0; y < large.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(large.scanLine(y));
        for (int x = 0; x < large.width(); ++x)
            row[x] = qRgb(x & 255, y & 255, (x + y) & 255);
    }
    // undo shares the pixel data with large, while untouched is a deep copy; the last comparison
    // shows that no command wrote into the shared data.
    const QImage undo = large;
    const QImage untouched = large.copy();
    const int w = large.width(), h = large.height();
    // The four corners catch off-by-one errors at the ends of rows and columns; the two interior
    // points sample the middle.
    const QList<QPoint> probes = {{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}, {1234, 567}, {63, 64}};

    const QImage inverted = negative(large);
    const QImage flipped = mirrorVertical(large);
    const QImage mirrored = mirrorHorizontal(large);
    const QImage quarter = rotate(large, 90);
    const QImage turnedBack = rotate(large, 270);
    const QImage halfTurned = rotate(large, 180);
    const QImage grey = greyScale(large);
    const QImage part = crop(large, 100, 50, 2000, 1050);
    const QImage white = clear(large);
    for (const QPoint &p : probes) {
        const QRgb c = untouched.pixel(p);
        // Inverting flips the 24 colour bits and leaves alpha alone.
        EXPECT_EQ(inverted.pixel(p), c ^ 0x00ffffffu);
        EXPECT_EQ(flipped.pixel(p.x(), h - 1 - p.y()), c);
        EXPECT_EQ(mirrored.pixel(w - 1 - p.x(), p.y()), c);
        EXPECT_EQ(quarter.pixel(turned(90, p.x(), p.y(), w, h)), c);
        EXPECT_EQ(turnedBack.pixel(turned(270, p.x(), p.y(), w, h)), c);
        EXPECT_EQ(halfTurned.pixel(turned(180, p.x(), p.y(), w, h)), c);
        // For grey, equal red and blue is all this picture needs.
        EXPECT_EQ(qRed(grey.pixel(p)), qBlue(grey.pixel(p)));
        EXPECT_EQ(white.pixel(p), qRgb(255, 255, 255));
    }
    // The crop from (100, 50) to (2000, 1050) is 1900 × 1000; its first pixel is the source's
    // (100, 50) and its last (1999, 1049).
    EXPECT_EQ(part.size(), QSize(1900, 1000));
    EXPECT_EQ(part.pixel(0, 0), untouched.pixel(100, 50));
    EXPECT_EQ(part.pixel(1899, 999), untouched.pixel(1999, 1049));
    EXPECT_EQ(undo, untouched);

    // Working on the only copy, in place, gives the same.
    QImage only = untouched.copy();
    // Handing over the only reference as an rvalue must give the same picture as the copying call.
    EXPECT_EQ(negative(std::move(only)), inverted);
}

TEST(PictureCommands, ClipboardHelpers)
{
    const QImage blue = solid(4, 4, qRgb(0, 0, 255));
    const QImage red = solid(2, 1, qRgb(255, 0, 0));

    // Stretched into the selection's bounding rectangle; the rest untouched.
    const QImage pasted = pasteIntoSelection(blue, red, QRect(1, 1, 2, 2));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            const bool inside = x >= 1 && x <= 2 && y >= 1 && y <= 2;
            EXPECT_EQ(pasted.pixel(x, y), inside ? qRgb(255, 0, 0) : qRgb(0, 0, 255)) << x << "," << y;
        }
    // An empty selection pastes the clipboard as the whole picture, at the clipboard's own size.
    EXPECT_EQ(pasteIntoSelection(blue, red, QRect()).size(), QSize(2, 1)); // no selection: plain paste
    EXPECT_EQ(paste(red).size(), QSize(2, 1));

    const QImage numberedPicture = numbered(4, 4);
    // The rectangle is clipped to the picture: QRect(1, 2, 2, 5) on 4 × 4 keeps rows 2 and 3,
    // giving 2 × 2.
    const QImage copied = copySelection(numberedPicture, QRect(1, 2, 2, 5));
    ASSERT_EQ(copied.size(), QSize(2, 2));
    EXPECT_EQ(copied.pixel(0, 0), numberedPicture.pixel(1, 2));
    // An empty rectangle copies the whole picture.
    EXPECT_EQ(copySelection(numberedPicture, QRect()), numberedPicture);

    // Cutting a rectangle whites exactly its pixels, here (0, 0) and (1, 0) but not (2, 0).
    const QImage cut = fillWhite(numberedPicture, QRect(0, 0, 2, 1));
    EXPECT_EQ(cut.pixel(1, 0), qRgb(255, 255, 255));
    EXPECT_EQ(cut.pixel(2, 0), numberedPicture.pixel(2, 0));

    QPainterPath triangle;
    triangle.addPolygon(QPolygonF({QPointF(0, 0), QPointF(4, 0), QPointF(0, 4)}));
    // A path is filled as an area: the triangle covers the top-left pixel but not (3, 3).
    const QImage cutPath = fillWhite(blue, triangle);
    EXPECT_EQ(cutPath.pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(cutPath.pixel(3, 3), qRgb(0, 0, 255));

    QImage mask(4, 4, QImage::Format_Grayscale8);
    mask.fill(0);
    mask.setPixel(2, 3, qRgb(1, 1, 1));
    // A mask value of 1 already marks a pixel for cutting, while 0 leaves it.
    const QImage cutMask = fillWhiteMasked(blue, mask);
    EXPECT_EQ(cutMask.pixel(2, 3), qRgb(255, 255, 255));
    EXPECT_EQ(cutMask.pixel(1, 3), qRgb(0, 0, 255));

    // A 1-bit picture stays 1 bit when a part is cut away.
    const QImage monoCut = fillWhite(monoPattern(9, 3), QRect(0, 0, 9, 3));
    EXPECT_TRUE(isBlackAndWhite(monoCut));
    EXPECT_EQ(monoCut.pixel(4, 1), qRgb(255, 255, 255));
}

// --- Opening -------------------------------------------------------------------------------

class PictureFiles : public ::testing::Test
{
protected:
    // Every file test needs the temporary directory, so a failure here stops the test before any
    // path is used.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString path(const QString &name) const { return dir.filePath(name); }
    QString write(const QString &name, const QByteArray &data)
    {
        // A failed write is recorded as a test failure, but the path is still returned so the test
        // can continue.
        EXPECT_TRUE(fixtures::writeFile(path(name), data));
        return path(name);
    }
    QStringList entries() const
    {
        // Hidden files are listed too, so a temporary file left by a save would show up.
        return QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    QTemporaryDir dir;
};

// Returns the PixlaneError message, or a marker text when loading succeeded; other exceptions pass
// through.
QString loadError(const QString &path)
{
    try {
        loadPicture(path);
    } catch (const PixlaneError &e) {
        return e.message();
    }
    return QStringLiteral("(loaded)");
}

TEST_F(PictureFiles, WindowsFormatsWithoutAReaderGiveACzechMessage)
{
    // 88 bytes holding record type 1, little-endian, at the start and the " EMF" signature at
    // offset 40.
    QByteArray emf(88, '\0');
    qToLittleEndian<quint32>(1, emf.data());
    emf.replace(40, 4, " EMF");
    QByteArray wmf = QByteArray::fromHex("d7cdc69a0000") + QByteArray(40, '\0');
    // A RIFF container whose form type reads AVI.
    QByteArray avi = QByteArray("RIFF") + QByteArray(4, '\0') + QByteArray("AVI LIST") + QByteArray(40, '\0');
    struct Case {
        QString name;
        QByteArray data;
        const char *format;
    };
    const QList<Case> cases = {
        {QStringLiteral("drawing.emf"), emf, "EMF"},
        {QStringLiteral("drawing.wmf"), wmf, "WMF"},
        {QStringLiteral("clip.avi"), avi, "AVI"},
        // Recognised by content under another name, and by name when the content says nothing.
        {QStringLiteral("renamed.jpg"), emf, "EMF"},
        {QStringLiteral("strange.wmf"), QByteArray(64, 'x'), "WMF"},
    };
    for (const Case &c : cases) {
        // Each message must name the refused format and contain the refusal phrase.
        const QString message = loadError(write(c.name, c.data));
        EXPECT_TRUE(message.contains(QLatin1String(c.format)))
            << c.name.toStdString() << ": " << message.toStdString();
        EXPECT_TRUE(message.contains(QStringLiteral("nelze otevřít"))) << message.toStdString();
    }
    // A real picture under such a name still opens.
    const QString png = write(QStringLiteral("actually.wmf"), fixtures::encodeQt(numbered(3, 2), "png"));
    // When the content is a readable picture, it wins over the name.
    EXPECT_EQ(loadPicture(png).size(), QSize(3, 2));
}

TEST_F(PictureFiles, MissingAndDamagedFilesThrow)
{
    // A path that does not exist gets its own message.
    EXPECT_TRUE(loadError(path(QStringLiteral("none.jpg"))).contains(QStringLiteral("neexistuje")));
    QByteArray jpeg = fixtures::encodeQt(numbered(40, 30), "jpeg");
    // The first 20 bytes of a JPEG hold no image data.
    const QString cut = write(QStringLiteral("cut.jpg"), jpeg.left(20));
    EXPECT_THROW(loadPicture(cut), PixlaneError);
    const QString garbage = write(QStringLiteral("garbage.png"), QByteArray(200, '\x11'));
    EXPECT_THROW(loadPicture(garbage), PixlaneError);
}

TEST_F(PictureFiles, AFifoIsRefusedWithoutWaitingForAWriter)
{
    for (const char *name : {"pipe.jpg", "pipe.wmf"}) {
        const QString fifo = path(QString::fromLatin1(name));
        // Opening a named pipe for reading blocks until a writer appears; the loader must refuse
        // it well within 2 seconds, under a picture name and under a WMF name.
        ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        FifoGuard guard(QFile::encodeName(fifo));
        QElapsedTimer clock;
        clock.start();
        EXPECT_THROW(loadPicture(fifo), PixlaneError) << name;
        EXPECT_LT(clock.elapsed(), 2000) << name;
    }
}

TEST_F(PictureFiles, LoadKeepsOneBitAndAlpha)
{
    // A 1-bit PNG must load 1-bit, an alpha PNG as ARGB32 and a JPEG as RGB32.
    const QString mono = write(QStringLiteral("mono.png"), fixtures::encodeQt(monoPattern(9, 4), "png"));
    const QImage bw = loadPicture(mono);
    EXPECT_TRUE(isBlackAndWhite(bw));
    EXPECT_EQ(bw.pixel(0, 0), monoPattern(9, 4).pixel(0, 0));
    const QString alpha =
        write(QStringLiteral("alpha.png"), fixtures::encodeQt(numbered(3, 3, QImage::Format_ARGB32), "png"));
    EXPECT_EQ(loadPicture(alpha).format(), QImage::Format_ARGB32);
    const QString jpeg = write(QStringLiteral("photo.jpg"), fixtures::encodeQt(numbered(8, 8), "jpeg"));
    EXPECT_EQ(loadPicture(jpeg).format(), QImage::Format_RGB32);
}

TEST_F(PictureFiles, JpegsOfEveryColourSpaceOpenAsTheGeneralReaderReadsThem)
{
    const QImage picture = photo(37, 21); // odd sizes: partial MCUs at both edges
    QImage withDensity = picture;
    withDensity.setDotsPerMeterX(11811); // 300 dpi
    withDensity.setDotsPerMeterY(11811);
    const QString colour = write(QStringLiteral("colour.jpg"), fixtures::encodeQt(withDensity, "jpeg"));
    const QString grey =
        write(QStringLiteral("grey.jpg"),
              fixtures::encodeQt(picture.convertToFormat(QImage::Format_Grayscale8), "jpeg"));
    // The callback sets the CMYK colour space before Magick encodes the file.
    const QString cmyk =
        write(QStringLiteral("cmyk.jpg"), fixtures::encodeMagick(picture, "JPEG", [](Magick::Image &i) {
                  i.colorSpace(MagickCore::CMYKColorspace);
              }));
    for (const QString &file : {colour, grey, cmyk}) {
        const QImage ours = loadPicture(file);
        // readPicture is the general reader; the loader must match it pixel for pixel for colour,
        // grey and CMYK files.
        const QImage general = readPicture(file);
        ASSERT_FALSE(general.isNull()) << file.toStdString();
        // Every colour space, grey included, opens as 32-bit RGB.
        EXPECT_EQ(ours.format(), QImage::Format_RGB32) << file.toStdString();
        EXPECT_EQ(ours, general) << file.toStdString();
    }
    const QImage loaded = loadPicture(colour);
    // The file's density must survive loading.
    EXPECT_EQ(loaded.dotsPerMeterX(), 11811);
    // Saved again, the picture keeps its 300 dpi.
    const QString again = path(QStringLiteral("again.jpg"));
    savePicture(loaded, again);
    EXPECT_EQ(loadPicture(again).dotsPerMeterY(), 11811);
}

TEST(PictureFilters, OpenAndSaveFiltersInTheirOrder)
{
    const QStringList open = openFilter().split(QStringLiteral(";;"));
    // 13 entries, the first collecting every extension.
    ASSERT_EQ(open.size(), 13);
    EXPECT_TRUE(open[0].startsWith(QStringLiteral("All graphics (")));
    for (const char *ext :
         {"*.jpg", "*.gif", "*.tif", "*.pcx", "*.png", "*.bmp", "*.emf", "*.wmf", "*.ico", "*.cur", "*.avi"})
        EXPECT_TRUE(open[0].contains(QLatin1String(ext))) << ext;

    // Seven save formats in this order; OS/2 and Windows BMP share *.bmp and differ only in their
    // labels.
    EXPECT_EQ(saveFilter(), QStringLiteral("JPEG Bitmap (JPG) (*.jpg *.jpeg *.jpe);;"
                                           "CompuServe Bitmap (GIF) (*.gif);;"
                                           "TIFF Bitmap (TIF) (*.tif *.tiff);;"
                                           "PaintBrush (PCX) (*.pcx);;"
                                           "Portable Network Graphics (PNG) (*.png);;"
                                           "Windows Bitmap (BMP) (*.bmp);;"
                                           "OS/2 Bitmap (BMP) (*.bmp)"));
    // The default entry is TIFF.
    EXPECT_EQ(saveFilterEntries().at(DefaultSaveFilterIndex).format, SaveFormat::Tiff);
    const QStringList entries = saveFilter().split(QStringLiteral(";;"));
    // A filter maps back to its format by its exact text, and an unknown text gives nullopt.
    EXPECT_EQ(saveFormatForFilter(entries.at(6)), SaveFormat::Os2Bmp);
    EXPECT_EQ(saveFormatForFilter(entries.at(5)), SaveFormat::WindowsBmp);
    EXPECT_EQ(saveFormatForFilter(QStringLiteral("Something else (*.x)")), std::nullopt);

    // Extensions match case-insensitively, and .bmp means the Windows variant; a format with no
    // saver, an unknown extension or no extension gives nullopt.
    const QList<std::pair<const char *, std::optional<SaveFormat>>> names = {
        {"a.jpg", SaveFormat::Jpeg}, {"a.JPEG", SaveFormat::Jpeg}, {"a.jpe", SaveFormat::Jpeg},
        {"a.gif", SaveFormat::Gif},  {"a.tif", SaveFormat::Tiff},  {"a.Tiff", SaveFormat::Tiff},
        {"a.pcx", SaveFormat::Pcx},  {"a.png", SaveFormat::Png},   {"a.bmp", SaveFormat::WindowsBmp},
        {"a.emf", std::nullopt},     {"a.xyz", std::nullopt},      {"noextension", std::nullopt},
    };
    for (const auto &[name, format] : names)
        EXPECT_EQ(saveFormatForName(QString::fromLatin1(name)), format) << name;
}

// --- Saving --------------------------------------------------------------------------------

// A reference encode by libjpeg-turbo itself from plain RGB rows.
QByteArray referenceJpeg(const QImage &picture, int quality, int smoothing)
{
    // Each RGB888 row starts with packed R, G, B bytes, the layout JCS_RGB expects.
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
    // libjpeg allocates the output buffer; it is freed with free once copied into the QByteArray.
    jpeg_mem_dest(&c, &buffer, &size);
    c.image_width = JDIMENSION(rgb.width());
    c.image_height = JDIMENSION(rgb.height());
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    // TRUE limits the quantisation tables to baseline 8-bit values.
    jpeg_set_quality(&c, quality, TRUE);
    c.smoothing_factor = smoothing;
    // Density unit 1 means dots per inch, so dots per metre × 0.0254 turns 11811 into 300.
    c.density_unit = 1;
    c.X_density = UINT16(std::lround(picture.dotsPerMeterX() * 0.0254));
    c.Y_density = UINT16(std::lround(picture.dotsPerMeterY() * 0.0254));
    // TRUE writes a complete set of tables.
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < c.image_height) {
        // libjpeg takes a non-const row pointer but only reads it.
        JSAMPROW row = const_cast<JSAMPROW>(rgb.constScanLine(int(c.next_scanline)));
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    QByteArray data(reinterpret_cast<const char *>(buffer), qsizetype(size));
    std::free(buffer);
    return data;
}

// The luminance quantisation table of a JPEG file, in zig-zag order as stored.
std::vector<int> lumaTable(const QByteArray &jpeg)
{
    // Reads only the header and takes table slot 0, giving an empty vector when the file defines
    // nothing there.
    jpeg_decompress_struct d{};
    jpeg_error_mgr err{};
    d.err = jpeg_std_error(&err);
    jpeg_create_decompress(&d);
    jpeg_mem_src(&d, reinterpret_cast<const unsigned char *>(jpeg.constData()),
                 static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&d, TRUE);
    std::vector<int> table;
    if (d.quant_tbl_ptrs[0])
        for (int i = 0; i < DCTSIZE2; ++i)
            table.push_back(d.quant_tbl_ptrs[0]->quantval[i]);
    jpeg_destroy_decompress(&d);
    return table;
}

// A photo-like picture: gradients with detail, so that smoothing changes the bytes.
QImage photo(int width, int height)
{
    // Each channel mixes x and y differently, so neighbouring pixels differ and smoothing changes
    // the encoded bytes.
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            row[x] = qRgb((x * 7 + y * 3) & 255, (x * x + y) & 255, ((x ^ y) * 5) & 255);
    }
    return image;
}

TEST(PictureSaving, JpegIsLibjpegTurboAtQuality80WithSmoothing10)
{
    const QImage picture = photo(64, 48);
    const QByteArray ours = encodePicture(picture, SaveFormat::Jpeg);
    // Byte equality with the reference at quality 80 and smoothing factor 10.
    EXPECT_EQ(ours, referenceJpeg(picture, 80, 10));
    // The comparison can tell the settings apart.
    ASSERT_NE(referenceJpeg(picture, 80, 0), referenceJpeg(picture, 80, 10));
    // Smoothing leaves the quantisation tables alone: they match quality 80 without smoothing and
    // differ from quality 75.
    EXPECT_EQ(lumaTable(ours), lumaTable(referenceJpeg(picture, 80, 0)));
    EXPECT_NE(lumaTable(ours), lumaTable(referenceJpeg(picture, 75, 10)));
}

TEST(PictureSaving, FormatOptionsReachTheirEncoders)
{
    const QImage picture = photo(64, 48);
    // Untouched options write exactly what the editor always has.
    for (const SaveFormat format : {SaveFormat::Jpeg, SaveFormat::Png, SaveFormat::Tiff})
        EXPECT_EQ(encodePicture(picture, format, SaveOptions{}), encodePicture(picture, format)) << int(format);

    SaveOptions half;
    // JpegSettings{50, 0} must match the reference encode at quality 50 without smoothing.
    half.jpeg = JpegSettings{50, 0};
    EXPECT_EQ(encodePicture(picture, SaveFormat::Jpeg, half), referenceJpeg(picture, 50, 0));

    // Progressive: a SOF2 frame instead of the baseline SOF0, the same picture.
    SaveOptions progressive;
    progressive.jpeg.progressive = true;
    const QByteArray layered = encodePicture(picture, SaveFormat::Jpeg, progressive);
    EXPECT_TRUE(layered.contains(QByteArray("\xff\xc2", 2)));
    EXPECT_FALSE(layered.contains(QByteArray("\xff\xc0", 2)));
    // Progressive output still uses the default quality's tables.
    EXPECT_EQ(lumaTable(layered), lumaTable(encodePicture(picture, SaveFormat::Jpeg)));

    // PNG levels 0 (stored) and 9, TIFF without and with LZW: the same pixels, other sizes.
    SaveOptions stored, smallest, plainTiff;
    stored.pngLevel = 0;
    smallest.pngLevel = 9;
    plainTiff.tiff = TiffCompression::None;
    const QByteArray png0 = encodePicture(picture, SaveFormat::Png, stored);
    const QByteArray png9 = encodePicture(picture, SaveFormat::Png, smallest);
    // Level 0 stores the data uncompressed, so the file exceeds the 64 × 48 × 3 = 9216 bytes of
    // raw RGB.
    EXPECT_GT(png0.size(), picture.width() * picture.height() * 3);
    EXPECT_LT(png9.size(), png0.size());
    for (const QByteArray &data : {png0, png9})
        EXPECT_EQ(QImage::fromData(data).convertToFormat(QImage::Format_RGB32), picture);
    const QImage flat = solid(64, 48, qRgb(10, 200, 30)); // LZW gains on runs, not on noise
    const QByteArray tiffNone = encodePicture(flat, SaveFormat::Tiff, plainTiff);
    const QByteArray tiffLzw = encodePicture(flat, SaveFormat::Tiff, SaveOptions{});
    EXPECT_GT(tiffNone.size(), flat.width() * flat.height() * 3);
    EXPECT_LT(tiffLzw.size(), tiffNone.size());
    for (const QByteArray &data : {tiffNone, tiffLzw})
        EXPECT_EQ(QImage::fromData(data).convertToFormat(QImage::Format_RGB32), flat);

    SaveOptions wrong;
    // A PNG level above 9 is rejected.
    wrong.pngLevel = 10;
    EXPECT_THROW(encodePicture(picture, SaveFormat::Png, wrong), PixlaneError);
}

TEST_F(PictureFiles, TransparencyAndOneBitAreMadeOpaqueTrueColourForJpegPcxAndBmp)
{
    QImage transparent(8, 8, QImage::Format_ARGB32);
    // A fully transparent picture must come back white and opaque from JPEG, PCX and BMP.
    transparent.fill(qRgba(0, 0, 0, 0));
    for (const char *name : {"t.jpg", "t.pcx", "t.bmp"}) {
        const QString file = path(QString::fromLatin1(name));
        savePicture(transparent, file);
        const QImage back = loadPicture(file);
        EXPECT_TRUE(nearColour(back.pixel(4, 4), qRgb(255, 255, 255), 3)) << name;
        EXPECT_FALSE(back.hasAlphaChannel()) << name;
    }
    const QString os2 = path(QStringLiteral("t-os2.bmp"));
    // The OS/2 BMP must give exact white.
    savePicture(transparent, os2, SaveFormat::Os2Bmp);
    EXPECT_TRUE(nearColour(loadPicture(os2).pixel(4, 4), qRgb(255, 255, 255), 0));

    const QImage mono = monoPattern(9, 4);
    const QString bmp = path(QStringLiteral("mono.bmp"));
    savePicture(mono, bmp);
    // A 1-bit picture saved as BMP is written with 24 bits per pixel.
    EXPECT_EQ(qFromLittleEndian<quint16>(readAll(bmp).constData() + 28), 24); // bits per pixel
    const QString jpeg = path(QStringLiteral("mono.jpg"));
    savePicture(mono, jpeg);
    // A 1-bit picture saved as JPEG only needs to come back readable at its own size.
    EXPECT_EQ(QImageReader(jpeg).size(), QSize(9, 4));
}

TEST(PictureSaving, Os2BmpHasTheCoreHeader)
{
    QImage picture(3, 2, QImage::Format_RGB32);
    picture.setPixel(0, 0, qRgb(1, 2, 3));
    picture.setPixel(1, 0, qRgb(4, 5, 6));
    picture.setPixel(2, 0, qRgb(7, 8, 9));
    picture.setPixel(0, 1, qRgb(11, 12, 13));
    picture.setPixel(1, 1, qRgb(14, 15, 16));
    picture.setPixel(2, 1, qRgb(17, 18, 19));
    const QByteArray data = encodePicture(picture, SaveFormat::Os2Bmp);
    // 14 bytes of file header, 12 of BITMAPCOREHEADER, two rows of 9 bytes padded to 12.
    const QByteArray expected = QByteArray::fromHex("424d"
                                                    "32000000"
                                                    "0000"
                                                    "0000"
                                                    "1a000000"
                                                    "0c000000"
                                                    "0300"
                                                    "0200"
                                                    "0100"
                                                    "1800"
                                                    "0d0c0b"
                                                    "100f0e"
                                                    "131211"
                                                    "000000"
                                                    "030201"
                                                    "060504"
                                                    "090807"
                                                    "000000");
    EXPECT_EQ(data.toHex(), expected.toHex());

    // 65536 columns do not fit the core header's 16-bit width field.
    QImage wide(65536, 1, QImage::Format_RGB32);
    wide.fill(Qt::white);
    EXPECT_THROW(encodePicture(wide, SaveFormat::Os2Bmp), PixlaneError);
}

TEST_F(PictureFiles, EveryFormatOfTheSaveFilterReadsBack)
{
    QImage picture(16, 8, QImage::Format_RGB32);
    picture.fill(qRgb(200, 40, 40));
    for (int y = 4; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
            picture.setPixel(x, y, qRgb(40, 40, 200));
    for (const SaveFilterEntry &e : saveFilterEntries()) {
        // The format number keeps the two BMP entries from sharing a file name.
        const QString file = path(QStringLiteral("out-%1.%2").arg(int(e.format)).arg(e.suffixes.first()));
        savePicture(picture, file, e.format);
        const QImage back = loadPicture(file);
        ASSERT_EQ(back.size(), picture.size()) << e.label.toStdString();
        // The probes sit a few rows from the colour boundary, and 24 levels allow for lossy
        // formats.
        EXPECT_TRUE(nearColour(back.pixel(3, 1), qRgb(200, 40, 40), 24)) << e.label.toStdString();
        EXPECT_TRUE(nearColour(back.pixel(3, 6), qRgb(40, 40, 200), 24)) << e.label.toStdString();
    }
    // An extension with no save format throws without creating a file.
    EXPECT_THROW(savePicture(picture, path(QStringLiteral("out.xyz"))), PixlaneError);
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("out.xyz"))));
}

TEST_F(PictureFiles, FailedWriteLeavesTheOldFileAndNoTemporaryFile)
{
    const QString file = write(QStringLiteral("keep.png"), "OLD CONTENT");
    // The file-size limit makes write() fail half-way, as a full disk would.
    struct sigaction ignore {
    }, old{};
    // With SIGXFSZ ignored, a write past the size limit fails with an error instead of ending the
    // process.
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &old);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    // 4096 bytes is less than the encoded 400 × 300 photo, so the save fails part-way.
    small.rlim_cur = 4096;
    setrlimit(RLIMIT_FSIZE, &small);
    QString message;
    try {
        savePicture(photo(400, 300), file);
    } catch (const PixlaneError &e) {
        message = e.message();
    }
    // The limits are restored before any assertion, so later file writes in the process are
    // unaffected.
    setrlimit(RLIMIT_FSIZE, &saved);
    sigaction(SIGXFSZ, &old, nullptr);

    EXPECT_TRUE(message.contains(QStringLiteral("nelze uložit"))) << message.toStdString();
    // The old file must be intact, with no temporary file left beside it.
    EXPECT_EQ(readAll(file), QByteArray("OLD CONTENT"));
    EXPECT_EQ(entries(), QStringList{QStringLiteral("keep.png")});
}

TEST_F(PictureFiles, SaveReplacesTheFileKeepingItsPermissions)
{
    const QString file = write(QStringLiteral("photo.jpg"), "OLD");
    // 0640 is set first, so kept permissions can be told apart from defaults.
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0640), 0);
    savePicture(photo(32, 32), file);
    EXPECT_EQ(QImageReader(file).size(), QSize(32, 32));
    struct stat st {
    };
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    // Replacing the file must leave no extra entries.
    EXPECT_EQ(entries(), QStringList{QStringLiteral("photo.jpg")});
}

TEST_F(PictureFiles, SymbolicLinkIsNeverWrittenThrough)
{
    const QString target = write(QStringLiteral("target.jpg"), "THE CUSTOMER'S PHOTO");
    const QString link = path(QStringLiteral("link.jpg"));
    ASSERT_TRUE(QFile::link(target, link));
    // Saving to a symbolic link must throw rather than follow it.
    EXPECT_THROW(savePicture(photo(8, 8), link), PixlaneError);
    EXPECT_EQ(readAll(target), QByteArray("THE CUSTOMER'S PHOTO"));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    // Only the target and the link remain.
    EXPECT_EQ(entries().size(), 2);
}

} // namespace
