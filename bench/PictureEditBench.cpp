// The picture editor on a 6000 × 4000 camera-sized JPEG.
//
// Opening: the editor's loadPicture() in this process against djpeg decoding the
// same file to /dev/null (both decode the whole picture at full scale).
//
// Processing commands: a command as the user runs it from the command line, whole
// process against whole process: "pixlane-cli picture edit IN OUT OP" against
// "convert IN OPERATION -quality 80 OUT". Both read the JPEG, apply the one
// operation and write a JPEG of quality 80, so decoding and encoding are in both
// sides' times; the operation alone (in this process) is printed beside them.
#include "BenchSupport.h"

#include "PictureEdit.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <functional>

namespace
{

constexpr int Runs = 5;

QString quoted(const QString &s)
{
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir work(QDir::currentPath() + QStringLiteral("/pixlane-bench-XXXXXX"));
    const QString root = work.path();
    const QSize pictureSize(6000, 4000);
    const QString picture = root + QStringLiteral("/IMG_0001.JPG");
    if (!Bench::photoLike(pictureSize).save(picture, "jpg", 92))
        return 1;
    std::printf("%dx%d JPEG of %.1f MB\n", pictureSize.width(), pictureSize.height(),
                QFileInfo(picture).size() / 1048576.0);

    // The distribution's own binaries, not wrappers that may come first on PATH.
    const QString convert = QFile::exists(QStringLiteral("/usr/bin/convert"))
                                ? QStringLiteral("/usr/bin/convert")
                                : QStringLiteral("convert");
    const QString djpeg = QFile::exists(QStringLiteral("/usr/bin/djpeg")) ? QStringLiteral("/usr/bin/djpeg")
                                                                          : QStringLiteral("djpeg");
    const QString cli = QStringLiteral(PIXLANE_CLI_PROGRAM);
    bool allWithin = true;

    {
        const Bench::Stats ours = Bench::measure(Runs, [&] {
            QElapsedTimer t;
            t.start();
            const QImage image = PictureEdit::loadPicture(picture);
            if (image.size() != pictureSize)
                throw std::runtime_error("picture not loaded");
            return Bench::seconds(t);
        });
        const QString command =
            QStringLiteral("%1 -outfile /dev/null %2").arg(quoted(djpeg), quoted(picture));
        const Bench::Stats theirs = Bench::measure(Runs, [&] { return Bench::timeShell(command); });
        Bench::report("open 6000x4000 JPEG (loadPicture)", ours.median, "djpeg", theirs.median, 1.3);
        allWithin = allWithin && ours.median <= 1.3 * theirs.median;
    }

    const QImage loaded = PictureEdit::loadPicture(picture);
    const struct {
        const char *label;
        QString op;
        QString convertArgs;
        std::function<QImage(QImage)> inProcess;
    } commands[] = {
        {"negative", QStringLiteral("negative"), QStringLiteral("-negate"), PictureEdit::negative},
        {"grey scale", QStringLiteral("grey"), QStringLiteral("-grayscale Rec601Luma"),
         PictureEdit::greyScale},
        {"vertical mirror", QStringLiteral("mirror-v"), QStringLiteral("-flip"), PictureEdit::mirrorVertical},
        {"horizontal mirror", QStringLiteral("mirror-h"), QStringLiteral("-flop"),
         PictureEdit::mirrorHorizontal},
        // convert turns clockwise: -90 is our counter-clockwise 90.
        {"rotate 90", QStringLiteral("rotate:90"), QStringLiteral("-rotate -90"),
         [](QImage p) { return PictureEdit::rotate(std::move(p), 90); }},
        {"crop", QStringLiteral("crop:500,400,5500,3600"), QStringLiteral("-crop 5000x3200+500+400 +repage"),
         [](QImage p) { return PictureEdit::crop(std::move(p), 500, 400, 5500, 3600); }},
    };
    for (const auto &c : commands) {
        const QString ours = root + QStringLiteral("/ours.jpg");
        const QString theirs = root + QStringLiteral("/theirs.jpg");
        const QString ourCommand =
            QStringLiteral("%1 picture edit %2 %3 %4").arg(quoted(cli), quoted(picture), quoted(ours), c.op);
        const QString theirCommand =
            QStringLiteral("%1 %2 %3 -quality 80 %4")
                .arg(quoted(convert), quoted(picture), c.convertArgs, quoted(theirs));
        const Bench::Stats ourStats = Bench::measure(Runs, [&] { return Bench::timeShell(ourCommand); });
        const Bench::Stats theirStats = Bench::measure(Runs, [&] { return Bench::timeShell(theirCommand); });
        const Bench::Stats opStats = Bench::measure(Runs, [&] {
            QImage copy = loaded.copy();
            QElapsedTimer t;
            t.start();
            const QImage result = c.inProcess(std::move(copy));
            const double s = Bench::seconds(t);
            if (result.isNull())
                throw std::runtime_error("operation failed");
            return s;
        });
        const QByteArray label = QByteArray("picture edit ") + c.label;
        Bench::report(label.constData(), ourStats.median, "convert", theirStats.median, 1.0);
        std::printf("    (the operation alone in process: %.3f s)\n", opStats.median);
        allWithin = allWithin && ourStats.median <= theirStats.median;
    }
    return allWithin ? 0 : 2;
}
