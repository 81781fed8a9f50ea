// Composing a 1800 × 1200 mask with two windows from 6000 × 4000 camera-sized JPEGs,
// once and as a series of 20 pictures into an order, against ImageMagick's convert
// doing the same crops, Lanczos resizes and overlay.
#include "BenchSupport.h"

#include "DM.h"
#include "MaskComposition.h"
#include "MaskFolder.h"
#include "Orders.h"
#include "PixlaneError.h"
#include "ScriptedInteraction.h"
#include "TArchiv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>

namespace
{

// The id under which the bench's mask is inserted into the maska table, and also the name of its
// folder.
constexpr int MaskId = 990;
constexpr int SeriesLength = 20;
constexpr int DistinctPictures = 4;
constexpr int Runs = 3;
const QSize PictureSize(6000, 4000);
const QSize Canvas(1800, 1200);
// These QRects are built from inclusive corners, so each window is 750 × 900 pixels (849 − 100 + 1
// by 1049 − 150 + 1).
const QRect Windows[] = {QRect(QPoint(100, 150), QPoint(849, 1049)),
                         QRect(QPoint(950, 150), QPoint(1699, 1049))};

// Binds the values positionally, in list order, to the statement's placeholders. Any failed exec
// throws.
void exec(QSqlQuery &q, const QString &statement, const QVariantList &values)
{
    q.prepare(statement);
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec())
        throw std::runtime_error("insert failed");
}

// The mask: a framed PNG background with two black windows (black is the overlay's
// transparent colour when the file records none).
void addMask(TDM &dm)
{
    QImage bg(Canvas, QImage::Format_RGB32);
    bg.fill(QColor(180, 30, 60));
    {
        QPainter p(&bg);
        for (const QRect &w : Windows)
            p.fillRect(w, Qt::black);
        // A light band across the bottom 100 rows of the canvas, drawn over the frame colour.
        p.fillRect(QRect(0, 1100, 1800, 100), QColor(240, 230, 200));
    }
    QDir().mkpath(MaskFolder::forMask(MaskId));
    bg.save(MaskFolder::forMask(MaskId) + QStringLiteral("/podklad.png"));
    // The mask row and its window rows go into the master database. X2 and Y2 are stored as the
    // inclusive right() and bottom() coordinates.
    QSqlQuery q(dm.masterDb());
    exec(q,
         QStringLiteral(
             "insert into maska (ID, WIDTH, HEIGHT, PODKLAD, PODKLAD_VELIKOST, INSTALOVANO, JAZYK_MASKY) "
             "values (?, ?, ?, ?, 0, 1, 'CZ')"),
         {MaskId, Canvas.width(), Canvas.height(), QStringLiteral("podklad.png")});
    // Window rows are numbered 1 and 2 in PORADI, in the order of Windows.
    for (int i = 0; i < 2; ++i)
        exec(q,
             QStringLiteral("insert into maska_okno (Maska_id, PORADI, X1, Y1, X2, Y2, MULTI) values (?, ?, "
                            "?, ?, ?, ?, 1)"),
             {MaskId, i + 1, Windows[i].left(), Windows[i].top(), Windows[i].right(), Windows[i].bottom()});
}

// The same crop as the composition, for convert's arguments.
QRect crop(QSize picture, int ww, int wh)
{
    // The crop is a centred cut of the picture to the window's aspect ww : wh, computed in long
    // double and rounded to the nearest integer offset. For 6000 × 4000 and a 749 × 899 window,
    // the picture is wider than the window, so o = nearbyint((6000 − 0.83315 × 4000) / 2) = 1334,
    // giving a 3332 × 4000 crop at x = 1334.
    const long double w = picture.width(), h = picture.height();
    if (w / h > (long double)ww / wh) {
        const int o = int(std::nearbyint((w - (long double)ww / wh * h) / 2));
        return QRect(o, 0, picture.width() - 2 * o, picture.height());
    }
    const int o = int(std::nearbyint((h - (long double)wh / ww * w) / 2));
    return QRect(0, o, picture.width(), picture.height() - 2 * o);
}

QString windowArguments(const QString &file, const QRect &window)
{
    // These are differences of the inclusive corners, one less than the window's pixel size: 749 ×
    // 899 here.
    const int ww = window.right() - window.left();
    const int wh = window.bottom() - window.top();
    const QRect c = crop(PictureSize, ww, wh);
    // The crop is resized exactly, with `!` ignoring aspect, to two pixels more than the window's
    // size, here 752 × 902. The top-left 750 × 900 is then kept and composited at the window's
    // corner.
    return QStringLiteral("\\( '%1' -crop %2x%3+%4+%5 +repage -filter Lanczos -resize %6x%7! -crop %8x%9+0+0 "
                          "+repage \\) "
                          "-geometry +%10+%11 -composite")
        .arg(file)
        .arg(c.width())
        .arg(c.height())
        .arg(c.x())
        .arg(c.y())
        .arg(ww + 3)
        .arg(wh + 3)
        .arg(ww + 1)
        .arg(wh + 1)
        .arg(window.left())
        .arg(window.top());
}

QString convertCommand(const QString &convert, const QString &background, const QString &a, const QString &b,
                       const QString &out)
{
    // %2 appears twice. The background is first the base for both windows, then it is laid on top
    // again with black made transparent, so the frame covers whatever spills past the windows.
    return QStringLiteral("'%1' '%2' %3 %4 \\( '%2' -transparent black \\) -composite -quality 80 '%5'")
        .arg(convert, background, windowArguments(a, Windows[0]), windowArguments(b, Windows[1]), out);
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
    // The fresh home is exported into the environment of this process and of every child it
    // starts.
    qputenv("PIXLANE_HOME", home.toUtf8());

    QStringList pictures;
    // Four distinct pictures are encoded. Failing to save any one of them exits with status 1.
    for (int i = 0; i < DistinctPictures; ++i) {
        const QString file = root + QStringLiteral("/IMG_%1.JPG").arg(i, 4, 10, QLatin1Char('0'));
        if (!Bench::photoLike(PictureSize).save(file, "jpg", 92))
            return 1;
        pictures << file;
    }
    QStringList series;
    for (int i = 0; i < SeriesLength; ++i) {
        const QString file = root + QStringLiteral("/SERIE_%1.JPG").arg(i, 4, 10, QLatin1Char('0'));
        // The series of 20 cycles through the four pictures (i % 4), so each content appears five
        // times.
        QFile::copy(pictures[i % DistinctPictures], file);
        series << file;
    }
    std::printf("%dx%d JPEGs of %.1f MB, mask %dx%d with two windows of %dx%d\n", PictureSize.width(),
                PictureSize.height(), QFileInfo(pictures[0]).size() / 1048576.0, Canvas.width(),
                Canvas.height(), Windows[0].width(), Windows[0].height());

    ScriptedInteraction ui;
    TDM dm(home, ui);
    dm.Start();
    TArchiv archiv(dm);
    Orders orders(dm, archiv);
    addMask(dm);
    // The order is created with a callback that always answers LUM-101.
    const int order =
        orders.CreateOrder(Orders::Normal, [](const QString &) { return QStringLiteral("LUM-101"); });
    // The definition is read back from the database only after addMask has inserted it.
    const MaskDefinition mask = readMaskDefinition(dm, MaskId);
    const QString background = mask.background;

    const QString convert = QFile::exists(QStringLiteral("/usr/bin/convert"))
                                ? QStringLiteral("/usr/bin/convert")
                                : QStringLiteral("convert");
    const QString theirs = root + QStringLiteral("/convert.jpg");

    // One card from two pictures.
    const auto ourSingle = [&] {
        QElapsedTimer t;
        t.start();
        MaskComposer composer;
        composer.load(mask);
        composer.placePicture(0, pictures[0]);
        composer.placePicture(1, pictures[1]);
        composer.writeSingleResult();
        return Bench::seconds(t);
    };
    const QString single = convertCommand(convert, background, pictures[0], pictures[1], theirs);
    const Bench::Stats mineOnce = Bench::measure(Runs, ourSingle);
    const Bench::Stats peerOnce = Bench::measure(Runs, [&] { return Bench::timeShell(single); });
    // Only convert's output is checked, and it must be the full canvas size. Otherwise the
    // comparison is void and the bench exits 1.
    if (QImageReader(theirs).size() != Canvas)
        return 1;
    Bench::report("mask compose, two windows", mineOnce.median, "convert", peerOnce.median, 0.5);

    // A series of 20 into the order; convert composes the same 20 cards.
    QElapsedTimer t;
    t.start();
    MaskComposer composer;
    composer.load(mask);
    // Each composed card is handed to the callback, which adds it to the order. A negative item id
    // is turned into a PixlaneError.
    const MaskSeriesOutcome outcome = composer.composeSeries(series, [&](const QString &file) {
        const int item = orders.AddPicture(order, file, 0, 101, 1, 0);
        if (item < 0)
            throw PixlaneError(QStringLiteral("refused"));
        return item;
    });
    const double mineSeries = Bench::seconds(t);
    // An incomplete series prints the composer's error and exits 1 without timing the peer.
    if (!outcome.complete) {
        std::printf("series failed: %s\n", outcome.error.toUtf8().constData());
        return 1;
    }
    double peerSeries = 0;
    // convert composes one card per series file, with the same file in both windows. The runs
    // overwrite one output, and their times are summed.
    for (const QString &file : series)
        peerSeries += Bench::timeShell(convertCommand(convert, background, file, file, theirs));
    Bench::report("mask series of 20 into an order", mineSeries, "convert", peerSeries, 0.5);

    // Exit status 0 only if both the single card and the series take at most half of convert's
    // time. Status 2 otherwise.
    const bool within = mineOnce.median <= 0.5 * peerOnce.median && mineSeries <= 0.5 * peerSeries;
    return within ? 0 : 2;
}
