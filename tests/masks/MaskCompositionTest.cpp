/*
 * Tests how MaskComposer fills a mask's windows with pictures and writes the results. The
 * MaskCompose fixture points PIXLANE_HOME at a test home and starts DM on it; each test writes
 * mask rows through MaskFixtures, reads them back with readMaskDefinition and loads a composer
 * whose output folder is a temporary directory. Parameterised suites trace the crop geometry
 * against a reference Lanczos resample and the overlay's transparent colour; the other tests cover
 * refused catalogue rows, window clipping, mouse hit-testing, failures that must leave the
 * composition unchanged, and single and series results with their progress reports.
 */
#include "MaskComposition.h"
#include "ClientTemp.h"
#include "DM.h"
#include "LanczosResample.h"
#include "MaskFolder.h"
#include "MaskTestSupport.h"
#include "PictureSave.h"
#include "PixlaneError.h"
#include "ScriptedInteraction.h"
#include "TestHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <Magick++.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using MaskFixtures::Window;

namespace
{

// Turns a QString into UTF-8 text for gtest failure messages.
std::string u8(const QString &s)
{
    return s.toStdString();
}

// A fixed seed gives the same picture on every run, so a pixel mismatch repeats and can be traced.
QImage noise(int width, int height, quint32 seed)
{
    QRandomGenerator random(seed);
    QImage img(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            img.setPixel(x, y, qRgb(random.bounded(256), random.bounded(256), random.bounded(256)));
    return img;
}

// Largest difference of any one colour channel, alpha ignored; for example (10,20,30) and
// (12,15,30) are 5 apart.
int channelDistance(QRgb a, QRgb b)
{
    return std::max(
        {std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

// A tolerance of 0 asks for an exact match of all three channels.
bool near(QRgb actual, QColor expected, int tolerance)
{
    return channelDistance(actual, expected.rgb()) <= tolerance;
}

std::string rgbText(QRgb c)
{
    return "(" + std::to_string(qRed(c)) + "," + std::to_string(qGreen(c)) + "," + std::to_string(qBlue(c)) +
           ")";
}

// What the window shows while composing, in the order it was shown.
struct RecordedProgress : MaskProgress {
    QStringList statuses;
    QList<int> series;
    int seriesMaximum = -1;
    bool seriesVisible = false;
    int pictureCalls = 0;
    void status(const QString &text) override
    {
        // Empty texts are not recorded, so contains() checks see only texts that were shown.
        if (!text.isEmpty())
            statuses << text;
    }
    void picture(int) override { ++pictureCalls; }
    void seriesShow(int maximum) override
    {
        seriesMaximum = maximum;
        seriesVisible = true;
    }
    // Every value in call order, so a run of three records 1, 2, 3 and whatever follows.
    void seriesValue(int value) override { series << value; }
    void seriesHide() override { seriesVisible = false; }
};

class MaskCompose : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Set before DM starts and removed in TearDown after DM is released, so no later test sees
        // this home.
        qputenv("PIXLANE_HOME", home.path().toUtf8());
        dm = home.startDm(ui);
    }
    void TearDown() override
    {
        // DM goes first, while PIXLANE_HOME still names its home.
        dm.reset();
        qunsetenv("PIXLANE_HOME");
    }

    // Writes the mask rows and reads them back as the composer gets them, with windows sorted,
    // clipped or dropped and problems listed.
    MaskDefinition define(int id, int width, int height, const QString &podklad, const QList<Window> &windows)
    {
        MaskFixtures::addMask(dm->masterDb(), id, width, height, podklad, windows);
        return readMaskDefinition(*dm, id);
    }
    // The composer is returned by value; each one made here writes its results into the test's
    // temporary directory.
    MaskComposer loaded(const MaskDefinition &def, MaskProgress *progress = nullptr)
    {
        MaskComposer composer;
        composer.setOutputFolder(results.path());
        composer.load(def, progress);
        return composer;
    }
    QString input(const QString &name) const { return home.file(QStringLiteral("in/") + name); }
    QString solid(const QString &name, QColor colour, int w = 120, int h = 90) const
    {
        return MaskFixtures::writeSolid(input(name), w, h, colour);
    }
    // Writes plain text under a picture's name, so the file exists but cannot be decoded.
    QString garbage(const QString &name) const
    {
        QDir().mkpath(home.file(QStringLiteral("in")));
        QFile f(input(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("this is no picture at all, only words and more words to fill a header");
        return input(name);
    }

    TestHome home;
    ScriptedInteraction ui;
    std::unique_ptr<TDM> dm;
    QTemporaryDir results;
};

// --- Where a picture goes ---------------------------------------------------

struct CropCase {
    const char *name;
    QSize picture;
    QRect window; // X1,Y1 .. X2,Y2
    QRect crop;   // the part of the picture used, worked out by hand
};

void PrintTo(const CropCase &c, std::ostream *os)
{
    *os << c.name;
}

class MaskCrop : public MaskCompose, public ::testing::WithParamInterface<CropCase>
{
};

// The crop is centred, ratio first, halves to even; the crop is resampled to
// (ww + 3) × (wh + 3) and its top-left (ww + 1) × (wh + 1) fills the window edges
// included, nothing outside it.
TEST_P(MaskCrop, FillsTheWindowFromTheCentredCrop)
{
    const CropCase &c = GetParam();
    const QImage picture = noise(c.picture.width(), c.picture.height(), 7);
    const QString file = input(QStringLiteral("noise.png"));
    QDir().mkpath(QFileInfo(file).path());
    ASSERT_TRUE(picture.save(file));
    const MaskDefinition def = define(
        900, 600, 400, {}, {{1, c.window.left(), c.window.top(), c.window.right(), c.window.bottom()}});
    MaskComposer composer = loaded(def);
    composer.placePicture(0, file);

    // ww and wh are differences of edge coordinates, so the window covers (ww + 1) × (wh + 1)
    // pixels: 100,50 to 400,250 gives ww 300, wh 200 and 301 × 201 pixels.
    const int ww = c.window.right() - c.window.left();
    const int wh = c.window.bottom() - c.window.top();
    // The reference resamples the hand-worked crop to (ww + 3) × (wh + 3); its top-left (ww + 1) ×
    // (wh + 1) must match the composition pixel for pixel.
    const QImage expected = lanczos3Resample(picture, QRectF(c.crop), c.crop, QSize(ww + 3, wh + 3));
    ASSERT_EQ(expected.size(), QSize(ww + 3, wh + 3));
    const QImage &comp = composer.composition();
    int mismatches = 0;
    for (int y = 0; y <= wh; ++y)
        for (int x = 0; x <= ww; ++x)
            if (comp.pixel(c.window.left() + x, c.window.top() + y) != expected.pixel(x, y))
                ++mismatches;
    EXPECT_EQ(mismatches, 0);
    // Every pixel just outside the four edges keeps the white canvas, so the picture spills by not
    // even one pixel.
    const QRgb white = qRgb(255, 255, 255);
    for (int y = c.window.top(); y <= c.window.bottom(); ++y) {
        EXPECT_EQ(comp.pixel(c.window.left() - 1, y), white);
        EXPECT_EQ(comp.pixel(c.window.right() + 1, y), white);
    }
    for (int x = c.window.left(); x <= c.window.right(); ++x) {
        EXPECT_EQ(comp.pixel(x, c.window.top() - 1), white);
        EXPECT_EQ(comp.pixel(x, c.window.bottom() + 1), white);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Geometry, MaskCrop,
    ::testing::Values(
        // 1000 ÷ 1000 is not above 1.5: Ch = 666.67, o = 167, rows 167 to 832.
        CropCase{"SquareInto300x200", {1000, 1000}, {QPoint(100, 50), QPoint(400, 250)}, {0, 167, 1000, 666}},
        CropCase{"WideIntoSquare", {2000, 1000}, {QPoint(10, 10), QPoint(210, 210)}, {500, 0, 1000, 1000}},
        // (1005 − 1000) ÷ 2 = 2.5 goes to 2.
        CropCase{"HalfGoesToEven", {1005, 1000}, {QPoint(10, 10), QPoint(210, 210)}, {2, 0, 1001, 1000}},
        CropCase{"SameProportions", {900, 600}, {QPoint(20, 30), QPoint(320, 230)}, {0, 0, 900, 600}},
        CropCase{"TallIntoWide", {300, 900}, {QPoint(5, 5), QPoint(305, 105)}, {0, 400, 300, 100}},
        // Up: a picture smaller than its window.
        CropCase{"SmallPictureUp", {40, 30}, {QPoint(50, 60), QPoint(450, 360)}, {0, 0, 40, 30}}),
    [](const ::testing::TestParamInfo<CropCase> &info) { return std::string(info.param.name); });

// The same resampling as ImageMagick's Lanczos filter (support 3), up and down, to
// the exact size asked for.
TEST(LanczosResample, MatchesImageMagickUpAndDown)
{
    // ImageMagick must be initialised before any Magick::Image is made.
    Magick::InitializeMagick(nullptr);
    // Smooth content: a blurred noise, so that rounding differences stay small.
    const QImage picture = noise(97, 61, 3)
                               .scaled(388, 244, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                               .scaled(97, 61, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                               .convertToFormat(QImage::Format_RGB32);
    for (const QSize size : {QSize(203, 150), QSize(31, 23), QSize(150, 40)}) {
        const QImage ours = lanczos3Resample(picture, QRectF(picture.rect()), picture.rect(), size);
        ASSERT_EQ(ours.size(), size);

        const QImage rgba = picture.convertToFormat(QImage::Format_RGBA8888);
        // RGBA8888 has four bytes a pixel and so no row padding, which makes the QImage buffer the
        // packed RGBA ImageMagick reads.
        Magick::Image im(size_t(picture.width()), size_t(picture.height()), "RGBA", Magick::CharPixel,
                         rgba.constBits());
        im.filterType(Magick::LanczosFilter);
        Magick::Geometry g(size_t(size.width()), size_t(size.height()));
        // aspect(true) resizes to exactly the given size instead of keeping the proportions.
        g.aspect(true);
        im.resize(g);
        QImage theirs(size, QImage::Format_RGBA8888);
        im.write(0, 0, size_t(size.width()), size_t(size.height()), "RGBA", Magick::CharPixel, theirs.bits());
        theirs = theirs.convertToFormat(QImage::Format_RGB32);

        int worst = 0;
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                worst = std::max(worst, channelDistance(ours.pixel(x, y), theirs.pixel(x, y)));
        // At most 2 levels apart in any channel, for each of the three sizes.
        EXPECT_LE(worst, 2) << size.width() << "x" << size.height();
    }
}

// A large JPEG is decoded at a reduced DCT scale; the window must show the same
// part of the picture as a full decode would.
TEST_F(MaskCompose, ScaledJpegDecodingKeepsTheGeometry)
{
    // Squares of 250 pixels in two alternating colours, so a shifted or wrongly scaled crop shows
    // up as large differences along the square edges.
    QImage board(4000, 3000, QImage::Format_RGB32);
    {
        QPainter p(&board);
        for (int y = 0; y < 3000; y += 250)
            for (int x = 0; x < 4000; x += 250)
                p.fillRect(x, y, 250, 250, ((x + y) / 250) % 2 ? QColor(230, 230, 230) : QColor(20, 40, 160));
    }
    QDir().mkpath(home.file(QStringLiteral("in")));
    // The same board as JPEG and as PNG; the PNG is decoded in full and serves as the reference.
    ASSERT_TRUE(board.save(input(QStringLiteral("board.jpg")), "JPEG", 95));
    ASSERT_TRUE(board.save(input(QStringLiteral("board.png"))));
    const MaskDefinition def = define(901, 400, 300, {}, {{1, 20, 20, 219, 169}});
    MaskComposer fromJpeg = loaded(def);
    fromJpeg.placePicture(0, input(QStringLiteral("board.jpg")));
    MaskComposer fromPng = loaded(def);
    fromPng.placePicture(0, input(QStringLiteral("board.png")));

    double total = 0;
    int count = 0;
    for (int y = 20; y <= 169; ++y)
        for (int x = 20; x <= 219; ++x, ++count)
            total += channelDistance(fromJpeg.composition().pixel(x, y), fromPng.composition().pixel(x, y));
    // Mean channel distance over the window's 200 × 150 pixels stays below 3, which leaves room
    // for JPEG loss.
    EXPECT_LT(total / count, 3.0);
}

// --- The overlay -------------------------------------------------------------

struct OverlayCase {
    const char *name;
    bool background;            // a PNG background, else a white canvas
    std::optional<QColor> bkgd; // its recorded background colour
    QColor hole;                // the hole in the window
    int holeAlpha;              // 0: a transparent hole
    QColor other;               // a strip inside the window that must cover the picture
    QColor transparent;         // the overlay's expected transparent colour
};

void PrintTo(const OverlayCase &c, std::ostream *os)
{
    *os << c.name;
}

class MaskOverlay : public MaskCompose, public ::testing::WithParamInterface<OverlayCase>
{
};

TEST_P(MaskOverlay, LetsThePictureThroughOnlyInTheTransparentColour)
{
    const OverlayCase &c = GetParam();
    const QColor frame(200, 50, 50);
    const QColor picture(30, 60, 220);
    QString podklad;
    if (c.background) {
        // A frame-coloured background with a hole spanning 20,20 to 179,79 inside the window; the
        // hole's columns below 50 are the other colour, which must stay on top of the picture.
        QImage bg(200, 100, QImage::Format_ARGB32);
        bg.fill(frame);
        for (int y = 20; y <= 79; ++y)
            for (int x = 20; x <= 179; ++x) {
                QColor hole = c.hole;
                hole.setAlpha(c.holeAlpha);
                bg.setPixelColor(x, y, x < 50 ? c.other : hole);
            }
        podklad = QStringLiteral("Ramecek.png");
        // Stored in another case than the catalogue names it.
        MaskFixtures::writePng(MaskFolder::forMask(902) + QStringLiteral("/ramecek.PNG"), bg, c.bkgd);
    }
    const MaskDefinition def = define(902, 200, 100, podklad, {{1, 20, 20, 179, 79}});
    ASSERT_EQ(def.canvas, QSize(200, 100));
    MaskComposer composer = loaded(def);
    // Only the RGB bits are compared, so the alpha of the composer's colour does not matter.
    EXPECT_EQ(composer.transparentColour() & RGB_MASK, c.transparent.rgb() & RGB_MASK);
    composer.placePicture(0, solid(QStringLiteral("blue.png"), picture));

    const QImage &comp = composer.composition();
    // 179,79 is the window's last pixel, still inside the hole, and must show the picture too.
    EXPECT_TRUE(near(comp.pixel(100, 50), picture, 0)) << rgbText(comp.pixel(100, 50));
    EXPECT_TRUE(near(comp.pixel(179, 79), picture, 0)) << rgbText(comp.pixel(179, 79));
    if (c.background) {
        EXPECT_TRUE(near(comp.pixel(30, 50), c.other, 0)) << rgbText(comp.pixel(30, 50));
        EXPECT_TRUE(near(comp.pixel(10, 10), frame, 0));
        EXPECT_TRUE(near(comp.pixel(180, 50), frame, 0));
    } else {
        // On a white canvas the whole window shows the picture, the strip's columns included.
        EXPECT_TRUE(near(comp.pixel(30, 50), picture, 0));
        EXPECT_TRUE(near(comp.pixel(10, 10), Qt::white, 0));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Colours, MaskOverlay,
    ::testing::Values(OverlayCase{"RecordedColour", true, QColor(0, 255, 0), QColor(0, 255, 0), 255,
                                  Qt::black, QColor(0, 255, 0)},
                      OverlayCase{"BlackWhenNoneIsRecorded", true, std::nullopt, Qt::black, 255,
                                  QColor(0, 255, 0), Qt::black},
                      OverlayCase{"TransparencyFlattenedOntoRecordedColour", true, QColor(10, 200, 30),
                                  QColor(250, 250, 250), 0, Qt::black, QColor(10, 200, 30)},
                      OverlayCase{"TransparencyFlattenedOntoBlack", true, std::nullopt, QColor(250, 250, 250),
                                  0, Qt::white, Qt::black},
                      OverlayCase{"WhiteCanvasCoversNothing", false, std::nullopt, Qt::white, 255, Qt::white,
                                  Qt::white}),
    [](const ::testing::TestParamInfo<OverlayCase> &info) { return std::string(info.param.name); });

// --- The catalogue's mask ------------------------------------------------------

TEST_F(MaskCompose, RefusesBackgroundNamesThatAreNotPlainFileNames)
{
    // A file that such a name would reach, so only the name can be the reason.
    QDir().mkpath(MaskFolder::root());
    QFile(MaskFolder::root() + QStringLiteral("/x")).open(QIODevice::WriteOnly);
    // Names that climb out of the mask folder, name a subfolder with either slash, hold a control
    // character, are just two dots, or carry a drive prefix.
    for (const QString &name :
         {QStringLiteral("../x"), QStringLiteral("a/b"), QStringLiteral("..\\x"),
          QStringLiteral("x\x01y.png"), QStringLiteral(".."), QStringLiteral("c:x.png")}) {
        MaskFixtures::addMask(dm->masterDb(), 903, 100, 100, name, {{1, 10, 10, 50, 50}});
        try {
            readMaskDefinition(*dm, 903);
            ADD_FAILURE() << "accepted " << u8(name);
        } catch (const PixlaneError &e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("neplatný název podkladu"))) << u8(e.message());
            // The control character itself must not be copied into the message.
            EXPECT_FALSE(e.message().contains(QChar(1)));
        }
    }
    // A plain name whose file does not exist is refused as well.
    MaskFixtures::addMask(dm->masterDb(), 903, 100, 100, QStringLiteral("chybi.png"), {});
    EXPECT_THROW(readMaskDefinition(*dm, 903), PixlaneError);
    EXPECT_THROW(readMaskDefinition(*dm, 904), PixlaneError); // no such mask
}

TEST_F(MaskCompose, UnreadableBackgroundIsRefusedAndTheCompositionStays)
{
    const QString file = MaskFolder::forMask(912) + QStringLiteral("/podklad.png");
    QImage bg(120, 80, QImage::Format_RGB32);
    bg.fill(Qt::black);
    MaskFixtures::writePng(file, bg);
    // WIDTH and HEIGHT are 0, which alone would be refused; the background's own size is used.
    const MaskDefinition def = define(912, 0, 0, QStringLiteral("podklad.png"), {{1, 10, 10, 50, 50}});
    EXPECT_EQ(def.canvas, QSize(120, 80)); // the file's size, not WIDTH × HEIGHT
    MaskComposer composer = loaded(def);
    composer.placePicture(0, solid(QStringLiteral("red.png"), Qt::red));
    // copy() keeps a separate image to compare with after the failed load.
    const QImage before = composer.composition().copy();

    // The file is spoilt after the mask was read: loading it again fails and changes nothing.
    QFile spoilt(file);
    ASSERT_TRUE(spoilt.open(QIODevice::WriteOnly | QIODevice::Truncate));
    spoilt.write("\x89PNG\r\n\x1a\n but nothing a PNG needs after that");
    spoilt.close();
    EXPECT_THROW(composer.load(def), PixlaneError);
    EXPECT_EQ(composer.composition(), before);
    // Reading the definition again now fails as well, since the file no longer decodes.
    EXPECT_THROW(readMaskDefinition(*dm, 912), PixlaneError);
}

TEST_F(MaskCompose, SkipsEmptyAndInvertedWindowsAndClipsThoseReachingPastTheCanvas)
{
    // Canvas 100 × 80; of the six windows only 1, 4 and 6 remain usable.
    const MaskDefinition def = define(905, 100, 80, {},
                                      {{1, 10, 10, 50, 40},
                                       {2, 60, 10, 60, 40},     // empty
                                       {3, 70, 40, 60, 10},     // inverted
                                       {4, 80, 60, 120, 100},   // reaches past the canvas
                                       {5, 150, 150, 200, 200}, // wholly outside
                                       {6, -10, -5, 5, 5, true}});
    ASSERT_EQ(def.windows.size(), 3);
    EXPECT_EQ(def.windows[0].poradi, 1);
    EXPECT_EQ(def.windows[0].rect, QRect(QPoint(10, 10), QPoint(50, 40)));
    EXPECT_EQ(def.windows[1].poradi, 4);
    // Window 4 is clipped to the canvas's last pixel, 99,79.
    EXPECT_EQ(def.windows[1].rect, QRect(QPoint(80, 60), QPoint(99, 79)));
    EXPECT_EQ(def.windows[2].poradi, 6);
    // Window 6 starts at −10,−5 and is clipped to 0,0, yet stays a multi window.
    EXPECT_EQ(def.windows[2].rect, QRect(QPoint(0, 0), QPoint(5, 5)));
    EXPECT_TRUE(def.windows[2].multi);
    // Every window except 1 is reported, the clipped ones included, each named by its PORADI.
    ASSERT_EQ(def.problems.size(), 5);
    for (const int poradi : {2, 3, 4, 5, 6})
        EXPECT_TRUE(def.problems.join(QLatin1Char('\n')).contains(QStringLiteral("Okno %1 ").arg(poradi)));

    // A clipped window takes a picture without touching anything outside the canvas.
    MaskComposer composer = loaded(def);
    // Index 1 is window 4 once windows 2, 3 and 5 are dropped; its clipped corner 99,79 turns red.
    composer.placePicture(1, solid(QStringLiteral("red.png"), Qt::red));
    EXPECT_EQ(composer.composition().pixel(99, 79), qRgb(255, 0, 0));
    EXPECT_EQ(composer.composition().size(), QSize(100, 80));
}

TEST_F(MaskCompose, RefusesCanvasSizesOutOfRange)
{
    // Each side must lie in 1 to 16384: zero, negative and 16385 are refused, while 16384 × 1
    // below is accepted.
    for (const QSize size : {QSize(0, 10), QSize(10, -1), QSize(16385, 10), QSize(10, 16385)}) {
        MaskFixtures::addMask(dm->masterDb(), 906, size.width(), size.height(), {}, {});
        EXPECT_THROW(readMaskDefinition(*dm, 906), PixlaneError) << size.width() << "x" << size.height();
    }
    MaskFixtures::addMask(dm->masterDb(), 906, 16384, 1, {}, {});
    EXPECT_EQ(readMaskDefinition(*dm, 906).canvas, QSize(16384, 1));
}

// --- Choosing a window with the mouse -----------------------------------------

TEST_F(MaskCompose, ClickChoosesTheFirstWindowStrictlyInside)
{
    // Window 2 is stored first: the order is PORADI's, not the rows'.
    const MaskDefinition def = define(907, 100, 80, {}, {{2, 30, 20, 80, 60}, {1, 10, 10, 50, 40}});
    ASSERT_EQ(def.windows[0].poradi, 1);
    // Window 1 (10..50 × 10..40) comes first after sorting, so a point inside both windows gives
    // index 0.
    EXPECT_EQ(windowAt(def, QPoint(40, 30)), 0); // inside both: the first
    EXPECT_EQ(windowAt(def, QPoint(11, 11)), 0);
    // 10,20 lies on window 1's left edge x = 10; only points strictly inside count.
    EXPECT_EQ(windowAt(def, QPoint(10, 20)), -1); // on window 1's edge line
    EXPECT_EQ(windowAt(def, QPoint(30, 15)), 0);
    // On window 1's right edge x = 50 but strictly inside window 2 (30..80 × 20..60), which is
    // index 1.
    EXPECT_EQ(windowAt(def, QPoint(50, 30)), 1); // window 1's right edge, inside window 2
    // x = 80 is window 2's right edge, so no window is hit.
    EXPECT_EQ(windowAt(def, QPoint(80, 30)), -1);
    EXPECT_EQ(windowAt(def, QPoint(60, 60)), -1);
    EXPECT_EQ(windowAt(def, QPoint(95, 5)), -1);

    EXPECT_EQ(toMaskPixels(QPoint(1, 1), QSize(1, 1), QSize(1, 1)), QPoint(0, 0)); // 0.5 to even
    EXPECT_EQ(toMaskPixels(QPoint(3, 3), QSize(1, 1), QSize(1, 1)), QPoint(2, 2)); // 1.5 to even
    EXPECT_EQ(toMaskPixels(QPoint(449, 299), QSize(1800, 1200), QSize(899, 599)), QPoint(898, 598));
}

// --- Failures ------------------------------------------------------------------

TEST_F(MaskCompose, UnreadablePictureLeavesTheCompositionAsItWas)
{
    const MaskDefinition def = define(908, 200, 100, {}, {{1, 10, 10, 90, 90}, {2, 110, 10, 190, 90}});
    MaskComposer composer = loaded(def);
    composer.placePicture(0, solid(QStringLiteral("red.png"), Qt::red));
    const QImage before = composer.composition().copy();
    // Plain text under a picture's name, a file that does not exist and a folder: each throws an
    // error naming the file, and the composition stays as it was.
    for (const QString &file : {garbage(QStringLiteral("bad.jpg")), input(QStringLiteral("missing.jpg")),
                                home.file(QStringLiteral("in"))}) {
        try {
            composer.placePicture(1, file);
            ADD_FAILURE() << "placed " << u8(file);
        } catch (const PixlaneError &e) {
            EXPECT_TRUE(e.message().contains(QFileInfo(file).fileName())) << u8(e.message());
        }
        EXPECT_EQ(composer.composition(), before);
    }
    // A truncated JPEG header is no picture either.
    QFile half(input(QStringLiteral("half.jpg")));
    const QByteArray whole = [&] {
        solid(QStringLiteral("whole.jpg"), Qt::green, 400, 300);
        QFile f(input(QStringLiteral("whole.jpg")));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    ASSERT_TRUE(half.open(QIODevice::WriteOnly));
    // The first 40 bytes of a real JPEG: a start that looks right, cut off long before the picture
    // data ends.
    half.write(whole.left(40));
    half.close();
    EXPECT_THROW(composer.placePicture(1, half.fileName()), PixlaneError);
    EXPECT_EQ(composer.composition(), before);
}

// --- Results -------------------------------------------------------------------

TEST_F(MaskCompose, SingleResultIsTheEditorsJpegInThePrivateTemporaryFolder)
{
    const MaskDefinition def = define(909, 200, 100, {}, {{1, 10, 10, 90, 90}});
    // Built without loaded(), so no output folder is set; the result still lands in
    // ClientTemp::folder().
    MaskComposer composer;
    composer.load(def);
    composer.placePicture(0, solid(QStringLiteral("red.png"), Qt::red));
    RecordedProgress progress;
    const QString path = composer.writeSingleResult(&progress);
    // The file name carries the mask ID, here Masca_909.JPG.
    EXPECT_EQ(QFileInfo(path).fileName(), QStringLiteral("Masca_909.JPG"));
    EXPECT_EQ(QFileInfo(path).absolutePath(), ClientTemp::folder());
    EXPECT_TRUE(progress.statuses.contains(QStringLiteral("Ukládám výsledek")));

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Byte for byte the editor's JPEG encoding of the composition with default settings.
    EXPECT_EQ(file.readAll(), PictureSave::encode(composer.composition(), PictureEdit::SaveFormat::Jpeg,
                                                  PictureEdit::JpegSettings{}));

    // The folder is the client's own: unique, under the system's temporary folder, owner only.
    const QFileInfo folder(ClientTemp::folder());
    EXPECT_TRUE(folder.absoluteFilePath().startsWith(QDir::tempPath() + QLatin1Char('/')));
    EXPECT_NE(folder.absoluteFilePath(), QDir::tempPath());
    // No group or other permission bits are set at all.
    EXPECT_EQ(folder.permissions() &
                  (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                   QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther),
              QFileDevice::Permissions());
}

TEST_F(MaskCompose, SeriesPutsEachPictureIntoEveryMultiWindow)
{
    // Windows 1 and 3 are multi; window 2 is not, so it keeps the yellow picture placed before the
    // series.
    const MaskDefinition def = define(
        910, 300, 100, {}, {{1, 10, 10, 90, 90, true}, {2, 110, 10, 190, 90}, {3, 210, 10, 290, 90, true}});
    RecordedProgress progress;
    MaskComposer composer = loaded(def, &progress);
    composer.placePicture(1, solid(QStringLiteral("yellow.png"), Qt::yellow), &progress);
    const QList<QColor> colours = {Qt::red, Qt::green, Qt::blue};
    const QStringList files = {solid(QStringLiteral("red.png"), Qt::red),
                               solid(QStringLiteral("green.jpg"), Qt::green),
                               solid(QStringLiteral("blue.png"), Qt::blue, 1000, 1000)};
    QStringList added;
    // The callback records each result file and returns 101, 102 and 103 as the item numbers.
    const MaskSeriesOutcome outcome = composer.composeSeries(
        files,
        [&](const QString &file) {
            added << file;
            return 100 + int(added.size());
        },
        &progress);

    EXPECT_TRUE(outcome.complete) << u8(outcome.error);
    EXPECT_EQ(outcome.added, 3);
    EXPECT_EQ(outcome.items, (QList<int>{101, 102, 103}));
    ASSERT_EQ(added.size(), 3);
    for (int n = 0; n < 3; ++n) {
        // Results are numbered from 0 in the output folder, Masca_0.JPG to Masca_2.JPG.
        EXPECT_EQ(added[n], results.filePath(QStringLiteral("Masca_%1.JPG").arg(n)));
        const QImage result(added[n]);
        ASSERT_FALSE(result.isNull());
        EXPECT_EQ(result.size(), QSize(300, 100));
        // Centres and corners of both multi windows; tolerance 12 leaves room for JPEG loss.
        for (const QPoint centre : {QPoint(50, 50), QPoint(250, 50), QPoint(20, 20), QPoint(280, 80)})
            EXPECT_TRUE(near(result.pixel(centre), colours[n], 12))
                << n << " " << rgbText(result.pixel(centre));
        EXPECT_TRUE(near(result.pixel(150, 50), Qt::yellow, 12));
        EXPECT_TRUE(near(result.pixel(100, 50), Qt::white, 12));
    }
    EXPECT_EQ(progress.seriesMaximum, 3);
    // 1, 2 and 3 after each picture, then 0, and the bar ends hidden.
    EXPECT_EQ(progress.series, (QList<int>{1, 2, 3, 0}));
    EXPECT_FALSE(progress.seriesVisible);
    EXPECT_TRUE(progress.statuses.contains(QStringLiteral("Načítám okno green.jpg")));
    EXPECT_TRUE(progress.statuses.contains(QStringLiteral("Přizpůsobuji blue.png")));
    EXPECT_TRUE(progress.statuses.contains(QStringLiteral("Přidávám do zakázky")));
    EXPECT_GT(progress.pictureCalls, 0);
}

TEST_F(MaskCompose, SeriesStopsAtTheFirstPictureThatFailsAndSaysHowManyWereAdded)
{
    const MaskDefinition def = define(911, 200, 100, {}, {{1, 10, 10, 90, 90, true}});
    MaskComposer composer = loaded(def);
    const QStringList files = {
        solid(QStringLiteral("red.png"), Qt::red), solid(QStringLiteral("green.png"), Qt::green),
        garbage(QStringLiteral("bad.jpg")), solid(QStringLiteral("blue.png"), Qt::blue)};
    int calls = 0;
    // Pictures 1 and 2 are added, picture 3 of 4 fails, and picture 4 is never tried.
    const MaskSeriesOutcome outcome = composer.composeSeries(files, [&](const QString &) { return ++calls; });
    EXPECT_FALSE(outcome.complete);
    EXPECT_EQ(outcome.added, 2);
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(outcome.error.contains(QStringLiteral("bad.jpg"))) << u8(outcome.error);
    // The error gives the failing picture's position and how many items were added.
    EXPECT_TRUE(outcome.error.contains(QStringLiteral("3 z 4"))) << u8(outcome.error);
    EXPECT_TRUE(outcome.error.contains(QStringLiteral("položek: 2"))) << u8(outcome.error);
    // No result file is left for the failing picture or for the one after it.
    EXPECT_FALSE(QFile::exists(results.filePath(QStringLiteral("Masca_2.JPG"))));
    EXPECT_FALSE(QFile::exists(results.filePath(QStringLiteral("Masca_3.JPG"))));

    // An order that refuses an item stops the run as well.
    calls = 0;
    // The second call throws: one item counts as added and the order's own message leads the
    // error.
    const MaskSeriesOutcome refused = composer.composeSeries(files.mid(0, 2), [&](const QString &) -> int {
        if (++calls == 2)
            throw PixlaneError(QStringLiteral("Archiv snímek odmítl."));
        return calls;
    });
    EXPECT_FALSE(refused.complete);
    EXPECT_EQ(refused.added, 1);
    EXPECT_TRUE(refused.error.startsWith(QStringLiteral("Archiv snímek odmítl.")));
}

} // namespace
