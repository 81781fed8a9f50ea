// Pictures that the archive turns upright or converts on import: phone JPEGs with an
// EXIF orientation, TIFFs with an orientation tag, HEIF pictures.
#include "ImportConversion.h"
#include "DM.h"
#include "FileNames.h"
#include "ImageHeader.h"
#include "Pictures.h"
#include "ScriptedInteraction.h"
#include "Sql.h"
#include "TArchiv.h"
#include "TestHome.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QTransform>
#include <QtEndian>

#include <fcntl.h>
#include <unistd.h>

#include <libheif/heif.h>
#include <turbojpeg.h>

#include <gtest/gtest.h>

namespace
{

// Four colours far enough apart that JPEG colour error still leaves each quarter recognisable at
// the tolerances used below.
const QColor TopLeft(220, 30, 30), TopRight(30, 200, 40), BottomLeft(40, 50, 220), BottomRight(240, 230, 40);

// Four coloured quarters: every turn and mirror puts a different colour in a corner.
QImage quarters(int width, int height)
{
    // RGB888 gives 3-byte pixels, the layout that encodeJpeg and makeHeic copy.
    QImage image(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // With an odd size, the extra column or row goes to the right or bottom half.
            const bool right = x >= width / 2, bottom = y >= height / 2;
            image.setPixelColor(x, y,
                                bottom ? (right ? BottomRight : BottomLeft) : (right ? TopRight : TopLeft));
        }
    return image;
}

// How a viewer shows stored rows that carry an EXIF orientation.
QImage displayed(const QImage &stored, int orientation)
{
    // QTransform turns positive angles clockwise on screen because y grows downwards, so 6 is a
    // clockwise quarter turn and 8 a counter-clockwise one. Any value outside 2 to 8, including 1,
    // shows the rows as stored.
    switch (orientation) {
    case 2:
        return stored.mirrored(true, false);
    case 3:
        return stored.transformed(QTransform().rotate(180));
    case 4:
        return stored.mirrored(false, true);
    case 5:
        // Orientation 5 transposes: a clockwise turn, then a horizontal mirror.
        return stored.transformed(QTransform().rotate(90)).mirrored(true, false);
    case 6:
        return stored.transformed(QTransform().rotate(90));
    case 7:
        return stored.transformed(QTransform().rotate(270)).mirrored(true, false);
    case 8:
        return stored.transformed(QTransform().rotate(270));
    default:
        return stored;
    }
}

// A baseline JPEG with 4:2:0 chroma (16 × 16 blocks), written by libjpeg-turbo.
QByteArray encodeJpeg(const QImage &image)
{
    // The image's own bytesPerLine is passed as the pitch, so padded rows are read correctly.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    tjhandle tj = tjInitCompress();
    // out starts null, so tjCompress2 allocates the output buffer; tjFree releases it after the
    // copy into the QByteArray.
    unsigned char *out = nullptr;
    unsigned long size = 0;
    EXPECT_EQ(tjCompress2(tj, rgb.constBits(), rgb.width(), int(rgb.bytesPerLine()), rgb.height(), TJPF_RGB,
                          &out, &size, TJSAMP_420, 95, 0),
              0);
    QByteArray jpeg(reinterpret_cast<const char *>(out), qsizetype(size));
    tjFree(out);
    tjDestroy(tj);
    return jpeg;
}

// An EXIF block (TIFF structure) as cameras write it: orientation, the pixel
// dimensions and the capture date in the Exif directory, and a JPEG thumbnail.
QByteArray exifBlock(bool bigEndian, int orientation, int pixelWidth, int pixelHeight,
                     const QByteArray &thumbnail)
{
    QByteArray t;
    // Every number is written in the byte order named by the header, so MM and II blocks differ
    // only in order.
    auto u16 = [&](quint16 v) {
        uchar b[2];
        bigEndian ? qToBigEndian(v, b) : qToLittleEndian(v, b);
        t.append(reinterpret_cast<const char *>(b), 2);
    };
    auto u32 = [&](quint32 v) {
        uchar b[4];
        bigEndian ? qToBigEndian(v, b) : qToLittleEndian(v, b);
        t.append(reinterpret_cast<const char *>(b), 4);
    };
    // A SHORT with count 1 sits left-aligned in the 4-byte value field with two zero bytes after
    // it; every other value fills the field as a 32-bit number.
    auto entry = [&](quint16 tag, quint16 type, quint32 count, quint32 value) {
        u16(tag), u16(type), u32(count);
        if (type == 3 && count == 1)
            u16(quint16(value)), u16(0);
        else
            u32(value);
    };
    // All offsets below count from this byte-order mark, not from the Exif identifier that callers
    // put before the block.
    t.append(bigEndian ? "MM" : "II");
    u16(42), u32(8);
    // IFD0 at 8 (30 bytes), Exif IFD at 38 (42 bytes), date at 80 (20), IFD1 at 100 (30), thumbnail at 130.
    u16(2);
    entry(0x0112, 3, 1, quint32(orientation));
    entry(0x8769, 4, 1, 38);
    // Next-directory offset: 0 without a thumbnail, in which case IFD1 is still appended but
    // nothing points to it.
    u32(thumbnail.isEmpty() ? 0 : 100);
    u16(3);
    // 19 characters plus the terminating NUL give the count 20; the value is the date's offset,
    // 80.
    entry(0x9003, 2, 20, 80);
    // Width as a SHORT and height as a LONG, so both entry forms get exercised.
    entry(0xA002, 3, 1, quint32(pixelWidth));
    entry(0xA003, 4, 1, quint32(pixelHeight));
    u32(0);
    t.append("2024:05:01 10:20:30", 20);
    u16(2);
    // Thumbnail offset and byte length in IFD1.
    entry(0x0201, 4, 1, 130);
    entry(0x0202, 4, 1, quint32(thumbnail.size()));
    u32(0);
    t.append(thumbnail);
    return t;
}

QByteArray segment(uchar marker, const QByteArray &body)
{
    QByteArray s;
    s.append(char(0xFF)).append(char(marker));
    // Big-endian length that includes its own two bytes.
    s.append(char((body.size() + 2) >> 8)).append(char((body.size() + 2) & 0xFF));
    return s + body;
}

// The JPEG a phone writes: EXIF and XMP blocks after SOI, both naming the orientation.
QByteArray phoneJpeg(const QImage &stored, int orientation, bool bigEndian)
{
    const QByteArray thumbnail = encodeJpeg(stored.scaled(64, 48));
    const QByteArray exif = QByteArray("Exif\0\0", 6) +
                            exifBlock(bigEndian, orientation, stored.width(), stored.height(), thumbnail);
    // The identifier's 29 bytes include its terminating NUL; the packet names the same orientation
    // as the EXIF.
    const QByteArray xmp =
        QByteArray("http://ns.adobe.com/xap/1.0/", 29) +
        QStringLiteral(
            "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF><rdf:Description tiff:Orientation=\"%1\"/>"
            "</rdf:RDF></x:xmpmeta>")
            .arg(orientation)
            .toLatin1();
    const QByteArray plain = encodeJpeg(stored);
    // Both APP1 segments go straight after SOI, ahead of everything the encoder wrote.
    return plain.left(2) + segment(0xE1, exif) + segment(0xE1, xmp) + plain.mid(2);
}

// Colours match closely enough for a JPEG of flat areas.
::testing::AssertionResult near(QColor actual, QColor expected, int tolerance)
{
    // Largest single-channel difference: (100, 0, 0) against (120, 10, 0) differs by 20.
    const int d =
        std::max({std::abs(actual.red() - expected.red()), std::abs(actual.green() - expected.green()),
                  std::abs(actual.blue() - expected.blue())});
    if (d <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << actual.name().toStdString() << " instead of " << expected.name().toStdString();
}

// The colours a few pixels in from each corner, clockwise from the top left.
QList<QColor> corners(const QImage &image, int inset = 4)
{
    // The inset keeps samples away from edges, where chroma subsampling blurs colours.
    const int r = image.width() - 1 - inset, b = image.height() - 1 - inset;
    return {image.pixelColor(inset, inset), image.pixelColor(r, inset), image.pixelColor(r, b),
            image.pixelColor(inset, b)};
}

void expectSameCorners(const QImage &actual, const QImage &expected, const char *what, int tolerance = 40)
{
    // Corner i is compared with corner i, so a wrong turn or mirror puts a different quarter's
    // colour there and fails.
    const QList<QColor> a = corners(actual), e = corners(expected);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(near(a[i], e[i], tolerance)) << what << ", corner " << i;
}

// Members are built in declaration order: dm needs home and ui, and archiv needs *dm, so
// reordering them breaks construction.
class Import : public ::testing::Test
{
protected:
    TestHome home;
    ScriptedInteraction ui;
    std::unique_ptr<TDM> dm = home.startDm(ui);
    TArchiv archiv{*dm};
    QTemporaryDir pictures;

    QString write(const QString &name, const QByteArray &data)
    {
        const QString path = pictures.filePath(name);
        Pictures::writeText(path, data);
        return path;
    }
    // The column name is spliced into the query text, while the id is bound as a parameter.
    QVariant column(int id, const char *name)
    {
        return Sql::scalar(
            dm->userDb(), QStringLiteral("select %1 from archiv where ArchivID=:id").arg(QLatin1String(name)),
            {{"id", id}});
    }
    QByteArray archived(int id) { return Pictures::read(archiv.GetArchiveFile(id)); }
};

// --- JPEG orientations -------------------------------------------------------------------------

struct OrientationCase {
    int orientation;
    bool bigEndian;
    int width, height; // of the upright picture, after the trim of partial 16 × 16 blocks
};

void PrintTo(const OrientationCase &c, std::ostream *os)
{
    *os << "orientation " << c.orientation << (c.bigEndian ? " (MM)" : " (II)");
}

class JpegOrientation : public Import, public ::testing::WithParamInterface<OrientationCase>
{
};

// Stored as 100 × 60: neither side is a whole number of 16-pixel blocks, so every
// turn that moves the right or bottom edge must trim it.
TEST_P(JpegOrientation, ArrivesUprightLosslesslyWithItsExif)
{
    const OrientationCase c = GetParam();
    // 100 = 6 × 16 + 4 and 60 = 3 × 16 + 12, so both sides end in a partial block.
    const QImage stored = quarters(100, 60);
    const QString source =
        write(QStringLiteral("IMG_0001.JPG"), phoneJpeg(stored, c.orientation, c.bigEndian));

    // A positive id means the import succeeded; on failure, the scripted interaction's texts are
    // printed to explain why.
    const int id = archiv.ImportPicture(source);
    ASSERT_GT(id, 0) << ui.texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(column(id, "Nazev").toString(), QStringLiteral("IMG_0001.JPG"));
    EXPECT_EQ(column(id, "Sirka").toInt(), c.width);
    EXPECT_EQ(column(id, "Vyska").toInt(), c.height);
    const QByteArray file = archived(id);
    // The recorded size must match the archived file, which differs from the source once the
    // picture is turned.
    EXPECT_EQ(column(id, "Velikost").toLongLong(), file.size());

    const QImage upright = QImage::fromData(file, "JPEG");
    ASSERT_EQ(upright.size(), QSize(c.width, c.height));
    expectSameCorners(upright, displayed(stored, c.orientation), "picture");

    // The archived EXIF must now say upright and give the trimmed size, while the capture date
    // passes through unchanged.
    const std::optional<ExifSummary> exif = readJpegExif(file);
    ASSERT_TRUE(exif);
    EXPECT_EQ(exif->orientation, 1);
    EXPECT_EQ(exif->pixelWidth, c.width);
    EXPECT_EQ(exif->pixelHeight, c.height);
    EXPECT_EQ(exif->dateTimeOriginal, QByteArray("2024:05:01 10:20:30"));
    // The embedded thumbnail was turned along with the picture.
    const QImage thumbnail = QImage::fromData(exif->thumbnail, "JPEG");
    ASSERT_FALSE(thumbnail.isNull());
    // A portrait picture must carry a portrait thumbnail, and a landscape one a landscape
    // thumbnail.
    EXPECT_EQ(thumbnail.width() > thumbnail.height(), c.width > c.height);
    expectSameCorners(thumbnail, displayed(stored.scaled(64, 48), c.orientation), "thumbnail");
    // The XMP orientation is rewritten as well, not only the EXIF tag.
    EXPECT_TRUE(file.contains("tiff:Orientation=\"1\""));
    // The orientation is also read through a file descriptor on the archived file; that read must
    // agree.
    const int fd = openRegularFile(archiv.GetArchiveFile(id));
    EXPECT_EQ(jpegFileOrientation(fd), 1);
    ::close(fd);
    // The user's file stays as it was.
    EXPECT_EQ(Pictures::read(source), phoneJpeg(stored, c.orientation, c.bigEndian));
}

// For orientation 6, the 60 stored rows become the width and their 12-row partial block is
// dropped, giving 48 × 100. Orientation 5, a transpose, keeps partial blocks at the far edges and
// stays 60 × 100. The last two cases repeat 6 and 8 with big-endian EXIF.
INSTANTIATE_TEST_SUITE_P(
    Orientations, JpegOrientation,
    ::testing::Values(OrientationCase{2, false, 96, 60}, OrientationCase{3, false, 96, 48},
                      OrientationCase{4, false, 100, 48}, OrientationCase{5, false, 60, 100},
                      OrientationCase{6, false, 48, 100}, OrientationCase{7, false, 48, 96},
                      OrientationCase{8, false, 60, 96}, OrientationCase{6, true, 48, 100},
                      OrientationCase{8, true, 60, 96}));

// Orientation 1 and a JPEG without EXIF need no turn, so the archive must hold the same bytes and
// the untrimmed width 100.
TEST_F(Import, UprightOrUntaggedJpegIsCopiedByteForByte)
{
    const QImage stored = quarters(100, 60);
    for (const QByteArray &bytes : {phoneJpeg(stored, 1, false), encodeJpeg(stored)}) {
        const int id = archiv.ImportPicture(write(QStringLiteral("a.jpg"), bytes));
        ASSERT_GT(id, 0);
        EXPECT_EQ(archived(id), bytes);
        EXPECT_EQ(column(id, "Sirka").toInt(), 100);
    }
}

TEST_F(Import, JpegThatCannotBeTurnedGoesInAsItIs)
{
    // The header reads, but without its quantisation tables no transform can write the picture.
    QByteArray plain = encodeJpeg(quarters(100, 60));
    // Removes each segment with marker FF DB: its length is read big-endian at at + 2, plus the
    // two marker bytes. The loop ends when indexOf returns -1.
    for (qsizetype at = plain.indexOf(QByteArray("\xFF\xDB", 2)); at > 0;
         at = plain.indexOf(QByteArray("\xFF\xDB", 2)))
        plain.remove(at, 2 + qFromBigEndian<quint16>(reinterpret_cast<const uchar *>(plain.constData()) + at + 2));
    const QByteArray broken =
        plain.left(2) + segment(0xE1, QByteArray("Exif\0\0", 6) + exifBlock(false, 6, 100, 60, {})) + plain.mid(2);
    const int id = archiv.ImportPicture(write(QStringLiteral("b.jpg"), broken));
    ASSERT_GT(id, 0);
    // The failed turn leads to a byte-for-byte copy, with the width left at 100.
    EXPECT_EQ(archived(id), broken);
    EXPECT_EQ(column(id, "Sirka").toInt(), 100);
}

// --- TIFF --------------------------------------------------------------------------------------

TEST_F(Import, TiffWithOrientationIsStoredUprightAsTiff)
{
    const QImage stored = quarters(80, 40);
    QByteArray tiff;
    {
        // Buffer and writer live in this block, so the writer is destroyed, and done with the
        // buffer, before tiff is used.
        QBuffer buffer(&tiff);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "tiff");
        // The test expects the rows to stay as given, with the turn recorded as TIFF orientation
        // 6; the next block checks that tag.
        writer.setTransformation(QImageIOHandler::TransformationRotate90);
        ASSERT_TRUE(writer.write(stored));
    }
    const QString source = write(QStringLiteral("scan.TIF"), tiff);
    {
        const int fd = openRegularFile(source);
        ASSERT_EQ(tiffFileOrientation(fd), 6) << "the fixture must carry the tag";
        ::close(fd);
    }
    const int id = archiv.ImportPicture(source);
    ASSERT_GT(id, 0);
    // The extension keeps its original case.
    EXPECT_EQ(column(id, "Pripona").toString(), QStringLiteral(".TIF"));
    // Stored 80 × 40, so upright is 40 × 80.
    EXPECT_EQ(column(id, "Sirka").toInt(), 40);
    EXPECT_EQ(column(id, "Vyska").toInt(), 80);
    const QString file = archiv.GetArchiveFile(id);
    const std::optional<PictureHeader> header = readPictureHeader(file);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->format, PictureFormat::Tiff);
    const int fd = openRegularFile(file);
    EXPECT_EQ(tiffFileOrientation(fd), 1);
    ::close(fd);
    // Lossless: every pixel is the turned original's.
    QImage upright(file, "TIFF");
    // Exact equality, not near(), because the TIFF turn must keep every pixel.
    EXPECT_EQ(upright.convertToFormat(QImage::Format_RGB888), displayed(stored, 6));
}

// --- HEIF --------------------------------------------------------------------------------------

// A HEIC file as phones write it, made by libheif's own encoder: the stored picture,
// the rotation the viewer applies (irot/imir), an EXIF block, and the colour range.
QByteArray makeHeic(const QImage &stored, heif_orientation orientation, const QByteArray &exif,
                    bool fullRange)
{
    heif_context *context = heif_context_alloc();
    heif_encoder *encoder = nullptr;
    // HEVC at quality 95, with an nclx profile (BT.601 matrix, BT.709 primaries, sRGB transfer)
    // whose range flag fullRange sets.
    EXPECT_EQ(heif_context_get_encoder_for_format(context, heif_compression_HEVC, &encoder).code,
              heif_error_Ok);
    heif_encoder_set_lossy_quality(encoder, 95);
    heif_image *image = nullptr;
    heif_image_create(stored.width(), stored.height(), heif_colorspace_RGB, heif_chroma_interleaved_RGB,
                      &image);
    heif_image_add_plane(image, heif_channel_interleaved, stored.width(), stored.height(), 8);
    int stride = 0;
    // The stride may exceed width × 3, so rows are copied one at a time.
    uint8_t *plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
    const QImage rgb = stored.convertToFormat(QImage::Format_RGB888);
    for (int y = 0; y < rgb.height(); ++y)
        memcpy(plane + y * stride, rgb.constScanLine(y), size_t(rgb.width()) * 3);
    heif_color_profile_nclx *nclx = heif_nclx_color_profile_alloc();
    nclx->matrix_coefficients = heif_matrix_coefficients_ITU_R_BT_601_6;
    nclx->color_primaries = heif_color_primaries_ITU_R_BT_709_5;
    nclx->transfer_characteristics = heif_transfer_characteristic_IEC_61966_2_1;
    nclx->full_range_flag = fullRange ? 1 : 0;
    heif_encoding_options *options = heif_encoding_options_alloc();
    options->output_nclx_profile = nclx;
    // The pixels stay unturned; the orientation goes only into the encoding options.
    options->image_orientation = orientation;
    heif_image_handle *handle = nullptr;
    EXPECT_EQ(heif_context_encode_image(context, image, encoder, options, &handle).code, heif_error_Ok);
    // EXIF needs the encoded image's handle, so it is attached after encoding; an empty block adds
    // nothing.
    if (!exif.isEmpty())
        heif_context_add_exif_metadata(context, handle, exif.constData(), int(exif.size()));
    QTemporaryDir dir;
    // libheif writes to a path, so the file goes through a temporary directory. The read in the
    // return statement happens before dir is destroyed.
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("x.heic")));
    EXPECT_EQ(heif_context_write_to_file(context, path.constData()).code, heif_error_Ok);
    heif_image_handle_release(handle);
    heif_encoding_options_free(options);
    // nclx is freed only after options, which still points to it.
    heif_nclx_color_profile_free(nclx);
    heif_image_release(image);
    heif_encoder_release(encoder);
    heif_context_free(context);
    return Pictures::read(QFile::decodeName(path));
}

struct HeifCase {
    const char *name;
    heif_orientation orientation;
    bool fullRange;
};

void PrintTo(const HeifCase &c, std::ostream *os)
{
    *os << c.name;
}

class HeifImport : public Import, public ::testing::WithParamInterface<HeifCase>
{
};

TEST_P(HeifImport, BecomesAnUprightJpegWithItsExifDate)
{
    const HeifCase c = GetParam();
    // 96 and 64 are both multiples of 16, so turning the picture needs no trim.
    const QImage stored = quarters(96, 64);
    // The EXIF orientation says what irot says; once libheif has turned the picture it must read 1.
    const QByteArray heic =
        makeHeic(stored, c.orientation, exifBlock(false, int(c.orientation), 96, 64, {}), c.fullRange);
    const QString source = write(QStringLiteral("IMG_4321.HEIC"), heic);

    const int id = archiv.ImportPicture(source);
    ASSERT_GT(id, 0) << ui.texts().join(QLatin1Char('\n')).toStdString();
    // The cast relies on heif_orientation values numbering like EXIF orientations, so displayed()
    // gives the picture as a viewer would show it.
    const QImage upright = displayed(stored, int(c.orientation));
    // The HEIC suffix becomes .jpg in the Nazev, Popis and Pripona columns, and the file is stored
    // as <id>.jpg.
    EXPECT_EQ(column(id, "Nazev").toString(), QStringLiteral("IMG_4321.jpg"));
    EXPECT_EQ(column(id, "Popis").toString(), QStringLiteral("IMG_4321.jpg"));
    EXPECT_EQ(column(id, "Pripona").toString(), QStringLiteral(".jpg"));
    EXPECT_EQ(column(id, "Sirka").toInt(), upright.width());
    EXPECT_EQ(column(id, "Vyska").toInt(), upright.height());
    const QString file = archiv.GetArchiveFile(id);
    EXPECT_TRUE(file.endsWith(QStringLiteral("/%1.jpg").arg(id)));
    const QByteArray bytes = Pictures::read(file);
    EXPECT_EQ(column(id, "Velikost").toLongLong(), bytes.size());
    // The content must be JPEG, checked by its leading bytes, not by the name.
    EXPECT_EQ(detectFormat(bytes.left(32)), PictureFormat::Jpeg);

    const QImage jpeg = QImage::fromData(bytes, "JPEG");
    ASSERT_EQ(jpeg.size(), upright.size());
    // Close: a video-range picture stretched once to JPEG's full range, not twice or never.
    expectSameCorners(jpeg, upright, "picture", 10);
    const std::optional<ExifSummary> exif = readJpegExif(bytes);
    ASSERT_TRUE(exif);
    EXPECT_EQ(exif->orientation, 1);
    EXPECT_EQ(exif->pixelWidth, upright.width());
    EXPECT_EQ(exif->pixelHeight, upright.height());
    EXPECT_EQ(exif->dateTimeOriginal, QByteArray("2024:05:01 10:20:30"));
    // The user's file stays.
    EXPECT_EQ(Pictures::read(source), heic);
}

// The name generator maps the three cases to Upright, Turned and VideoRange.
INSTANTIATE_TEST_SUITE_P(Heif, HeifImport,
                         ::testing::Values(HeifCase{"upright, full range", heif_orientation_normal, true},
                                           HeifCase{"turned 90 degrees", heif_orientation_rotate_90_cw, true},
                                           HeifCase{"video range", heif_orientation_normal, false}),
                         [](const ::testing::TestParamInfo<HeifCase> &info) {
                             return std::string(info.param.orientation == heif_orientation_normal
                                                    ? (info.param.fullRange ? "Upright" : "VideoRange")
                                                    : "Turned");
                         });

// Text named .heic, a JPEG named .heif, and HEIF named .jpg must each return -1 and report one
// error text, in import order.
TEST_F(Import, HeifNameWithoutHeifContentIsRefused)
{
    const QString text = write(QStringLiteral("notes.heic"), "not a picture at all, just text");
    EXPECT_EQ(archiv.ImportPicture(text), -1);
    const QString jpeg = write(QStringLiteral("photo.heif"), encodeJpeg(quarters(32, 32)));
    EXPECT_EQ(archiv.ImportPicture(jpeg), -1);
    // HEIF content under a name of another format is refused like any mismatch.
    const QString renamed =
        write(QStringLiteral("photo.jpg"), makeHeic(quarters(32, 32), heif_orientation_normal, {}, true));
    EXPECT_EQ(archiv.ImportPicture(renamed), -1);
    EXPECT_EQ(ui.texts(QStringLiteral("error")),
              (QStringList{TArchiv::invalidPictureMessage(text), TArchiv::invalidPictureMessage(jpeg),
                           TArchiv::invalidPictureMessage(renamed)}));
    // No archive row may be left by any of the refusals.
    EXPECT_EQ(Sql::scalar(dm->userDb(), QStringLiteral("select count(*) from archiv")).toInt(), 0);
}

} // namespace
