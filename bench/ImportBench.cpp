// Importing phone pictures: 40 sideways 24 MP JPEGs turned losslessly against
// jpegtran -rotate 90 -trim of the same files, and 20 HEIC pictures of 12 MP
// converted to JPEG against heif-convert of the same files.
#include "BenchSupport.h"

#include "DM.h"
#include "ImportConversion.h"
#include "ScriptedInteraction.h"
#include "TArchiv.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <cstdio>

namespace
{

// A little-endian EXIF block holding only the orientation.
QByteArray exifOrientation(int orientation)
{
    QByteArray body("Exif\0\0II*\0\x08\0\0\0\x01\0\x12\x01\x03\0\x01\0\0\0", 24);
    body.append(char(orientation)).append(QByteArray(3, '\0')); // the value, padded
    body.append(QByteArray(4, '\0'));                           // no next directory
    QByteArray segment("\xFF\xE1", 2);
    // The JPEG segment length is big-endian and counts its own two bytes along with the body. Here
    // the body is 24 + 4 + 4 = 32 bytes, so the length is 34, written as 0x00 0x22.
    segment.append(char((body.size() + 2) >> 8)).append(char((body.size() + 2) & 0xFF));
    // The marker and length go in front of the body, giving one complete APP1 segment ready to be
    // spliced into a JPEG.
    return segment + body;
}

// Makes numbered copies of one file in the same folder, so only a single file ever has to be
// encoded.
void copies(const QString &folder, const QString &original, const QString &pattern, int count)
{
    // The loop starts at 1 because number 0 is the original itself, so the folder ends up holding
    // count files in all. For example, count 40 adds IMG_0001 through IMG_0039 beside IMG_0000.
    for (int i = 1; i < count; ++i)
        QFile::copy(original, folder + QLatin1Char('/') + pattern.arg(i, 4, 10, QLatin1Char('0')));
}

// Imports every file in the folder that matches the filter, in name order, and returns the
// wall-clock seconds the loop took. A negative ImportPicture result aborts the run with an
// exception.
double importAll(TArchiv &archiv, const QString &folder, const QString &filter)
{
    const QStringList files = QDir(folder).entryList({filter}, QDir::Files, QDir::Name);
    // The page cache is dropped again right before the timer starts, so whatever the peer run just
    // read is not left warm for our imports.
    Bench::dropPageCacheIfPossible();
    QElapsedTimer t;
    t.start();
    for (const QString &f : files)
        if (archiv.ImportPicture(folder + QLatin1Char('/') + f) < 0)
            throw std::runtime_error("import failed: " + f.toStdString());
    return Bench::seconds(t);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The counts come from the first and second arguments and default to 40 and 20. Non-numeric
    // text parses as 0.
    const int jpegCount = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 40;
    const int heicCount = argc > 2 ? QString::fromLatin1(argv[2]).toInt() : 20;
    const QString source = QStringLiteral(PIXLANE_SOURCE_DIR);
    QTemporaryDir work(QDir::currentPath() + QStringLiteral("/pixlane-bench-XXXXXX"));
    const QString root = work.path();
    const QString home = root + QStringLiteral("/home");
    // Builds a fresh home through the project script. A nonzero exit ends the bench with status 1.
    if (QProcess::execute(source + QStringLiteral("/scripts/make-home"), {home}) != 0)
        return 1;

    // 6000 × 4000 stored sideways, as a phone held upright writes it (orientation 6).
    const QString jpegs = root + QStringLiteral("/jpegs");
    QDir().mkpath(jpegs);
    {
        QByteArray jpeg;
        {
            QBuffer buffer(&jpeg);
            buffer.open(QIODevice::WriteOnly);
            Bench::photoLike(QSize(6000, 4000)).save(&buffer, "JPEG", 92);
        }
        // Offset 2 falls just after the SOI marker, which makes the orientation segment the first
        // segment of the file.
        jpeg.insert(2, exifOrientation(6));
        QFile file(jpegs + QStringLiteral("/IMG_0000.JPG"));
        file.open(QIODevice::WriteOnly);
        file.write(jpeg);
    }
    copies(jpegs, jpegs + QStringLiteral("/IMG_0000.JPG"), QStringLiteral("IMG_%1.JPG"), jpegCount);

    // 4000 × 3000 HEIC pictures, encoded once by heif-enc.
    const QString heics = root + QStringLiteral("/heics");
    QDir().mkpath(heics);
    Bench::photoLike(QSize(4000, 3000)).save(root + QStringLiteral("/heic-source.png"));
    // The HEIC is encoded once, at quality 85, and then copied. A failing heif-enc ends the bench
    // with status 1.
    if (QProcess::execute(QStringLiteral("heif-enc"),
                          {QStringLiteral("-q"), QStringLiteral("85"),
                           root + QStringLiteral("/heic-source.png"), QStringLiteral("-o"),
                           heics + QStringLiteral("/IMG_0000.HEIC")}) != 0)
        return 1;
    copies(heics, heics + QStringLiteral("/IMG_0000.HEIC"), QStringLiteral("IMG_%1.HEIC"), heicCount);
    std::printf("%d JPEGs of %.1f MB, %d HEICs of %.1f MB\n", jpegCount,
                QFileInfo(jpegs + QStringLiteral("/IMG_0000.JPG")).size() / 1048576.0, heicCount,
                QFileInfo(heics + QStringLiteral("/IMG_0000.HEIC")).size() / 1048576.0);

    ScriptedInteraction ui;
    TDM dm(home, ui);
    dm.Start();
    TArchiv archiv(dm);

    // Both sides start from a dropped cache. The peer is timed first, as one shell loop where `||
    // exit 1` stops at the first failing file.
    Bench::dropPageCacheIfPossible();
    const double jpegtranTime =
        Bench::timeShell(QStringLiteral("mkdir -p '%1/jt' && for f in '%2'/*.JPG; do jpegtran -rotate 90 "
                                        "-trim -outfile \"%1/jt/$(basename \"$f\")\" \"$f\" || exit 1; done")
                             .arg(root, jpegs));
    const double turnTime = importAll(archiv, jpegs, QStringLiteral("*.JPG"));
    Bench::report("import with lossless turn", turnTime, "jpegtran -rotate 90 -trim", jpegtranTime, 1.3);

    Bench::dropPageCacheIfPossible();
    // The second arg() call fills %3, after %1 and %2 have been taken by root and heics, so
    // heif-convert encodes at HeifJpegQuality.
    const double convertTime = Bench::timeShell(
        QStringLiteral("mkdir -p '%1/hc' && for f in '%2'/*.HEIC; do heif-convert -q %3 \"$f\" "
                       "\"%1/hc/$(basename \"$f\" .HEIC).jpg\" >/dev/null || exit 1; done")
            .arg(root, heics)
            .arg(HeifJpegQuality));
    // The same archive that has just imported the JPEGs is reused for the HEIC import.
    const double heicTime = importAll(archiv, heics, QStringLiteral("*.HEIC"));
    Bench::report("HEIC import", heicTime, "heif-convert", convertTime, 1.2);
    return 0;
}
