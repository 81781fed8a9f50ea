// Opening the collection-point chooser over a catalogue of 5,000 points, timed
// against the sqlite3 command-line program reading the same table.
#include "BenchSupport.h"
#include "CollectionPoints.h"
#include "DM.h"
#include "PixlaneError.h"
#include "ScriptedInteraction.h"
#include "Sql.h"
#include "TSbernaF.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// kRuns counted timings follow one uncounted warm-up; the chooser's median against kTargetSeconds
// decides the exit code.
constexpr int kPoints = 5000;
constexpr int kRuns = 15;
constexpr double kTargetSeconds = 0.3;

using Bench::Stats;

// Each Stats comes from 16 calls with 15 kept; the median is element 7 of the sorted 15.
Stats measure(const std::function<double()> &once) { return Bench::measure(kRuns, once); }

void makeHome(const QString &dir)
{
    QProcess p;
    // Merging the channels puts both stdout and stderr into the error text. A crash fails the
    // check through exitStatus, even when the exit code happens to be 0.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral(PIXLANE_SOURCE_DIR "/scripts/make-home"), {dir});
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw PixlaneError(QStringLiteral("make-home failed: ") + QString::fromLocal8Bit(p.readAll()));
}

// Public, enabled points spread evenly over the site's municipalities; returns one of their codes.
QString addPoints(const TDM &dm)
{
    const QSqlDatabase db = dm.masterDb();
    // Walks three levels of lokace: o is a municipality, d the row it sits in, and k the row above
    // that. k must sit in the site named by IDWEBU. Each result row gives the three keys bound
    // later to Kraj, Okres and Obec.
    QSqlQuery places = Sql::run(db,
                                QStringLiteral("select k.Klic, d.Klic, o.Klic from lokace o "
                                               "join lokace d on o.Umisteni = d.Klic "
                                               "join lokace k on d.Umisteni = k.Klic "
                                               "where o.Typ = 'Obec' and k.Umisteni = :site"),
                                {{"site", dm.GetMasterConfig(QStringLiteral("IDWEBU"))}});
    QList<QStringList> obce;
    while (places.next())
        obce.append({places.value(0).toString(), places.value(1).toString(), places.value(2).toString()});
    // Without a municipality the modulo in the insert loop would divide by zero, so an empty
    // result stops here.
    if (obce.isEmpty())
        throw PixlaneError(QStringLiteral("no municipalities in the demo catalogue"));

    // One transaction and one prepared statement, rebound per row, for all kPoints inserts.
    Sql::Transaction tx(db);
    QSqlQuery insert = Sql::prepare(
        db,
        QStringLiteral("insert into kooperant (Kooperant, Nazev, Ulice, Mesto, PSC, Telefon, Fax, EMail, "
                       "Kraj, Okres, Obec, Povolen, Verejny, ID_Obch_Skupina) values (:k, :n, :u, :m, :p, "
                       ":t, :f, :e, :kraj, :okres, :obec, 1, 1, 1)"));
    for (int i = 0; i < kPoints; ++i) {
        // Points go round-robin over the municipalities; with 40 of them, point 85 lands on index
        // 5.
        const QStringList &o = obce.at(i % obce.size());
        // Codes run from LUM-10000 to LUM-14999 for 5,000 points.
        insert.bindValue(QStringLiteral(":k"), QStringLiteral("LUM-%1").arg(10000 + i));
        insert.bindValue(QStringLiteral(":n"), QStringLiteral("Sběrna číslo %1").arg(i));
        insert.bindValue(QStringLiteral(":u"), QStringLiteral("Nádražní %1").arg(i % 300 + 1));
        insert.bindValue(QStringLiteral(":m"), QStringLiteral("Obec %1").arg(o.at(2)));
        insert.bindValue(QStringLiteral(":p"), QStringLiteral("100 00"));
        // Only the last three digits of i are used, zero-padded: i = 1234 gives "+420 200 000
        // 234".
        insert.bindValue(QStringLiteral(":t"),
                         QStringLiteral("+420 200 000 %1").arg(i % 1000, 3, 10, QLatin1Char('0')));
        // A null QString binds SQL NULL for the fax.
        insert.bindValue(QStringLiteral(":f"), QString());
        insert.bindValue(QStringLiteral(":e"), QStringLiteral("sberna%1@example.cz").arg(i));
        insert.bindValue(QStringLiteral(":kraj"), o.at(0));
        insert.bindValue(QStringLiteral(":okres"), o.at(1));
        insert.bindValue(QStringLiteral(":obec"), o.at(2));
        Sql::exec(insert);
    }
    // The returned code is 10000 + 5000 / 2, LUM-12500, one of the inserted points.
    tx.commit();
    // A point in the middle of the list of its municipality: the chooser positions on it.
    return QStringLiteral("LUM-%1").arg(10000 + kPoints / 2);
}

// Constructed (guide on its first entries, then positioned on the code) and shown.
double openChooser(TDM &dm, const QString &code)
{
    // The time covers construction, show and one processEvents pass, which includes positioning on
    // code. The delete comes after the reading and is not counted.
    QElapsedTimer t;
    t.start();
    auto *dialog = new TSbernaF(dm, code);
    dialog->show();
    QCoreApplication::processEvents();
    const double seconds = t.nsecsElapsed() / 1e9;
    // Each run builds a fresh dialog, so no widget state carries over between timings.
    delete dialog;
    return seconds;
}

// Output goes to the null device, so terminal or pipe cost is not timed. The timer starts before
// the process, so sqlite3's own start-up counts.
double sqliteFullScan(const QString &master)
{
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer t;
    t.start();
    p.start(QStringLiteral("sqlite3"), {master, QStringLiteral("select * from kooperant")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        throw PixlaneError(QStringLiteral("sqlite3 failed"));
    return t.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char **argv)
{
    // offscreen is set only when no platform is chosen, and before QApplication, which picks the
    // platform plugin at construction.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The offscreen platform complains once per window shown; that would bury the figures.
    static const QtMessageHandler previous = qInstallMessageHandler(nullptr);
    // previous is a static local so this capture-less lambda, which must convert to a plain
    // handler pointer, can still forward every other message to it.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context, const QString &text) {
        if (!text.contains(QLatin1String("propagateSizeHints")))
            previous(type, context, text);
    });
    QApplication app(argc, argv);
    try {
        // The temporary folder is removed on scope exit, on the PixlaneError path too.
        QTemporaryDir dir;
        if (!dir.isValid())
            throw PixlaneError(QStringLiteral("no temporary folder"));
        makeHome(dir.path());
        ScriptedInteraction ui;
        TDM dm(dir.path(), ui);
        dm.Start();
        const QString code = addPoints(dm);
        // Counts every kooperant row, including any that make-home put there, so total may exceed
        // kPoints.
        const int total =
            Sql::scalar(dm.masterDb(), QStringLiteral("select count(*) from kooperant")).toInt();

        // The first measurement runs before any search state is set.
        const Stats chooser = measure([&] { return openChooser(dm, code); });
        const QString master = dm.homeFolder() + QStringLiteral("Master.mdb");
        const Stats peer = measure([&] { return sqliteFullScan(master); });

        // The search result is kept between calls, so the grid may come back with every point.
        CollectionPoints points(dm);
        // The kept search belongs to this dm. It is filled from find with an empty string, marked
        // done and set to its first row, so the third measurement opens the chooser with that
        // state in place.
        PointSearch &last = CollectionPoints::lastSearch(dm);
        last.rows = points.find(QString());
        last.done = true;
        last.current = 0;
        const Stats withSearch = measure([&] { return openChooser(dm, code); });

        // The ratio divides the chooser's median by sqlite3's median over the same number of runs.
        std::printf(
            "chooser open %d points: %.3f s median (target < %.1f s); ratio vs sqlite3 CLI full scan: %.1f\n",
            kPoints, chooser.median, kTargetSeconds, chooser.median / peer.median);
        std::printf(
            "  noise over %d runs: chooser min %.3f s, max %.3f s; sqlite3 CLI (%d rows) median %.3f s, "
            "min %.3f s, max %.3f s\n",
            kRuns, chooser.min, chooser.max, total, peer.median, peer.min, peer.max);
        std::printf("  with the last search of %lld rows kept: %.3f s median (min %.3f s, max %.3f s)\n",
                    static_cast<long long>(last.rows.size()), withSearch.median, withSearch.min,
                    withSearch.max);
        // 0 when the median is under target, 1 when above, and 2 below for a PixlaneError.
        return chooser.median < kTargetSeconds ? 0 : 1;
    } catch (const PixlaneError &e) {
        std::fprintf(stderr, "chooser_bench: %s\n", e.what());
        return 2;
    }
}
