// Importing 200 large JPEGs against cp of the same files, and confirming an order
// of them (package written) against cp -r of the same files.
#include "BenchSupport.h"

#include "DM.h"
#include "Orders.h"
#include "ScriptedInteraction.h"
#include "Sql.h"
#include "TArchiv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // A missing argument gives 200 files. A non-numeric one gives 0 from toInt, yet IMG_0000 is
    // still written below, because only the copy loop depends on count.
    const int count = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 200;
    const QString source = QStringLiteral(PIXLANE_SOURCE_DIR);
    // The work folder is made under the current directory rather than the system temporary
    // location, so both sides write to the same disk. QTemporaryDir removes it when main returns.
    QTemporaryDir work(QDir::currentPath() + QStringLiteral("/pixlane-bench-XXXXXX"));
    const QString root = work.path();
    const QString home = root + QStringLiteral("/home");
    // make-home builds the home folder that TDM opens below; any non-zero exit stops the benchmark
    // with 1.
    if (QProcess::execute(source + QStringLiteral("/scripts/make-home"), {home}) != 0)
        return 1;

    // One noisy 3400 × 2600 JPEG at high quality is about 8 MB; the others are its copies.
    const QString pictures = root + QStringLiteral("/pictures");
    QDir().mkpath(pictures);
    {
        // Every pixel is independent random colour with the alpha byte forced to opaque, so JPEG
        // finds nothing to compress and the file stays large.
        QImage img(3400, 2600, QImage::Format_RGB32);
        auto *rng = QRandomGenerator::global();
        for (int y = 0; y < img.height(); ++y) {
            auto *line = reinterpret_cast<quint32 *>(img.scanLine(y));
            for (int x = 0; x < img.width(); ++x)
                line[x] = 0xFF000000u | (rng->generate() & 0x00FFFFFFu);
        }
        img.save(pictures + QStringLiteral("/IMG_0000.JPG"), "jpg", 97);
    }
    // Names are zero-padded to four digits, so i = 7 gives IMG_0007.JPG, and 200 files end at
    // IMG_0199.JPG.
    for (int i = 1; i < count; ++i)
        QFile::copy(pictures + QStringLiteral("/IMG_0000.JPG"), pictures + QStringLiteral("/IMG_%1.JPG").arg(i, 4, 10, QLatin1Char('0')));
    std::printf("%d files of %.1f MB each\n", count, QFileInfo(pictures + QStringLiteral("/IMG_0000.JPG")).size() / 1048576.0);

    Bench::dropPageCacheIfPossible();
    // timeShell throws if cp exits non-zero. The single quotes keep paths with spaces intact.
    const double cpTime = Bench::timeShell(QStringLiteral("mkdir -p '%1/cp' && cp '%2'/*.JPG '%1/cp/'").arg(root, pictures));

    ScriptedInteraction ui;
    TDM dm(home, ui);
    dm.Start();
    TArchiv archiv(dm);
    Orders orders(dm, archiv);
    Bench::dropPageCacheIfPossible();
    // The timer starts after TDM, TArchiv and Orders are set up, so start-up cost is left out of
    // the import figure.
    QElapsedTimer t;
    t.start();
    // Sorted by name, so ids, and the Poradi numbers given from them later, follow the IMG_0000 …
    // order.
    const QStringList files = QDir(pictures).entryList({QStringLiteral("*.JPG")}, QDir::Files, QDir::Name);
    QList<int> ids;
    for (const QString &f : files)
        ids << archiv.ImportPicture(pictures + QLatin1Char('/') + f);
    const double importTime = Bench::seconds(t);
    // report only prints OK or ABOVE TARGET; main returns 0 whatever the ratios.
    Bench::report("import", importTime, "cp", cpTime, 1.3);

    dm.SetConfig(QStringLiteral("KOOPERANT"), QStringLiteral("LUM-101"));
    const int order = orders.CreateOrder(Orders::Normal, {});
    Sql::run(dm.userDb(), QStringLiteral("update zakazka set Zakaznik='Bench', EMail='b@example.cz' where ZakazkaID=:z"), {{"z", order}});
    {
        // All item rows go in one transaction; Poradi runs 1, 2, … in import order.
        Sql::Transaction tx(dm.userDb());
        int poradi = 0;
        for (int id : ids)
            Sql::run(dm.userDb(), QStringLiteral("insert into soubor (ZakazkaID, Poradi, Mnozstvi, ArchivID, Prace, Modifikator) "
                                                 "values (:z, :p, 1, :a, 102, 0)"),
                     {{"z", order}, {"p", ++poradi}, {"a", id}});
        tx.commit();
    }
    Bench::dropPageCacheIfPossible();
    // The peer copies the whole archive folder before the confirm runs, with the cache dropped
    // before each side.
    const double cprTime = Bench::timeShell(QStringLiteral("cp -r '%1' '%2/cpr'").arg(dm.ArchivePath, root));
    Bench::dropPageCacheIfPossible();
    t.restart();
    orders.ConfirmOrder(order);
    const double confirmTime = Bench::seconds(t);
    Bench::report("confirm (package written)", confirmTime, "cp -r", cprTime, 1.5);
    return 0;
}
