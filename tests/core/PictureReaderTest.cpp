/*
 * Writes each fixture kind into a temporary directory and reads it back with readPicture. It
 * checks the size, the RGB32 or ARGB32 format and both band colours, and that an asked size is met
 * exactly. Further tests cover JPEG decoding at reduced scale, choosing the decoder by content
 * rather than by suffix, palette pictures scaled small, and a table of missing or broken files.
 * Each of those must give a null image with a non-empty error text.
 */
#include "PictureReader.h"
#include "PictureFixtures.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

using namespace fixtures;

namespace
{

// JPEG is lossy and its colours bleed at the band edge; the others keep them.
int toleranceOf(const PictureKind &kind)
{
    // JPEG gets a tolerance of 40 per channel and every other format 8.
    return kind.format == PictureFormat::Jpeg ? 40 : 8;
}

::testing::AssertionResult near(QRgb actual, QColor expected, int tolerance)
{
    // Alpha is not compared, only red, green and blue.
    if (std::abs(qRed(actual) - expected.red()) <= tolerance &&
        std::abs(qGreen(actual) - expected.green()) <= tolerance &&
        std::abs(qBlue(actual) - expected.blue()) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "got " << qPrintable(QColor(actual).name()) << ", expected " << qPrintable(expected.name());
}

class Decoding : public ::testing::TestWithParam<PictureKind>
{
protected:
    // Each test gets its own QTemporaryDir, which is removed together with the fixture.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QString writeKind(const PictureKind &kind)
    {
        const QString path = dir.filePath(QString("picture.") + kind.suffix);
        // EXPECT rather than ASSERT, because a helper that returns a value cannot use ASSERT. The
        // path is returned even when writing fails.
        EXPECT_TRUE(writeFile(path, encodeKind(kind)));
        return path;
    }

    QTemporaryDir dir;
};

TEST_P(Decoding, WholePictureRightSideUpInItsColours)
{
    const PictureKind &kind = GetParam();
    QString error;
    // An empty size asks for the picture at full size.
    const QImage image = readPicture(writeKind(kind), {}, &error);
    ASSERT_FALSE(image.isNull()) << qPrintable(error);
    EXPECT_EQ(image.size(), kind.size);
    EXPECT_TRUE(image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32)
        << image.format();
    // The samples sit one pixel in from the border and away from the band edge, where JPEG colours
    // bleed.
    EXPECT_TRUE(near(image.pixel(1, 1), kind.top, toleranceOf(kind))) << "top";
    EXPECT_TRUE(near(image.pixel(1, image.height() - 2), kind.bottom, toleranceOf(kind))) << "bottom";
}

TEST_P(Decoding, ScaledToExactlyTheAskedSize)
{
    // 19 x 7 has a different aspect from 37 x 23, so an exact match means the reader stretches to
    // the asked size rather than fitting inside it.
    const QSize asked(19, 7);
    QString error;
    const QImage image = readPicture(writeKind(GetParam()), asked, &error);
    ASSERT_FALSE(image.isNull()) << qPrintable(error);
    EXPECT_EQ(image.size(), asked);
}

INSTANTIATE_TEST_SUITE_P(Formats, Decoding, ::testing::ValuesIn(pictureKinds()),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(PictureReader, JpegAtReducedScaleHasTheAskedSize)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("big.jpg");
    ASSERT_TRUE(writeFile(path, encodeQt(twoBands({1600, 1200}, Red, Blue), "jpeg")));
    // 1/8 and 1/4 of the DCT scale exactly, and sizes in between that need a final resample.
    for (const QSize asked : {QSize(200, 150), QSize(400, 300), QSize(300, 225), QSize(301, 199)}) {
        const QImage image = readPicture(path, asked);
        EXPECT_EQ(image.size(), asked);
        // The colour is checked only for a decoded picture, since the size check has already
        // failed otherwise.
        if (!image.isNull()) {
            EXPECT_TRUE(near(image.pixel(asked.width() / 2, asked.height() - 3), Blue, 40));
        }
    }
}

TEST(PictureReader, DecoderFollowsTheContentNotTheName)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Qt takes an uncompressed TGA without footer for a cursor when left to guess.
    const QString tga = dir.filePath("picture.cur");
    const QString png = dir.filePath("picture.jpg");
    ASSERT_TRUE(writeFile(tga, encodeMagick(twoBands({37, 23}, Red, Blue), "TGA")));
    ASSERT_TRUE(writeFile(png, encodeQt(twoBands({37, 23}, Red, Blue), "png")));
    EXPECT_EQ(readPicture(tga).size(), QSize(37, 23));
    EXPECT_EQ(readPicture(png).size(), QSize(37, 23));
}

// Palette pictures keep their colours when decoded small, as for thumbnails and the
// item preview; Qt's own scaling of a 1-bit picture turned a green field black and white.
TEST(PictureReader, PalettePicturesScaledKeepTheirColours)
{
    const QColor Green(0, 128, 0);
    const QColor Yellow(240, 220, 20);
    // Index 0 is green for rows 0 to 149 and index 1 is yellow for rows 150 to 299.
    auto palette = [&](QImage::Format format) {
        QImage image(700, 300, format);
        image.setColorTable({Green.rgb(), Yellow.rgb()});
        image.fill(0);
        for (int y = 150; y < 300; ++y)
            for (int x = 0; x < 700; ++x)
                image.setPixel(x, y, 1);
        return image;
    };
    struct Case {
        const char *name;
        QImage::Format format;
        const char *encoding;
    };
    const Case cases[] = {
        {"1-bit PNG", QImage::Format_Mono, "png"},
        {"8-bit palette PNG", QImage::Format_Indexed8, "png"},
        {"1-bit BMP", QImage::Format_Mono, "bmp"},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const Case &c : cases) {
        const QString path = dir.filePath(QStringLiteral("palette.") + QLatin1String(c.encoding));
        ASSERT_TRUE(writeFile(path, encodeQt(palette(c.format), c.encoding)));
        // The sizes run from the full 700 x 300 down to 19 x 9, each a different reduction.
        for (const QSize asked : {QSize(700, 300), QSize(350, 150), QSize(140, 60), QSize(70, 30), QSize(19, 9)}) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(asked.width()) + "x" +
                         std::to_string(asked.height()));
            QString error;
            const QImage image = readPicture(path, asked, &error);
            ASSERT_EQ(image.size(), asked) << qPrintable(error);
            EXPECT_EQ(image.format(), QImage::Format_RGB32);
            // Row 1 and the second-to-last row are sampled, well inside each band.
            EXPECT_TRUE(near(image.pixel(asked.width() / 2, 1), Green, 8)) << "top";
            EXPECT_TRUE(near(image.pixel(asked.width() / 2, asked.height() - 2), Yellow, 8)) << "bottom";
        }
    }
}

struct Failure {
    const char *name;
    const char *file;
    std::function<QByteArray()> bytes; // empty function: the file is not there
};

void PrintTo(const Failure &f, std::ostream *os)
{
    *os << f.name;
}

// Each entry names its file. Its bytes function either makes the content or, when empty, leaves
// the file missing.
const std::vector<Failure> failures = {
    {"missingFile", "missing.jpg", {}},
    {"emptyFile", "empty.jpg", [] { return QByteArray(); }},
    {"textFile", "dopis.jpg", [] { return QByteArray("Milá babičko,\nposílám fotky.\n"); }},
    // A real JPEG whose frame header claims 60000 x 60000, which the header check lets
    // through: the decoder must refuse it rather than try to allocate 14 GB.
    {"jpegClaimingHugeFrame", "huge.jpg",
     [] {
         QByteArray data = encodeQt(twoBands({37, 23}, Red, Blue), "jpeg");
         // 0xFF 0xC0 is the baseline frame marker. Skipping the marker, the 2-byte length and the
         // precision byte reaches the height and then the width, and both are set to 60000.
         const qsizetype sof = data.indexOf("\xFF\xC0");
         if (sof > 0)
             data.replace(sof + 5, 4, be16(60000) + be16(60000));
         return data;
     }},
    {"pngClaiming100000Square", "huge.png",
     [] {
         // The PNG signature and an IHDR of length 13 claiming 100000 x 100000, bit depth 8,
         // colour type 2, with a zero CRC and no further chunks.
         return QByteArray("\x89PNG\r\n\x1a\n", 8) + be32(13) + "IHDR" + be32(100000) + be32(100000) +
                QByteArray("\x08\x02\x00\x00\x00", 5) + be32(0);
     }},
    {"tgaWithoutPixels", "cut.tga",
     [] {
         // The 18-byte TGA header plus 100 bytes, far fewer than the 37 x 23 pixels need.
         return encodeMagick(twoBands({37, 23}, Red, Blue), "TGA").left(18 + 100);
     }},
    {"pcxWithoutPixels", "cut.pcx",
     [] {
         // Only the 128-byte PCX header, with no pixel data.
         return encodeMagick(twoBands({37, 23}, Red, Blue), "PCX").left(128);
     }},
};

class Failures : public ::testing::TestWithParam<Failure>
{
};

TEST_P(Failures, NullImageWithReason)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(GetParam().file);
    // An empty bytes function means the file is never written.
    if (GetParam().bytes) {
        ASSERT_TRUE(writeFile(path, GetParam().bytes()));
    }
    QString error;
    const QImage image = readPicture(path, {}, &error);
    EXPECT_TRUE(image.isNull()) << image.width() << "x" << image.height();
    // Every refusal must come with a reason.
    EXPECT_FALSE(error.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Refused, Failures, ::testing::ValuesIn(failures),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
