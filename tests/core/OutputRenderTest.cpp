/*
 * Checks the output-rendering code in two layers. The Plan and DecodeScale suites feed a product
 * size (sirka, vyska), a picture size and a format into planOutput and jpegDecodeScale, then
 * compare every RenderPlan field with worked numbers. The Render fixture builds a database with
 * two prace rows and a prace_skupina size and imports synthetic pictures through TArchiv. It then
 * runs RenderOutput into a temporary output file and inspects the written JPEG's size, pixels,
 * frame marker and first quantisation table. RecordingUi captures the progress calls, so the tests
 * can check which steps were reported and that the window ends hidden.
 */
#include "OutputRender.h"
#include "DM.h"
#include "PixlaneError.h"
#include "ScriptedInteraction.h"
#include "Sql.h"
#include "TArchiv.h"
#include "TestHome.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

namespace
{

// --- Geometry ---------------------------------------------------------------------

struct PlanCase {
    // The planOutput inputs are sirka, vyska, picture and format; box through offset are the
    // RenderPlan fields the case expects, and name only labels the case.
    const char *name;
    int sirka;
    int vyska;
    QSize picture;
    int format;
    QSize box;
    bool turned;
    QRect source;
    QSize canvas;
    QPoint offset;
};

// Lets gtest label a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const PlanCase &c, std::ostream *os)
{
    *os << c.name;
}

class Plan : public ::testing::TestWithParam<PlanCase>
{
};

// The cases show a box 300 wide and 300 · sirka / vyska high (10 × 15 gives 300 × 200, 15 × 10
// gives 300 × 450), transposed when its orientation differs from the picture's; a square picture
// never turns it. Panorama reshapes the box to the picture (1600 × 1200 gives 300 × 225, 700 × 300
// truncates 128.57 to 128). Crop cuts the picture to the box ratio, and borders widens the canvas
// to it.
TEST_P(Plan, MatchesTheWorkedExample)
{
    const PlanCase &c = GetParam();
    const RenderPlan plan = planOutput(c.sirka, c.vyska, c.picture, c.format);
    EXPECT_EQ(plan.box, c.box);
    EXPECT_EQ(plan.turned, c.turned);
    // Crop trims the spare rows or columns equally, rounding half of them to even. At 1201 wide in
    // a square box there is 1 spare column, whose half, 0.5, rounds to 0, so all 1201 stay. At
    // 1203 there are 3, half is 1.5, which rounds to 2, so 1199 remain from x = 2.
    EXPECT_EQ(plan.source, c.source);
    EXPECT_EQ(plan.canvas, c.canvas);
    // Borders centre the picture on the enlarged canvas. 1600 × 1200 in a 300 × 200 box needs an
    // 1800 wide canvas, leaving 100 columns each side. 1000 × 1003 on a 1000 × 1500 canvas leaves
    // 497 rows; half is 248.5, which rounds to the even 248.
    EXPECT_EQ(plan.offset, c.offset);
    // Any format above OutputWhiteBorders, such as the 3 of unknownFormatIsWhite, must give a
    // white plan; the three known formats must not.
    EXPECT_EQ(plan.white, c.format > OutputWhiteBorders);
}

// The 4:3 picture most cases share; WholeLandscape is its full source rectangle.
const QSize Landscape(1600, 1200);
const QRect WholeLandscape(0, 0, 1600, 1200);

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    OutputRender, Plan,
    ::testing::Values(
        // A 10 × 15 product is a 300 × 200 box.
        PlanCase{"landscapePanorama", 10, 15, Landscape, OutputPanorama, {300, 225}, false, WholeLandscape, Landscape, {}},
        PlanCase{"landscapeCropKeepsRows67To1132", 10, 15, Landscape, OutputCrop, {300, 200}, false,
                 {0, 67, 1600, 1066}, {1600, 1066}, {}},
        PlanCase{"landscapeBorders", 10, 15, Landscape, OutputWhiteBorders, {300, 200}, false, WholeLandscape,
                 {1800, 1200}, {100, 0}},
        // 15 × 10 is 300 × 450, turned to follow the landscape picture.
        PlanCase{"turnedPanorama", 15, 10, Landscape, OutputPanorama, {400, 300}, true, WholeLandscape, Landscape, {}},
        PlanCase{"turnedCrop", 15, 10, Landscape, OutputCrop, {450, 300}, true, {0, 67, 1600, 1066}, {1600, 1066}, {}},
        PlanCase{"turnedBorders", 15, 10, Landscape, OutputWhiteBorders, {450, 300}, true, WholeLandscape,
                 {1800, 1200}, {100, 0}},
        PlanCase{"portraitPanorama", 10, 15, {1200, 1600}, OutputPanorama, {225, 300}, true, {0, 0, 1200, 1600},
                 {1200, 1600}, {}},
        PlanCase{"portraitCrop", 10, 15, {1200, 1600}, OutputCrop, {200, 300}, true, {67, 0, 1066, 1600},
                 {1066, 1600}, {}},
        PlanCase{"panoramaTruncates128point57", 10, 15, {700, 300}, OutputPanorama, {300, 128}, false,
                 {0, 0, 700, 300}, {700, 300}, {}},
        PlanCase{"squarePictureNeverTurns", 10, 15, {1000, 1000}, OutputPanorama, {300, 300}, false,
                 {0, 0, 1000, 1000}, {1000, 1000}, {}},
        PlanCase{"squarePictureCrop", 10, 15, {1000, 1000}, OutputCrop, {300, 200}, false, {0, 167, 1000, 666},
                 {1000, 666}, {}},
        PlanCase{"squareBoxCropsColumns", 13, 13, Landscape, OutputCrop, {300, 300}, false, {200, 0, 1200, 1200},
                 {1200, 1200}, {}},
        PlanCase{"squareBoxBorders", 13, 13, Landscape, OutputWhiteBorders, {300, 300}, false, WholeLandscape,
                 {1600, 1600}, {0, 200}},
        PlanCase{"widePictureCropsColumns", 10, 15, {2000, 1000}, OutputCrop, {300, 200}, false,
                 {250, 0, 1500, 1000}, {1500, 1000}, {}},
        PlanCase{"widePictureBordersAboveAndBelow", 10, 15, {2000, 1000}, OutputWhiteBorders, {300, 200}, false,
                 {0, 0, 2000, 1000}, {2000, 1333}, {0, 167}},
        PlanCase{"cropHalfRoundsDownToEven", 13, 13, {1201, 1200}, OutputCrop, {300, 300}, false,
                 {0, 0, 1201, 1200}, {1201, 1200}, {}},
        PlanCase{"cropHalfRoundsUpToEven", 13, 13, {1203, 1200}, OutputCrop, {300, 300}, false, {2, 0, 1199, 1200},
                 {1199, 1200}, {}},
        PlanCase{"bordersHalfRoundsToEven", 10, 15, {1000, 1003}, OutputWhiteBorders, {200, 300}, true,
                 {0, 0, 1000, 1003}, {1000, 1500}, {0, 248}},
        // In extended precision 11 / 15 × 300 lands just above 220 and 21 / 25 × 300
        // just below 252; double precision gets both the other way.
        PlanCase{"extendedRatio11by15", 11, 15, Landscape, OutputCrop, {300, 220}, false, {0, 13, 1600, 1174},
                 {1600, 1174}, {}},
        PlanCase{"extendedRatio21by25", 21, 25, Landscape, OutputCrop, {300, 251}, false, {83, 0, 1434, 1200},
                 {1434, 1200}, {}},
        PlanCase{"unknownFormatIsWhite", 10, 15, Landscape, 3, {300, 200}, false, WholeLandscape, Landscape, {}}),
    [](const ::testing::TestParamInfo<PlanCase> &info) { return std::string(info.param.name); });
// clang-format on

TEST(OutputRender, ProductSizeIsThe32BitProduct)
{
    // Only the product of the two sides counts, taken in 32 bits: a negative side still counts as
    // a size, and 65536 × 65536 overflows to zero.
    EXPECT_TRUE(productHasSize(10, 15));
    EXPECT_TRUE(productHasSize(-3, 5));
    EXPECT_FALSE(productHasSize(0, 15));
    EXPECT_FALSE(productHasSize(10, 0));
    EXPECT_FALSE(productHasSize(65536, 65536)); // wraps to 0
}

TEST(OutputRender, AbsurdProductsStillGiveAWritableBox)
{
    // A 1 × 1000 product would be 0.3 rows high; the box and the cropped source keep at least one
    // row.
    const RenderPlan thin = planOutput(1, 1000, Landscape, OutputCrop);
    EXPECT_EQ(thin.box, QSize(300, 1));
    EXPECT_GE(thin.source.height(), 1);
    // 100000 × 1 would be 30 million units on its long side; the test expects that side held at
    // 65500 after the turn.
    const RenderPlan tall = planOutput(100000, 1, Landscape, OutputWhiteBorders);
    EXPECT_EQ(tall.box, QSize(65500, 300));
}

struct ScaleCase {
    const char *name;
    int sirka;
    int vyska;
    QSize picture;
    int format;
    // The divisor expected from jpegDecodeScale, one of 1, 2, 4 or 8 in these cases.
    int scale;
};

void PrintTo(const ScaleCase &c, std::ostream *os)
{
    *os << c.name;
}

class DecodeScale : public ::testing::TestWithParam<ScaleCase>
{
};

TEST_P(DecodeScale, IsTheLargestThatStillCoversTheOutput)
{
    const ScaleCase &c = GetParam();
    const RenderPlan plan = planOutput(c.sirka, c.vyska, c.picture, c.format);
    // For cropNeedsAQuarter, the 1600 × 1066 source read at a quarter still has 400 × 266 pixels,
    // enough for the 300 × 200 box, while an eighth would leave only 200 columns.
    const int scale = jpegDecodeScale(plan, c.picture);
    EXPECT_EQ(scale, c.scale);

    const QRectF target = plan.target();
    // The decoder's reduced size is the integer quotient, so the factor comes from width / scale
    // rather than 1 / scale; the 1e-9 absorbs floating-point noise in target().
    const qreal fx = qreal(c.picture.width() / scale) / c.picture.width();
    const qreal fy = qreal(c.picture.height() / scale) / c.picture.height();
    EXPECT_GE(plan.source.width() * fx, target.width() - 1e-9);
    EXPECT_GE(plan.source.height() * fy, target.height() - 1e-9);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    OutputRender, DecodeScale,
    ::testing::Values(ScaleCase{"cameraPictureAnEighth", 10, 15, {6000, 4000}, OutputCrop, 8},
                      ScaleCase{"cameraPictureBorders", 13, 9, {6000, 4000}, OutputWhiteBorders, 8},
                      ScaleCase{"cropNeedsAQuarter", 10, 15, Landscape, OutputCrop, 4},
                      ScaleCase{"bordersNeedAQuarter", 10, 15, Landscape, OutputWhiteBorders, 4},
                      ScaleCase{"posterCropNeedsAHalf", 70, 50, {1600, 1200}, OutputCrop, 2},
                      ScaleCase{"smallPictureWhole", 10, 15, {400, 300}, OutputPanorama, 1}),
    [](const ::testing::TestParamInfo<ScaleCase> &info) { return std::string(info.param.name); });
// clang-format on

// --- Rendering real pictures ----------------------------------------------------------

// Progress as the window would show it: every operation line and whether it is up.
class RecordingUi : public ScriptedInteraction
{
public:
    // Every (file, operation) pair passed to progressText, in call order.
    QList<QPair<QString, QString>> lines;
    // How many times progressShow was called.
    int shows = 0;
    void progressText(const QString &file, const QString &operation) override
    {
        // The base call keeps ScriptedInteraction's own state, such as the progressVisible the
        // tests read, in step.
        ScriptedInteraction::progressText(file, operation);
        lines.append({file, operation});
    }
    void progressShow(int maximum) override
    {
        ScriptedInteraction::progressShow(maximum);
        ++shows;
    }
};

// The picture body and its bands; the edge checks allow 40 levels from Middle, so a black row left
// in the output fails clearly.
const QColor Middle(128, 128, 128);
const QColor Band(0, 0, 0);

// A grey picture whose first and last `band` rows (or columns) are black, so a crop
// that keeps a wrong row shows up dark at the output's edge.
QImage banded(QSize size, int band, Qt::Orientation across)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Middle);
    // A band of 0 gives a plain grey picture, used where only the size or the white strips matter.
    if (band > 0) {
        QPainter p(&image);
        if (across == Qt::Horizontal) {
            p.fillRect(0, 0, size.width(), band, Band);
            p.fillRect(0, size.height() - band, size.width(), band, Band);
        } else {
            p.fillRect(0, 0, band, size.height(), Band);
            p.fillRect(size.width() - band, 0, band, size.height(), Band);
        }
    }
    return image;
}

bool near(QRgb pixel, QColor colour, int tolerance)
{
    // Alpha is ignored; each colour channel must lie within the tolerance.
    return std::abs(qRed(pixel) - colour.red()) <= tolerance &&
           std::abs(qGreen(pixel) - colour.green()) <= tolerance &&
           std::abs(qBlue(pixel) - colour.blue()) <= tolerance;
}

// Walks the JPEG markers up to the first frame header.
struct JpegFacts {
    int frameMarker = 0;  // 0xC0 baseline, 0xC2 progressive …
    QByteArray lumaTable; // the first quantisation table, zig-zag order
};

// Returns zeros when no frame header is reached, for instance when a segment does not start with
// 0xFF or the data ends first.
JpegFacts inspectJpeg(const QByteArray &data)
{
    JpegFacts facts;
    // Skips the two-byte start-of-image marker.
    qsizetype at = 2;
    while (at + 4 <= data.size() && uchar(data[at]) == 0xFF) {
        const int marker = uchar(data[at + 1]);
        // The segment length is big-endian and counts its own two bytes but not the marker, so the
        // next segment starts at at + 2 + length.
        const int length = (uchar(data[at + 2]) << 8) | uchar(data[at + 3]);
        // Keeps only the first quantisation segment whose first table has destination 0; taking
        // the 64 bytes after the precision and destination byte assumes 8-bit entries with that
        // table first in the segment.
        if (marker == 0xDB && facts.lumaTable.isEmpty() && (uchar(data[at + 4]) & 0x0F) == 0)
            facts.lumaTable = data.mid(at + 5, 64);
        // Start-of-frame markers span 0xC0 to 0xCF, except 0xC4, 0xC8 and 0xCC, which share the
        // range but are not frames.
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            facts.frameMarker = marker;
            break;
        }
        at += 2 + length;
    }
    return facts;
}

class Render : public ::testing::Test
{
protected:
    // Work belongs to prace group 50 and takes that group's size; WorkWithoutGroup has Skupina
    // NULL.
    static constexpr int Work = 950;
    static constexpr int WorkWithoutGroup = 951;

    // Members are built in declaration order: the database is started with ui before archiv and
    // dir exist, and out is a path inside dir.
    TestHome home;
    RecordingUi ui;
    std::unique_ptr<TDM> dm = home.startDm(ui);
    TArchiv archiv{*dm};
    QTemporaryDir dir;
    const QString out = dir.filePath(OutputFileName);

    void SetUp() override
    {
        Sql::run(dm->masterDb(),
                 QStringLiteral("insert into prace (Prace, Povolena, Skupina) values (:p, 1, 50)"),
                 {{"p", Work}});
        Sql::run(dm->masterDb(),
                 QStringLiteral("insert into prace (Prace, Povolena, Skupina) values (:p, 1, NULL)"),
                 {{"p", WorkWithoutGroup}});
        // Every test starts with a 10 × 15 product unless it calls setProduct again.
        setProduct(10, 15);
    }

    void setProduct(const QVariant &sirka, const QVariant &vyska)
    {
        // Insert or replace lets a test overwrite group 50's size; a null QVariant stores NULL,
        // giving a product without a size.
        Sql::run(dm->masterDb(),
                 QStringLiteral("insert or replace into prace_skupina (ID, Min_x, Min_y, Sirka, Vyska) "
                                "values (50, 0, 0, :s, :v)"),
                 {{"s", sirka}, {"v", vyska}});
    }

    int importPicture(const QImage &image, const char *suffix)
    {
        // The counter runs across all tests in the process, so each import uses a new file name.
        static int n = 0;
        const QString path = dir.filePath(QStringLiteral("picture%1.%2").arg(++n).arg(QLatin1String(suffix)));
        // Quality 95 keeps the source close to the drawn grey and black.
        EXPECT_TRUE(image.save(path, nullptr, 95));
        return archiv.ImportPicture(path);
    }

    // A missing file gives a null image, which the size checks then catch.
    QImage output() const { return QImage(out, "jpeg"); }
};

struct RenderCase {
    const char *name;
    int sirka;
    int vyska;
    QSize picture;
    int band;
    Qt::Orientation across;
    const char *suffix;
    int format;
    // The size the written JPEG must have; band and across describe the black edges drawn by
    // banded.
    QSize expected;
};

void PrintTo(const RenderCase &c, std::ostream *os)
{
    *os << c.name;
}

class RenderPicture : public Render, public ::testing::WithParamInterface<RenderCase>
{
};

TEST_P(RenderPicture, WritesABaselineQuality60JpegOfTheBoxSize)
{
    const RenderCase &c = GetParam();
    setProduct(c.sirka, c.vyska);
    const int id = importPicture(banded(c.picture, c.band, c.across), c.suffix);
    ASSERT_GT(id, 0);

    // RenderOutput returns the path it was given.
    EXPECT_EQ(RenderOutput(*dm, archiv, id, Work, c.format, out), out);

    const QImage image = output();
    ASSERT_EQ(image.size(), c.expected);
    QFile file(out);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const JpegFacts facts = inspectJpeg(file.readAll());
    // 0xC0 is a baseline frame, so the output must not be progressive.
    EXPECT_EQ(facts.frameMarker, 0xC0);
    // libjpeg's standard luminance table at quality 60 (scale 80 %): 16 11 12 … 99 become 13 9 10 … 79.
    ASSERT_EQ(facts.lumaTable.size(), 64);
    EXPECT_EQ(uchar(facts.lumaTable[0]), 13);
    EXPECT_EQ(uchar(facts.lumaTable[1]), 9);
    EXPECT_EQ(uchar(facts.lumaTable[2]), 10);
    EXPECT_EQ(uchar(facts.lumaTable[63]), 79);
    // The progress window must be hidden again after a successful render.
    EXPECT_FALSE(ui.progressVisible);
}

TEST_P(RenderPicture, KeepsOnlyThePartTheFormatAsksFor)
{
    const RenderCase &c = GetParam();
    // In cropColumnsCameraJpeg the 13 × 9 box is 433 × 300, and the 4800 × 3200 picture keeps 4618
    // columns. That leaves 182, so the 91-column bands drawn at each side are exactly what the
    // crop must remove.
    setProduct(c.sirka, c.vyska);
    const int id = importPicture(banded(c.picture, c.band, c.across), c.suffix);
    RenderOutput(*dm, archiv, id, Work, c.format, out);
    const QImage image = output();
    ASSERT_EQ(image.size(), c.expected);
    const int w = image.width();
    const int h = image.height();
    const QRgb centre = image.pixel(w / 2, h / 2);

    switch (c.format) {
    case OutputPanorama:
    case OutputCrop:
        // Every edge pixel is the middle grey: the black bands were cut off, nothing is white.
        EXPECT_TRUE(near(centre, Middle, 20));
        for (int x = 0; x < w; ++x) {
            ASSERT_TRUE(near(image.pixel(x, 0), Middle, 40)) << "top, x = " << x;
            ASSERT_TRUE(near(image.pixel(x, h - 1), Middle, 40)) << "bottom, x = " << x;
        }
        for (int y = 0; y < h; ++y) {
            ASSERT_TRUE(near(image.pixel(0, y), Middle, 40)) << "left, y = " << y;
            ASSERT_TRUE(near(image.pixel(w - 1, y), Middle, 40)) << "right, y = " << y;
        }
        break;
    case OutputWhiteBorders: {
        EXPECT_TRUE(near(centre, Middle, 20));
        // The white strips are at least 1/18 of the side in these cases: check well inside them.
        const bool sides = c.picture.width() * c.expected.height() < c.picture.height() * c.expected.width();
        const int strip = (sides ? w : h) / 18;
        for (int i = 0; i < (sides ? h : w); ++i)
            for (const int edge : {1, strip / 2, (sides ? w : h) - 1 - strip / 2, (sides ? w : h) - 2}) {
                const QRgb pixel = sides ? image.pixel(edge, i) : image.pixel(i, edge);
                ASSERT_TRUE(near(pixel, Qt::white, 10)) << "edge " << edge << ", along " << i;
            }
        break;
    }
    default:
        // Formats beyond the known three must render entirely white; every seventh pixel on both
        // axes is sampled.
        for (int y = 0; y < h; y += 7)
            for (int x = 0; x < w; x += 7)
                ASSERT_TRUE(near(image.pixel(x, y), Qt::white, 6)) << x << ", " << y;
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    OutputRender, RenderPicture,
    ::testing::Values(
        RenderCase{"panoramaJpeg", 10, 15, Landscape, 0, Qt::Horizontal, "jpg", OutputPanorama, {300, 225}},
        RenderCase{"cropRowsJpeg", 10, 15, Landscape, 67, Qt::Horizontal, "jpg", OutputCrop, {300, 200}},
        RenderCase{"cropRowsPng", 10, 15, Landscape, 67, Qt::Horizontal, "png", OutputCrop, {300, 200}},
        RenderCase{"cropRowsTurnedJpeg", 15, 10, Landscape, 67, Qt::Horizontal, "jpg", OutputCrop, {450, 300}},
        RenderCase{"cropColumnsJpeg", 10, 15, {2000, 1000}, 250, Qt::Vertical, "jpg", OutputCrop, {300, 200}},
        RenderCase{"cropColumnsCameraJpeg", 13, 9, {4800, 3200}, 91, Qt::Vertical, "jpg", OutputCrop, {433, 300}},
        RenderCase{"bordersSidesJpeg", 10, 15, Landscape, 0, Qt::Horizontal, "jpg", OutputWhiteBorders, {300, 200}},
        RenderCase{"bordersSidesPng", 10, 15, Landscape, 0, Qt::Horizontal, "png", OutputWhiteBorders, {300, 200}},
        RenderCase{"bordersAboveBelowJpeg", 10, 15, {2000, 1000}, 0, Qt::Horizontal, "jpg", OutputWhiteBorders,
                   {300, 200}},
        RenderCase{"unknownFormatWhite", 10, 15, Landscape, 0, Qt::Horizontal, "jpg", 3, {300, 200}}),
    [](const ::testing::TestParamInfo<RenderCase> &info) { return std::string(info.param.name); });
// clang-format on

TEST_F(Render, ReportsEachStepAndHidesTheProgressWindow)
{
    const int id = importPicture(banded(Landscape, 0, Qt::Horizontal), "jpg");
    // Drops the lines the import produced, so only the render's steps are compared.
    ui.lines.clear();
    RenderOutput(*dm, archiv, id, Work, OutputCrop, out);
    // The first step names the archived file; the following steps carry an empty file name.
    const QList<QPair<QString, QString>> expected = {
        {archiv.GetArchiveFile(id), QStringLiteral("Načítám obrázek")},
        {QString(), QStringLiteral("Načítám obrázek")},
        {QString(), QStringLiteral("Transformuji obrázek")},
        {QString(), QStringLiteral("Ukládám obrázek")},
    };
    EXPECT_EQ(ui.lines, expected);
    // Exactly one progressShow for the one render.
    EXPECT_EQ(ui.shows, 1);
    EXPECT_FALSE(ui.progressVisible);
}

TEST_F(Render, UnknownWorkWritesNothing)
{
    const int id = importPicture(banded(Landscape, 0, Qt::Horizontal), "jpg");
    // A work number with no prace row still returns the path but writes nothing.
    EXPECT_EQ(RenderOutput(*dm, archiv, id, 99999, OutputCrop, out), out);
    EXPECT_FALSE(QFile::exists(out));

    RenderOutput(*dm, archiv, id, Work, OutputPanorama, out);
    const QImage earlier = output();
    RenderOutput(*dm, archiv, id, 99999, OutputCrop, out);
    // Nor does it overwrite or delete an output that is already there.
    EXPECT_EQ(output().size(), earlier.size()); // the earlier preview stays
    // The single show comes from the Work render; the unknown work never opened the progress
    // window.
    EXPECT_EQ(ui.shows, 1);
}

TEST_F(Render, ProductWithoutSizeIsWhite300x150WhateverThePicture)
{
    // Group 50 now has Sirka NULL, so both works, with that group and with no group, lack a size.
    setProduct(QVariant(), 15);
    for (const int work : {Work, WorkWithoutGroup}) {
        // 12345 was never imported; the zero shows count confirms that no picture loading started.
        EXPECT_EQ(RenderOutput(*dm, archiv, 12345, work, OutputCrop, out), out);
        const QImage image = output();
        ASSERT_EQ(image.size(), QSize(300, 150)) << work;
        EXPECT_TRUE(near(image.pixel(150, 75), Qt::white, 2));
    }
    EXPECT_EQ(ui.shows, 0);
}

class MissingPicture : public Render, public ::testing::WithParamInterface<const char *>
{
};

TEST_P(MissingPicture, ReplacesTheEarlierPreviewWithAPlaceholder)
{
    // A 300 × 225 panorama comes first, so the test sees the placeholder replace an earlier output
    // rather than find a fresh file.
    const int good = importPicture(banded(Landscape, 0, Qt::Horizontal), "jpg");
    RenderOutput(*dm, archiv, good, Work, OutputPanorama, out);
    ASSERT_EQ(output().size(), QSize(300, 225));

    const QString kind = QLatin1String(GetParam());
    int id = importPicture(banded(Landscape, 0, Qt::Horizontal), "jpg");
    if (kind == QLatin1String("fileDeleted")) {
        QFile::remove(archiv.GetArchiveFile(id));
    } else if (kind == QLatin1String("notAPicture")) {
        QFile file(archiv.GetArchiveFile(id));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("Toto není obrázek.");
    } else {
        id = 4242; // no archive row at all
    }

    EXPECT_EQ(RenderOutput(*dm, archiv, id, Work, OutputCrop, out), out);
    const QImage image = output();
    // The placeholder keeps the box of a 10 × 15 crop, 300 × 200.
    ASSERT_EQ(image.size(), QSize(300, 200));
    // A corner pixel must be the placeholder's light grey, within 8 levels.
    EXPECT_TRUE(near(image.pixel(2, 2), QColor(0xE4, 0xE4, 0xE4), 8));
    EXPECT_FALSE(ui.progressVisible);
}

INSTANTIATE_TEST_SUITE_P(OutputRender, MissingPicture,
                         ::testing::Values("fileDeleted", "notAPicture", "noArchiveRow"));

TEST_F(Render, WriteFailureReachesTheCallerWithTheWindowHidden)
{
    const int id = importPicture(banded(Landscape, 0, Qt::Horizontal), "jpg");
    // chybi is a subdirectory that does not exist, so the output file cannot be created.
    const QString nowhere = dir.filePath(QStringLiteral("chybi/OUT.JPG"));
    EXPECT_THROW(RenderOutput(*dm, archiv, id, Work, OutputCrop, nowhere), PixlaneError);
    // The picture was loaded and the window shown before the write failed; the window must still
    // end hidden.
    EXPECT_EQ(ui.shows, 1);
    EXPECT_FALSE(ui.progressVisible);
}

} // namespace
