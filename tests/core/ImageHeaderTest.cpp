/*
 * Checks that readPictureHeader and detectFormat take a picture's format and pixel size from its
 * leading bytes. A file is accepted when its content matches a format and its suffix is one of
 * that format's extensions, compared regardless of case. Wrong or missing suffixes, truncation,
 * FIFOs, directories and missing paths all give nullopt. PictureKinds runs every fixture kind
 * under its own and foreign suffixes. Headers writes hand-built headers for corners that encoders
 * do not produce, each paired with its expected size or with refusal. The QIODevice overload takes
 * the suffix separately, so bytes in memory pass the same checks.
 */
#include "FifoGuard.h"
#include "ImageHeader.h"
#include "PictureFixtures.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>

#include <sys/stat.h>

using namespace fixtures;

namespace
{

// The archive's extension lists, mixed case: the comparison ignores case.
const std::map<PictureFormat, QStringList> ownSuffixes = {
    {PictureFormat::Jpeg, {"jpg", "JPEG", "Jpe"}},
    {PictureFormat::Gif, {"gif", "GIF"}},
    {PictureFormat::Pcx, {"pcx", "PCX"}},
    {PictureFormat::Bmp, {"bmp", "DIB", "rle"}},
    {PictureFormat::Tiff, {"tif", "TIFF"}},
    {PictureFormat::Png, {"png", "PNG"}},
    {PictureFormat::Ico, {"ico", "ICO"}},
    {PictureFormat::Cur, {"cur", "CUR"}},
    {PictureFormat::Tga, {"tga", "TARGA", "vda", "icb", "vst", "Pix"}},
    {PictureFormat::Pnm, {"pxm", "PPM", "pgm", "pbm"}},
};

// Parameterised over each fixture picture kind; every test gets its own temporary directory and
// that kind's encoded bytes.
class PictureKinds : public ::testing::TestWithParam<PictureKind>
{
protected:
    // Stops the test before its body runs when the directory or the encoding fails, so test bodies
    // can rely on data holding a complete picture.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        data = encodeKind(GetParam());
        ASSERT_FALSE(data.isEmpty()) << "fixture could not be written";
    }

    // Writes the bytes under name in the temporary directory and returns the full path. A failed
    // write is recorded as a non-fatal failure and the path is still returned, so the header read
    // that follows fails as well.
    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(writeFile(path, bytes));
        return path;
    }

    QTemporaryDir dir;
    QByteArray data;
};

// The format must be recognised from 32 bytes alone. Every extension listed for that format, in
// whatever case, must then give the same format and the kind's size.
TEST_P(PictureKinds, AcceptedUnderEachOwnExtensionWithHeaderSize)
{
    const PictureKind &kind = GetParam();
    EXPECT_EQ(detectFormat(data.left(32)), kind.format);
    // at() throws when a format has no entry in ownSuffixes, so each format added to the fixtures
    // needs its list here.
    for (const QString &suffix : ownSuffixes.at(kind.format)) {
        const std::optional<PictureHeader> header = readPictureHeader(write("picture." + suffix, data));
        ASSERT_TRUE(header) << qPrintable(suffix);
        EXPECT_EQ(header->format, kind.format) << qPrintable(suffix);
        EXPECT_EQ(QSize(header->width, header->height), kind.size) << qPrintable(suffix);
    }
}

// Valid bytes are not enough on their own: a suffix of another format, no suffix, a bare dot, or
// the right suffix on only the first 10 bytes is each refused.
TEST_P(PictureKinds, RefusedUnderAnotherNameOrWhenTruncated)
{
    // png serves as the foreign suffix for every kind except PNG itself, which gets jpg.
    const QString wrong = GetParam().format == PictureFormat::Png ? "jpg" : "png";
    EXPECT_FALSE(readPictureHeader(write("picture." + wrong, data))) << "extension of another format";
    EXPECT_FALSE(readPictureHeader(write("picture", data))) << "no extension";
    EXPECT_FALSE(readPictureHeader(write("picture.", data))) << "a bare dot";
    EXPECT_FALSE(readPictureHeader(write(QString("cut.") + GetParam().suffix, data.left(10)))) << "10 bytes";
}

// Each instance is named after its kind, so kind names must be unique and valid as test names.
INSTANTIATE_TEST_SUITE_P(Formats, PictureKinds, ::testing::ValuesIn(pictureKinds()),
                         [](const auto &info) { return std::string(info.param.name); });

// A FIFO and a directory both carry a picture suffix but must be refused, while a symbolic link to
// a real PNG is followed and read.
TEST(PictureHeader, OnlyRegularFilesAreReadAndOpeningNeverBlocks)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString picture = dir.filePath("obrazek.png");
    ASSERT_TRUE(writeFile(picture, encodeQt(twoBands({5, 3}, Red, Blue), "png")));
    const QString fifo = dir.filePath("roura.png");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    FifoGuard guard(QFile::encodeName(fifo));
    ASSERT_TRUE(QDir().mkpath(dir.filePath("slozka.png")));
    ASSERT_TRUE(QFile::link(picture, dir.filePath("odkaz.png")));

    // Opening a FIFO for reading can wait until a writer appears; the two-second bound turns such
    // a hang into a failure.
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(readPictureHeader(fifo));
    EXPECT_LT(clock.elapsed(), 2000) << "the FIFO was waited on";
    EXPECT_FALSE(readPictureHeader(dir.filePath("slozka.png")));
    const std::optional<PictureHeader> linked = readPictureHeader(dir.filePath("odkaz.png"));
    ASSERT_TRUE(linked);
    EXPECT_EQ(QSize(linked->width, linked->height), QSize(5, 3));
}

// Text, an empty file, a directory and a missing path, all named .jpg, must each give nullopt.
TEST(PictureHeader, NotAPictureAtAll)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString text = dir.filePath("dopis.jpg");
    const QString empty = dir.filePath("empty.jpg");
    ASSERT_TRUE(writeFile(text, "Milá babičko,\nposílám fotky z dovolené.\n"));
    ASSERT_TRUE(writeFile(empty, {}));
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.jpg"));

    EXPECT_EQ(detectFormat(QByteArray("Milá babičko")), PictureFormat::Unknown);
    EXPECT_FALSE(readPictureHeader(text));
    EXPECT_FALSE(readPictureHeader(empty));
    EXPECT_FALSE(readPictureHeader(dir.filePath("folder.jpg")));
    EXPECT_FALSE(readPictureHeader(dir.filePath("missing.jpg")));
}

// The uppercase PNG suffix is accepted for PNG bytes, while gif and an empty suffix are refused
// for the same bytes.
TEST(PictureHeader, ReadsFromMemoryAsFromFile)
{
    const QByteArray png = encodeQt(twoBands({5, 3}, Red, Blue), "png");
    QBuffer buffer;
    buffer.setData(png);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    const std::optional<PictureHeader> header = readPictureHeader(buffer, "PNG");
    ASSERT_TRUE(header);
    EXPECT_EQ(QSize(header->width, header->height), QSize(5, 3));
    EXPECT_FALSE(readPictureHeader(buffer, "gif"));
    EXPECT_FALSE(readPictureHeader(buffer, QString()));
}

// --- hand-made headers for the corners that writers do not produce ---

QByteArray jpegSegment(uchar marker, const QByteArray &payload)
{
    // Marker byte 0xFF, the marker code, then a big-endian length that counts its own two bytes
    // but not the marker: a 6-byte payload gives length 8.
    return QByteArray(1, char(0xFF)) + char(marker) + be16(int(payload.size()) + 2) + payload;
}
QByteArray jpegSof(uchar marker, int width, int height)
{
    // Start-of-frame payload: 8-bit precision, height before width as the frame header orders
    // them, and a single component.
    return jpegSegment(marker,
                       QByteArray(1, 8) + be16(height) + be16(width) + QByteArray("\x01\x01\x11\x00", 4));
}
const QByteArray soi("\xFF\xD8", 2);
// A scan header followed by 16 filler bytes in place of entropy-coded data; where it stands before
// the frame header, the walk must refuse the file.
const QByteArray sos = jpegSegment(0xDA, QByteArray("\x01\x01\x00\x00\x3F\x00", 6)) + QByteArray(16, 'x');

// A whole JPEG from the fixture encoder, 37 × 23, for cases where only the segments in front of it
// are hand-made.
QByteArray realJpeg()
{
    return encodeQt(twoBands({37, 23}, Red, Blue), "jpeg");
}

QByteArray png(quint32 width, quint32 height)
{
    // Signature, then an IHDR chunk of length 13 holding width, height, bit depth 8 and colour
    // type 2; the CRC field is left zero.
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + be32(13) + "IHDR" + be32(width) + be32(height) +
           QByteArray("\x08\x02\x00\x00\x00", 5) + be32(0);
}

QByteArray bmp(qint32 width, qint32 height)
{
    // A 14-byte file header pointing at pixel data at 54, then a 40-byte info header (width,
    // height, one plane, 24 bits); 64 zero bytes follow.
    return "BM" + le32(0) + le32(0) + le32(54) + le32(40) + le32(quint32(width)) + le32(quint32(height)) +
           le16(1) + le16(24) + QByteArray(24, '\0') + QByteArray(64, '\0');
}

// Little-endian TIFF with one IFD at offset 8 holding the given entries (tag, type, value).
QByteArray tiff(const std::vector<std::array<quint32, 3>> &entries, int claimedCount = -1)
{
    // A non-negative claimedCount replaces the real entry count, so a directory can claim more
    // entries than follow.
    QByteArray data = "II" + le16(42) + le32(8) + le16(claimedCount < 0 ? int(entries.size()) : claimedCount);
    for (const auto &[tag, type, value] : entries)
        data += le16(int(tag)) + le16(int(type)) + le32(1) + le32(value);
    // A zero next-directory offset ends the chain; 32 zero bytes pad the file.
    return data + le32(0) + QByteArray(32, '\0');
}

// The window is inclusive, so width is xMax − xMin + 1: pcx(10, 20, 46, 42) gives 46 − 10 + 1 = 37
// by 42 − 20 + 1 = 23.
QByteArray pcx(int xMin, int yMin, int xMax, int yMax)
{
    QByteArray header(128, '\0');
    header[0] = 0x0A, header[1] = 5, header[2] = 1, header[3] = 8;
    putLe16(header, 4, quint16(xMin)), putLe16(header, 6, quint16(yMin));
    putLe16(header, 8, quint16(xMax)), putLe16(header, 10, quint16(yMax));
    header[65] = 3;
    putLe16(header, 66, 38);
    return header + QByteArray(64, '\0');
}

// One hand-made header: the suffix it is written under, a builder for its bytes, and the size
// expected.
struct HeaderCase {
    const char *name;
    const char *suffix;
    std::function<QByteArray()> bytes;
    std::optional<QSize> size; // nullopt: refused
};

// gtest then prints only the case name rather than the struct's raw bytes.
void PrintTo(const HeaderCase &c, std::ostream *os)
{
    *os << c.name;
}

// Bytes are built on demand per case. For PNM, P4 packs 37 pixels into 5 bytes per row. A maximum
// of 65535 needs two bytes per sample, so 37 × 23 bytes cut that raster short.
const std::vector<HeaderCase> headerCases = {
    // JPEG: the marker walk has to skip whatever stands before the frame header.
    {"jpegBigApp1BeforeSof", "jpg",
     [] {
         // 4 + 65529 payload bytes make the length 65535, the largest a segment can claim. Two
         // such segments precede the real JPEG, whose own SOI mid(2) drops.
         const QByteArray app1 = jpegSegment(0xE1, "Exif" + QByteArray(65529, 'e'));
         return soi + app1 + app1 + realJpeg().mid(2);
     },
     QSize(37, 23)},
    {"jpegFillBytesBeforeSof", "jpg",
     [] { return soi + QByteArray(5, char(0xFF)) + jpegSof(0xC0, 7, 9).mid(1) + sos; }, QSize(7, 9)},
    {"jpegHuffmanTableIsNoFrame", "jpg",
     [] { return soi + jpegSegment(0xC4, QByteArray(40, '\x05')) + jpegSof(0xC1, 7, 9) + sos; }, QSize(7, 9)},
    {"jpegArithmeticTableIsNoFrame", "jpg",
     [] { return soi + jpegSegment(0xCC, QByteArray(8, '\x05')) + jpegSof(0xC9, 7, 9) + sos; }, QSize(7, 9)},
    {"jpegRestartMarkerHasNoLength", "jpg",
     [] { return soi + QByteArray("\xFF\xD0", 2) + jpegSof(0xC2, 7, 9) + sos; }, QSize(7, 9)},
    {"jpegLargestPossibleFrame", "jpg", [] { return soi + jpegSof(0xC0, 65535, 65535) + sos; },
     QSize(65535, 65535)},
    {"jpegHeightDefinedLater", "jpg", [] { return soi + jpegSof(0xC0, 100, 0) + sos; }, std::nullopt},
    {"jpegScanBeforeFrame", "jpg", [] { return soi + sos + jpegSof(0xC0, 7, 9); }, std::nullopt},
    {"jpegSegmentRunsPastEnd", "jpg", [] { return soi + QByteArray("\xFF\xE1\xFF\xF0xxxx", 8); },
     std::nullopt},
    {"jpegFrameCutShort", "jpg", [] { return soi + jpegSof(0xC0, 7, 9).left(7); }, std::nullopt},
    {"jpegGarbageAfterStart", "jpg",
     [] { return soi + QByteArray("\xFF\x00\x12\x34", 4) + jpegSof(0xC0, 7, 9); }, std::nullopt},
    // Sizes beyond 65535 come only from formats with 32-bit fields, and are what
    // the header says: whether they can be decoded is the decoder's question.
    {"png65535", "png", [] { return png(65535, 1); }, QSize(65535, 1)},
    {"png65536Wide", "png", [] { return png(65536, 1); }, QSize(65536, 1)},
    {"png100000Square", "png", [] { return png(100000, 100000); }, QSize(100000, 100000)},
    {"pngLargestWidth", "png", [] { return png(0x7FFFFFFF, 1); }, QSize(0x7FFFFFFF, 1)},
    {"pngWidthPastItsLimit", "png", [] { return png(0x80000000u, 1); }, std::nullopt},
    {"pngWithoutIhdrFirst", "png", [] { return png(5, 5).replace("IHDR", "tEXt"); }, std::nullopt},
    {"bmp100000Square", "bmp", [] { return bmp(100000, 100000); }, QSize(100000, 100000)},
    {"bmpNegativeWidth", "bmp", [] { return bmp(-5, 5); }, std::nullopt},
    {"bmpMostNegativeHeight", "bmp", [] { return bmp(5, INT32_MIN); }, std::nullopt},
    {"tiffShortSizes", "tif",
     [] {
         // Tags 256 and 257 are the TIFF width and length, here as type 3 (SHORT).
         return tiff({{256, 3, 7}, {257, 3, 9}});
     },
     QSize(7, 9)},
    {"tiffLongSizesAmongOtherTags", "tif",
     [] {
         // The size tags sit among tags 254 and 258, so they must be picked out by tag; these are
         // type 4 (LONG).
         return tiff({{254, 4, 0}, {256, 4, 7}, {257, 4, 9}, {258, 3, 8}});
     },
     QSize(7, 9)},
    {"tiff100000Square", "tif",
     [] {
         return tiff({{256, 4, 100000}, {257, 4, 100000}});
     },
     QSize(100000, 100000)},
    {"tiffWiderThanAnyPicture", "tif",
     [] {
         // 3000000000 fits a TIFF LONG but exceeds the largest signed 32-bit value, 2147483647.
         return tiff({{256, 4, 3000000000u}, {257, 4, 1}});
     },
     std::nullopt},
    {"tiffWithoutLength", "tif",
     [] {
         // Tag 257 is absent, so the height is unknown.
         return tiff({{256, 3, 7}, {258, 3, 8}});
     },
     std::nullopt},
    {"tiffSizeAsText", "tif",
     [] {
         // Width given as type 2 (ASCII) instead of a number.
         return tiff({{256, 2, 7}, {257, 3, 9}});
     },
     std::nullopt},
    {"tiffEntryCountBeyondFile", "tif",
     [] {
         // 60000 entries of 12 bytes claim a directory of 720000 bytes, and one entry follows.
         return tiff({{254, 4, 0}}, 60000);
     },
     std::nullopt},
    {"tiffDirectoryBeyondFile", "tif", [] { return "II" + le16(42) + le32(1000000) + QByteArray(32, '\0'); },
     std::nullopt},
    {"gifZeroWidth", "gif", [] { return "GIF89a" + le16(0) + le16(5) + QByteArray(16, '\0'); }, std::nullopt},
    {"pcxWindowOffsetFromZero", "pcx", [] { return pcx(10, 20, 46, 42); }, QSize(37, 23)},
    {"pcxWindowInverted", "pcx", [] { return pcx(46, 20, 10, 42); }, std::nullopt},
    {"icoDirectoryBeyondFile", "ico",
     [] {
         // The directory claims 50 entries of 16 bytes, 800 bytes, while one entry is present.
         return le16(0) + le16(1) + le16(50) + QByteArray("\x10\x10\x00\x00", 4) + le16(1) + le16(32) +
                le32(100) + le32(806) + QByteArray(16, '\0');
     },
     std::nullopt},
    {"tgaColourMapBeyondFile", "tga",
     [] {
         // A colour map of 256 entries of 24 bits needs 768 bytes after the 18-byte header, and
         // only 20 follow.
         return QByteArray("\x00\x01\x01", 3) + le16(0) + le16(256) + QByteArray(1, 24) + le32(0) + le16(7) +
                le16(9) + QByteArray("\x08\x00", 2) + QByteArray(20, '\0');
     },
     std::nullopt},
    {"pnmCommentsBetweenFields", "ppm",
     [] { return QByteArray("P6 #a\n37#b\n 23\n#c 1 2\n255\n") + QByteArray(37 * 23 * 3, 'x'); },
     QSize(37, 23)},
    {"pnmBitmapHasNoMaxValue", "pbm", [] { return QByteArray("P4\n37 23\n") + QByteArray(5 * 23, 'x'); },
     QSize(37, 23)},
    {"pnmRasterCutShort", "pgm", [] { return QByteArray("P5\n37 23\n65535\n") + QByteArray(37 * 23, 'x'); },
     std::nullopt},
    {"pnmWithoutMaxValue", "pgm", [] { return QByteArray("P5\n37 23\n"); }, std::nullopt},
    {"pnmMaxValueZero", "pgm", [] { return QByteArray("P5\n37 23\n0\nxxxx"); }, std::nullopt},
    {"pnm65536WideCutShort", "ppm", [] { return QByteArray("P6\n65536 1\n255\nxxxx"); }, std::nullopt},
    {"pnm65536Wide", "ppm", [] { return QByteArray("P6\n65536 1\n255\n") + QByteArray(65536 * 3, 'x'); },
     QSize(65536, 1)},
    {"pnmHugeSidesCutShort", "pgm", [] { return QByteArray("P5\n2147483647 2147483647\n255\nxxxx"); },
     std::nullopt},
    {"pnmOverlongNumber", "ppm", [] { return QByteArray("P6\n99999999999999999999999 1\n255\nxxxx"); },
     std::nullopt},
    {"pnmLetterForWidth", "ppm", [] { return QByteArray("P6\nx 1\n255\nxxxx"); }, std::nullopt},
};

class Headers : public ::testing::TestWithParam<HeaderCase>
{
};

TEST_P(Headers, ReadOrRefused)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The case is read back from a file, so the suffix rule applies as it does for real files.
    const QString path = dir.filePath(QString("case.") + GetParam().suffix);
    ASSERT_TRUE(writeFile(path, GetParam().bytes()));
    const std::optional<PictureHeader> header = readPictureHeader(path);
    if (!GetParam().size) {
        // The streamed message is evaluated only when the expectation fails, that is when header
        // holds a value, so the dereference happens only then.
        EXPECT_FALSE(header) << header->width << "x" << header->height;
        return;
    }
    ASSERT_TRUE(header);
    EXPECT_EQ(QSize(header->width, header->height), *GetParam().size);
}

// Instances are named after the case names, which must be unique.
INSTANTIATE_TEST_SUITE_P(Corners, Headers, ::testing::ValuesIn(headerCases),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
