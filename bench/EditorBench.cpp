// The order editor: opening an order of 1,000 items, and the thumbnails of 200
// 24 MP JPEGs: the first one on screen, all of them at the first opening against
// djpeg -scale 1/8 run over the same files one after the other, and all of them at
// the second opening, from the thumbnail cache.
#include "BenchSupport.h"

#include "DM.h"
#include "Orders.h"
#include "ScriptedInteraction.h"
#include "Sql.h"
#include "TArchiv.h"
#include "TFZakazka.h"
#include "ThumbnailCache.h"
#include "ThumbnailView.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QThread>
#include <QTreeWidget>

#include <cstdio>

namespace
{

// kItems is the size of the timed order. kPictures thumbnails come from kDistinctPictures encoded
// files.
constexpr int kItems = 1000;
constexpr int kPictures = 200;
// Pictures encoded for the run; the 200 files are copies of them, each its own file and
// so its own cache entry (encoding 200 photos would dominate the run).
constexpr int kDistinctPictures = 4;
constexpr QSize kPictureSize(6000, 4000);
constexpr double kOpenTarget = 0.5;
constexpr double kFirstThumbnailTarget = 0.5;
// Limit on our first-opening time divided by the time of sequential djpeg over the same 200 files.
constexpr double kAllThumbnailsRatio = 0.6;
constexpr double kSecondOpeningTarget = 0.5;

// A photo-like picture: smooth gradients with fine noise, so the JPEG carries real detail.
void writeLargeJpeg(const QString &path, int seed)
{
    QImage image(kPictureSize, QImage::Format_RGB32);
    // The generator is seeded from the picture number, so each distinct picture is the same on
    // every run. seed + 1 keeps seed 0 from giving generator seed 0.
    QRandomGenerator rng(quint32(seed) + 1);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // Noise runs 0–47 and is added to all three channels; seed × 30 shifts red so the four
            // pictures differ, e.g. seed 1 at x = 0, n = 0 gives red 30.
            const int n = int(rng.bounded(48));
            line[x] = qRgb((x * 255 / image.width() + n + seed * 30) & 255,
                           (y * 255 / image.height() + n) & 255, ((x + y) / 30 + n) & 255);
        }
    }
    // Failure throws std::runtime_error, which main does not catch.
    if (!image.save(path, "jpg", 90))
        throw std::runtime_error("cannot write " + path.toStdString());
}

// Items straight into the database: archive rows and their items, in one transaction.
int makeOrder(TDM &dm, int items, const QStringList &files)
{
    const QSqlDatabase db = dm.userDb();
    Sql::Transaction tx(db);
    // The order row is inserted first; its id is read back as the largest ZakazkaID inside the
    // same transaction.
    Sql::run(db,
             QStringLiteral(
                 "insert into zakazka (Kooperant, Prace, Typ, Cena) values ('LUM-101', 102, 0, '123.4')"));
    const int order = Sql::toInt(Sql::scalar(db, QStringLiteral("select max(ZakazkaID) from zakazka")));
    // :n is bound once and fills both Nazev and Popis.
    QSqlQuery archiv =
        Sql::prepare(db, QStringLiteral("insert into archiv (Nazev, Popis, Pripona, Velikost, Sirka, Vyska) "
                                        "values (:n, :n, '.jpg', :v, :w, :h)"));
    QSqlQuery soubor = Sql::prepare(
        db, QStringLiteral("insert into soubor (ZakazkaID, Poradi, Mnozstvi, ArchivID, Odeslano, "
                           "Prace, Modifikator) values (:z, :p, :m, :a, 0, :w, :mod)"));
    // The trailing separator lets the archive id and ".jpg" be appended straight to the folder.
    const QString folder = withTrailingSeparator(dm.GetConfig(QStringLiteral("ARCHIVPATH")));
    QDir().mkpath(folder);
    for (int i = 0; i < items; ++i) {
        archiv.bindValue(QStringLiteral(":n"), QStringLiteral("IMG_%1.jpg").arg(i, 4, 10, QLatin1Char('0')));
        archiv.bindValue(QStringLiteral(":v"), 2500000 + i);
        // With no files, every third item from i = 0 is recorded as 640×480 and the rest as full
        // size; i = 3 is small, i = 4 large. With files, every item is full size.
        const bool large = !files.isEmpty() || i % 3 != 0;
        archiv.bindValue(QStringLiteral(":w"), large ? kPictureSize.width() : 640);
        archiv.bindValue(QStringLiteral(":h"), large ? kPictureSize.height() : 480);
        Sql::exec(archiv);
        const int archiveId = archiv.lastInsertId().toInt();
        // A symlink named after the archive id points at a picture, cycling through files. With
        // 200 files and 200 items, each item gets its own file and so its own cache entry.
        if (!files.isEmpty())
            QFile::link(files.at(i % files.size()),
                        folder + QString::number(archiveId) + QStringLiteral(".jpg"));
        soubor.bindValue(QStringLiteral(":z"), order);
        soubor.bindValue(QStringLiteral(":p"), i + 1);
        // Quantities cycle 1 to 5.
        soubor.bindValue(QStringLiteral(":m"), 1 + i % 5);
        soubor.bindValue(QStringLiteral(":a"), archiveId);
        // Every seventh item, starting with the first, gets 105; the rest get 102.
        soubor.bindValue(QStringLiteral(":w"), i % 7 == 0 ? 105 : 102);
        soubor.bindValue(QStringLiteral(":mod"), Orders::modifier(i % 2, i % 3, 0));
        Sql::exec(soubor);
    }
    tx.commit();
    return order;
}

// Sleeps between events like the window's own loop: a busy wait would steal a decoder's core.
void pump(const std::function<bool()> &done)
{
    // WaitForMoreEvents blocks until an event arrives, and done is checked after each batch. If
    // done never turns true, this never returns.
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir work;
    const QString home = work.path() + QStringLiteral("/home");
    if (QProcess::execute(QStringLiteral(PIXLANE_SOURCE_DIR) + QStringLiteral("/scripts/make-home"),
                          {home}) != 0)
        return 1;
    ScriptedInteraction ui;
    TDM dm(home, ui);
    dm.Start();
    TArchiv archiv(dm);
    Orders orders(dm, archiv);
    // ok collects every target from both sections and sets the exit code.
    bool ok = true;

    // Opening: the list with its texts and lights, the stored price, the first row in the panel.
    {
        // An order with no files: rows only, no links, no thumbnails to load.
        const int order = makeOrder(dm, kItems, {});
        std::vector<double> times;
        int rows = 0;
        // Seven runs, each with a new window; the median is element 3 of the sorted seven.
        for (int run = 0; run < 7; ++run) {
            QElapsedTimer t;
            t.start();
            auto *w = new TFZakazka(dm, archiv, orders);
            w->setOrderID(order);
            w->show();
            QCoreApplication::processEvents();
            times.push_back(Bench::seconds(t));
            // The row count is read after the timer stops and is printed from the last run.
            rows = w->findChild<QTreeWidget *>(QStringLiteral("LView"))->topLevelItemCount();
            delete w;
        }
        const double median = Bench::median(times);
        std::printf("open an order of %d items (%d rows listed): %.3f s median (min %.3f, max %.3f; target < "
                    "%.1f s) %s\n",
                    kItems, rows, median, *std::min_element(times.begin(), times.end()),
                    *std::max_element(times.begin(), times.end()), kOpenTarget,
                    median < kOpenTarget ? "OK" : "ABOVE TARGET");
        ok = ok && median < kOpenTarget;
    }

    // Thumbnails of 200 large JPEGs.
    {
        // The cache lives in the work folder, so removeRecursively can empty it for the cold runs.
        const QString cacheRoot = work.filePath(QStringLiteral("thumbnails"));
        ThumbnailCache::setDefaultRoot(cacheRoot);
        std::printf("writing %d pictures of %dx%d ...\n", kPictures, kPictureSize.width(),
                    kPictureSize.height());
        QStringList files;
        // Files are large0 … large199. Numbers 0–3 are encoded and the rest copied, so large6 is a
        // copy of large2. A failed copy exits with 1.
        for (int i = 0; i < kPictures; ++i) {
            files << work.filePath(QStringLiteral("large%1.jpg").arg(i));
            if (i < kDistinctPictures)
                writeLargeJpeg(files.last(), i);
            else if (!QFile::copy(files.at(i % kDistinctPictures), files.last()))
                return 1;
        }
        const int order = makeOrder(dm, kPictures, files);
        auto *w = new TFZakazka(dm, archiv, orders);
        w->setOrderID(order);
        // The window size decides how many thumbnails are on screen at once.
        w->resize(1200, 900);
        w->show();
        QCoreApplication::processEvents();
        auto *thumbs = w->findChild<ThumbnailView *>(QStringLiteral("Thumbs"));
        auto *pages = w->findChild<QTabWidget *>(QStringLiteral("PageControl2"));

        // Switching to page 0 first makes the later switch to 1 a real change, since setting the
        // current index again does nothing. The timer starts once page 0 has settled. The lambda
        // returns the still-running timer, so showAll measures from the same start.
        auto showThumbnails = [&] {
            pages->setCurrentIndex(0);
            QCoreApplication::processEvents();
            QElapsedTimer t;
            t.start();
            pages->setCurrentIndex(1);
            // Waits for the first loaded thumbnail, then repaints so it is on screen before the
            // time is read.
            pump([&] { return thumbs->loadedCount() >= 1; });
            thumbs->viewport()->repaint();
            return t;
        };
        auto showAll = [&] {
            const QElapsedTimer t = showThumbnails();
            // Keeps waiting until all kPictures are loaded; the time runs from the page switch.
            pump([&] { return thumbs->loadedCount() == kPictures; });
            thumbs->viewport()->repaint();
            return Bench::seconds(t);
        };
        // The first thumbnail on screen, from an empty cache each time.
        std::vector<double> first;
        // The cache is emptied before each of the five first-thumbnail runs.
        for (int run = 0; run < 5; ++run) {
            QDir(cacheRoot).removeRecursively();
            first.push_back(Bench::seconds(showThumbnails()));
        }
        // One cold opening gives firstOpening; the five that follow find every thumbnail in the
        // cache.
        QDir(cacheRoot).removeRecursively();
        const double firstOpening = showAll();
        std::vector<double> again;
        for (int run = 0; run < 5; ++run)
            again.push_back(showAll());
        // The window is deleted before the djpeg runs, so they do not compete with it.
        delete w;

        std::vector<double> peerFirst;
        const QString one = QStringLiteral("djpeg -scale 1/8 -outfile /dev/null '%1'").arg(files.first());
        QStringList each;
        for (const QString &file : files)
            each << QStringLiteral("djpeg -scale 1/8 -outfile /dev/null '%1'").arg(file);
        for (int run = 0; run < 5; ++run)
            peerFirst.push_back(Bench::timeShell(one));
        // All 200 djpeg runs happen in one shell, one after another, timed once, including that
        // shell's start-up.
        const double peerAll = Bench::timeShell(each.join(QStringLiteral("; ")));
        const double f = Bench::median(first), second = Bench::median(again);
        // For example, 6 s for our first opening against 12 s for djpeg gives 0.5, within the 0.6
        // limit.
        const double ratio = firstOpening / peerAll;
        std::printf(
            "first thumbnail on screen: %.3f s (target < %.1f s) %s; djpeg -scale 1/8 of one file: %.3f s; "
            "ratio %.2f\n",
            f, kFirstThumbnailTarget, f < kFirstThumbnailTarget ? "OK" : "ABOVE TARGET",
            Bench::median(peerFirst), f / Bench::median(peerFirst));
        // The core count is printed next to the figures because the sequential peer uses one core.
        std::printf("all %d thumbnails, first opening (%d cores): %.3f s; djpeg -scale 1/8 over the same files one "
                    "after the other: %.3f s; ratio %.2f (target <= %.1f) %s\n",
                    kPictures, QThread::idealThreadCount(), firstOpening, peerAll, ratio, kAllThumbnailsRatio,
                    ratio <= kAllThumbnailsRatio ? "OK" : "ABOVE TARGET");
        std::printf("all %d thumbnails, second opening (cache): %.3f s median (target < %.1f s) %s\n", kPictures,
                    second, kSecondOpeningTarget, second < kSecondOpeningTarget ? "OK" : "ABOVE TARGET");
        // Only the first-thumbnail median, the first-opening ratio and the cached median feed ok;
        // the single-file djpeg ratio is printed only.
        ok = ok && f < kFirstThumbnailTarget && ratio <= kAllThumbnailsRatio && second < kSecondOpeningTarget;
    }
    return ok ? 0 : 1;
}
