// The output preview of a 6000 × 4000 camera-sized JPEG in each of the three
// formats against ImageMagick's convert doing the same crop or padding and the
// resize to the same size.
#include "BenchSupport.h"

#include "DM.h"
#include "OutputRender.h"
#include "ScriptedInteraction.h"
#include "TArchiv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>

namespace
{

// The demo catalogue's 9 × 13 print: its 13 : 9 box is narrower than a 3 : 2
// picture, so the crop really cuts and the borders really pad.
constexpr int Work = 101;
// The print's width and height as passed to planOutput.
constexpr int Sirka = 13;
constexpr int Vyska = 9;
constexpr int Runs = 5;

// The same geometry spelled as convert arguments.
QString convertArguments(const RenderPlan &plan)
{
    // `!` forces convert to the plan's box exactly, with no aspect correction.
    const QString resize = QStringLiteral("-resize %1x%2!").arg(plan.box.width()).arg(plan.box.height());
    // A canvas that differs from the source size means padding. The picture is centred on a white
    // canvas of that size and then resized.
    if (plan.canvas != plan.source.size())
        return QStringLiteral("-gravity center -background white -extent %1x%2 %3")
            .arg(plan.canvas.width())
            .arg(plan.canvas.height())
            .arg(resize);
    // An equal canvas with a shifted source means cropping. The source rectangle is cut out and
    // repaged before the resize.
    if (plan.source.topLeft() != QPoint(0, 0))
        return QStringLiteral("-crop %1x%2+%3+%4 +repage %5")
            .arg(plan.source.width())
            .arg(plan.source.height())
            .arg(plan.source.x())
            .arg(plan.source.y())
            .arg(resize);
    // Otherwise the whole picture is resized straight to the box.
    return resize;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString source = QStringLiteral(PIXLANE_SOURCE_DIR);
    QTemporaryDir work(QDir::currentPath() + QStringLiteral("/pixlane-bench-XXXXXX"));
    const QString root = work.path();
    const QString home = root + QStringLiteral("/home");
    if (QProcess::execute(source + QStringLiteral("/scripts/make-home"), {home}) != 0)
        return 1;

    const QSize pictureSize(6000, 4000);
    const QString picture = root + QStringLiteral("/IMG_0001.JPG");
    if (!Bench::photoLike(pictureSize).save(picture, "jpg", 92))
        return 1;
    std::printf("%dx%d JPEG of %.1f MB\n", pictureSize.width(), pictureSize.height(),
                QFileInfo(picture).size() / 1048576.0);

    ScriptedInteraction ui;
    TDM dm(home, ui);
    dm.Start();
    TArchiv archiv(dm);
    // The picture is imported once. convert then reads the archived copy, and our render is given
    // its id.
    const int id = archiv.ImportPicture(picture);
    if (id < 0)
        return 1;
    const QString archived = archiv.GetArchiveFile(id);

    // The distribution's own binary, not a wrapper that may come first on PATH.
    const QString convert = QFile::exists(QStringLiteral("/usr/bin/convert"))
                                ? QStringLiteral("/usr/bin/convert")
                                : QStringLiteral("convert");

    const struct {
        int format;
        const char *label;
    } formats[] = {{OutputPanorama, "render F=0 panorama"},
                   {OutputCrop, "render F=1 crop"},
                   {OutputWhiteBorders, "render F=2 white borders"}};

    bool allWithin = true;
    for (const auto &f : formats) {
        const RenderPlan plan = planOutput(Sirka, Vyska, pictureSize, f.format);
        const QString ours = root + QStringLiteral("/OUT.JPG");
        const QString theirs = root + QStringLiteral("/convert.jpg");
        const QString command = QStringLiteral("'%1' '%2' %3 -quality 60 '%4'")
                                    .arg(convert, archived, convertArguments(plan), theirs);

        std::vector<double> ourTimes;
        std::vector<double> theirTimes;
        // One untimed run of each side warms the page cache. The timed runs then alternate between
        // the two sides.
        RenderOutput(dm, archiv, id, Work, f.format, ours); // warm the page cache for both
        Bench::timeShell(command);
        for (int i = 0; i < Runs; ++i) {
            QElapsedTimer t;
            t.start();
            RenderOutput(dm, archiv, id, Work, f.format, ours);
            ourTimes.push_back(Bench::seconds(t));
            theirTimes.push_back(Bench::timeShell(command));
        }

        const QSize ourSize = QImageReader(ours).size();
        const QSize theirSize = QImageReader(theirs).size();
        // Both outputs must be exactly the plan's box. Otherwise the sizes are printed and the
        // bench exits 1.
        if (ourSize != plan.box || theirSize != plan.box) {
            std::printf("%s: size %dx%d, convert %dx%d, expected %dx%d\n", f.label, ourSize.width(),
                        ourSize.height(), theirSize.width(), theirSize.height(), plan.box.width(),
                        plan.box.height());
            return 1;
        }
        const double mine = Bench::median(ourTimes);
        const double peer = Bench::median(theirTimes);
        Bench::report(f.label, mine, "convert", peer, 1.0);
        // Exit 0 only if, in every format, our median is no slower than convert's.
        allWithin = allWithin && mine <= peer;
    }
    return allWithin ? 0 : 2;
}
