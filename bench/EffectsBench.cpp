// The editor's adjustments and effects on a 6000 × 4000 picture.
//
// 1. Whole command, contrast and a 3×3 user filter: our decode + operation + JPEG encode in this
//    process against `convert IN -operation OUT` doing the same on the same file. Both sides
//    decode the JPEG, apply the same ImageMagick operation and write a JPEG of quality 80, so the
//    comparison includes convert's own decoding and encoding rather than setting its start-up
//    against our bare operation. The operation alone is printed too.
// 2. Live preview: the adjustment dialogs on that 24 MP picture. Opening them makes the
//    screen-sized copy once; each change of a page's control must then show its preview within
//    100 ms (from the change to the preview on screen, in the window thread's event loop). The
//    peer is `convert` doing the same operation on that screen-sized copy, written as PPM so that
//    codecs cost it next to nothing.
#include "AdjustDialogs.h"
#include "BenchSupport.h"
#include "PictureEffects.h"

#include <QApplication>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtCore/qtestsupport_core.h>

#include <cmath>
#include <cstdio>

namespace {

constexpr int Runs = 3;
namespace fx = PictureEffects;

// Decode, apply, encode: what the editor's command does to a file between opening and saving.
double wholeCommand(const QString &in, const QString &out, const fx::Settings &settings, double *operationOnly)
{
    QElapsedTimer t;
    t.start();
    QImageReader reader(in, "jpeg");
    const QImage picture = reader.read();
    if (picture.isNull())
        throw std::runtime_error("cannot read the picture");
    QElapsedTimer op;
    op.start();
    const QImage result = fx::apply(picture, settings);
    *operationOnly = Bench::seconds(op);
    QImageWriter writer(out, "jpeg");
    writer.setQuality(80);
    if (!writer.write(result))
        throw std::runtime_error("cannot write the result");
    return Bench::seconds(t);
}

struct PreviewCase {
    const char *page;       // the page's object name
    const char *convertArg; // the same operation for convert
};

// Changes the page's main control to a value away from its default.
void changeControl(QWidget *page, int step)
{
    if (auto *angle = page->findChild<QDoubleSpinBox *>(QStringLiteral("edUhel")))
        angle->setValue(10.0 + step);
    else if (auto *cell = page->findChild<QSpinBox *>(QStringLiteral("edJadro5")))
        cell->setValue(2 + step % 3);
    else if (auto *slider = page->findChild<QSlider *>())
        slider->setValue(slider->minimum() + (slider->maximum() - slider->minimum()) * (6 + step) / 10);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir work(QDir::currentPath() + QStringLiteral("/pixlane-bench-XXXXXX"));
    const QString root = work.path();
    const QString convert = QFile::exists(QStringLiteral("/usr/bin/convert")) ? QStringLiteral("/usr/bin/convert")
                                                                               : QStringLiteral("convert");

    const QSize pictureSize(6000, 4000);
    const QString picture = root + QStringLiteral("/IMG_0001.JPG");
    const QImage photo = Bench::photoLike(pictureSize);
    if (!photo.save(picture, "jpg", 92))
        return 1;
    std::printf("%dx%d JPEG of %.1f MB\n", pictureSize.width(), pictureSize.height(),
                QFileInfo(picture).size() / 1048576.0);

    bool allWithin = true;

    // 1. Whole commands.
    const struct {
        const char *label;
        fx::Settings settings;
        QString convertArgs;
    } commands[] = {
        {"contrast (brightness 10, contrast 30)", fx::BrightnessContrast{10, 30},
         QStringLiteral("-brightness-contrast 10x30")},
        {"3x3 user filter (sharpen)", fx::UserFilter{{0, -1, 0, -1, 5, -1, 0, -1, 0}, 1, 0},
         QStringLiteral("-virtual-pixel edge -define convolve:bias=0 -morphology Convolve "
                        "'3x3:0,-1,0,-1,5,-1,0,-1,0'")},
    };
    for (const auto &c : commands) {
        const QString ours = root + QStringLiteral("/ours.jpg");
        const QString theirs = root + QStringLiteral("/theirs.jpg");
        const QString command =
            QStringLiteral("'%1' '%2' %3 -quality 80 '%4'").arg(convert, picture, c.convertArgs, theirs);
        std::vector<double> ourTimes, opTimes, theirTimes;
        double op = 0;
        wholeCommand(picture, ours, c.settings, &op); // warm-up for both
        Bench::timeShell(command);
        for (int i = 0; i < Runs; ++i) {
            ourTimes.push_back(wholeCommand(picture, ours, c.settings, &op));
            opTimes.push_back(op);
            theirTimes.push_back(Bench::timeShell(command));
        }
        const double mine = Bench::median(ourTimes);
        const double peer = Bench::median(theirTimes);
        std::printf("  (%s: the operation alone %.3f s of our %.3f s)\n", c.label, Bench::median(opTimes), mine);
        Bench::report(c.label, mine, "convert IN op -quality 80 OUT", peer, 1.0);
        allWithin = allWithin && mine <= peer;
    }

    // 2. Live preview on the 24 MP picture.
    const PreviewCase previews[] = {
        {"tsKontrast", "-brightness-contrast 20x0"},
        {"tsHsv", "-define modulate:colorspace=HSV -modulate 100,100,120"},
        {"tsHsl", "-modulate 100,100,120"},
        {"tsRgb", "-channel R -evaluate add 20% +channel"},
        {"tsEkvalizace", "-equalize"},
        {"tsFft", "-fft -ift"},
        {"tsUzivatelskyFiltr", "-morphology Convolve '3x3:0,0,0,0,2,0,0,0,0'"},
        {"tsBumpMap", "( +clone -shade 135x45 ) -compose LinearLight -composite"},
        {"tsCocka", "-implode -0.5"},
        {"tsVlna", "-wave 10x160"},
        {"tsMorfologie", "-morphology Dilate Disk:1"},
        {"tsRotace", "-background white -rotate -11"},
    };
    double worst = 0;
    for (const auto kind : {AdjustDialog::Kind::Colour, AdjustDialog::Kind::Effects}) {
        QElapsedTimer open;
        open.start();
        AdjustDialog dialog(photo, kind);
        dialog.show();
        (void)QTest::qWaitFor([&] { return dialog.previewsShown() > 0 && !dialog.previewPending(); }, 30000);
        std::printf("%s dialog opened with its %dx%d preview copy in %.3f s\n",
                    kind == AdjustDialog::Kind::Colour ? "colour" : "effects", dialog.previewSource().width(),
                    dialog.previewSource().height(), Bench::seconds(open));
        const QString small = root + QStringLiteral("/small.ppm");
        dialog.previewSource().save(small, "ppm");

        auto *pages = dialog.findChild<QTabWidget *>(QStringLiteral("pcStranky"));
        for (int i = 0; i < pages->count(); ++i) {
            QWidget *page = pages->widget(i);
            const int shownBefore = dialog.previewsShown();
            pages->setCurrentIndex(i);
            (void)QTest::qWaitFor([&] { return dialog.previewsShown() > shownBefore && !dialog.previewPending(); }, 30000);
            std::vector<double> times;
            for (int step = 0; step < 3; ++step) {
                const int before = dialog.previewsShown();
                QElapsedTimer t;
                t.start();
                changeControl(page, step);
                if (page->objectName() == QStringLiteral("tsEkvalizace"))
                    pages->setCurrentIndex(i); // no control: time the page's own preview instead
                (void)QTest::qWaitFor([&] { return dialog.previewsShown() > before && !dialog.previewPending(); }, 30000);
                times.push_back(Bench::seconds(t));
                if (page->objectName() == QStringLiteral("tsEkvalizace")) {
                    const int again = dialog.previewsShown();
                    t.restart();
                    pages->setCurrentIndex(i == 0 ? 1 : 0);
                    pages->setCurrentIndex(i);
                    (void)QTest::qWaitFor([&] { return dialog.previewsShown() > again && !dialog.previewPending(); },
                                    30000);
                    times.back() = Bench::seconds(t);
                }
            }
            const double ours = Bench::median(times);
            QString convertArg;
            for (const auto &p : previews)
                if (page->objectName() == QLatin1String(p.page))
                    convertArg = QString::fromLatin1(p.convertArg);
            convertArg.replace(QLatin1String("("), QLatin1String("\\(")).replace(QLatin1String(")"), QLatin1String("\\)"));
            const QString command = QStringLiteral("'%1' '%2' %3 '%4'")
                                        .arg(convert, small, convertArg, root + QStringLiteral("/small-out.ppm"));
            const double peer = Bench::measure(Runs, [&] { return Bench::timeShell(command); }).median;
            const QByteArray label = QStringLiteral("preview %1 (%2x%3)")
                                         .arg(page->objectName())
                                         .arg(dialog.previewSource().width())
                                         .arg(dialog.previewSource().height())
                                         .toUtf8();
            std::printf("%s: %.1f ms (target <= 100 ms) %s; convert on the copy %.1f ms; ratio %.2f\n",
                        label.constData(), ours * 1000, ours <= 0.1 ? "OK" : "ABOVE TARGET", peer * 1000,
                        ours / peer);
            worst = std::max(worst, ours);
        }
    }
    std::printf("slowest preview update: %.1f ms (target <= 100 ms) %s\n", worst * 1000,
                worst <= 0.1 ? "OK" : "ABOVE TARGET");
    allWithin = allWithin && worst <= 0.1;
    return allWithin ? 0 : 2;
}
