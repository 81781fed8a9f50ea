// Recomputing the price of an order of 1,000 items, against the sqlite3
// command-line program computing the same aggregate over the same rows; and the
// order editor's opening read of those items.
#include "BenchSupport.h"

#include "DM.h"
#include "Orders.h"
#include "ScriptedInteraction.h"
#include "Sql.h"
#include "TArchiv.h"

#include <QCoreApplication>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// The number of items in the bench order, the runs per measurement, and the 50 ms target for the
// median RecalcPrice.
constexpr int kItems = 1000;
constexpr int kRuns = 20;
constexpr double kTargetSeconds = 0.050;

using Bench::Stats;

// Every figure in this file is the statistics over kRuns calls of the timing function.
Stats measure(const std::function<double()> &once) { return Bench::measure(kRuns, once); }

// One order with kItems items over the demo works, each with its archive row.
int makeOrder(TDM &dm)
{
    const QSqlDatabase db = dm.userDb();
    const int works[] = {101, 102, 103, 104, 105, 106, 107, 109, 600};
    Sql::Transaction tx(db);
    // The order is inserted inside the transaction, and its id is then read back as the largest
    // ZakazkaID.
    Sql::run(db, QStringLiteral("insert into zakazka (Kooperant, Prace, Typ, Special) values (:k, 102, 0, 1)"),
             {{"k", QStringLiteral("LUM-101")}});
    const int order = Sql::toInt(Sql::scalar(db, QStringLiteral("select max(ZakazkaID) from zakazka")));
    QSqlQuery archive = Sql::prepare(db, QStringLiteral("insert into archiv (Nazev, Popis, Pripona, Velikost, Sirka, Vyska) "
                                                        "values (:n, :p, '.jpg', :v, 3000, 2000)"));
    QSqlQuery item = Sql::prepare(db, QStringLiteral("insert into soubor (ZakazkaID, Poradi, Mnozstvi, ArchivID, Prace, "
                                                     "Modifikator) values (:z, :o, :m, :a, :w, 9)"));
    for (int i = 0; i < kItems; ++i) {
        // Each item first gets an archive row. Its Velikost grows by 977 per item, from 2,500,000
        // up to 3,476,023 at i = 999.
        archive.bindValue(QStringLiteral(":n"), QStringLiteral("IMG_%1").arg(i, 4, 10, QLatin1Char('0')));
        archive.bindValue(QStringLiteral(":p"), QStringLiteral("Dovolená, snímek %1").arg(i));
        archive.bindValue(QStringLiteral(":v"), 2'500'000 + i * 977);
        Sql::exec(archive);
        item.bindValue(QStringLiteral(":z"), order);
        item.bindValue(QStringLiteral(":o"), i + 1);
        // Quantities cycle from 0 to 6, so items 0, 7, 14 and so on, 143 of the 1000, have
        // quantity 0.
        item.bindValue(QStringLiteral(":m"), i % 7); // some at quantity 0
        // Each item points at the archive row inserted just before it.
        item.bindValue(QStringLiteral(":a"), archive.lastInsertId());
        item.bindValue(QStringLiteral(":w"), works[i % std::size(works)]); // 600 has no price row
        Sql::exec(item);
    }
    tx.commit();
    return order;
}

// Only the RecalcPrice call itself is timed.
double timeRecalc(Orders &orders, int order, int group, Money cd)
{
    QElapsedTimer t;
    t.start();
    orders.RecalcPrice(order, group, cd);
    return Bench::seconds(t);
}

// The editor's item query: every column of the items with their archive pictures.
double timeOpeningRead(const TDM &dm, int order, int *rows)
{
    QElapsedTimer t;
    t.start();
    QSqlQuery q = Sql::run(dm.userDb(),
                           QStringLiteral("select soubor.*, Archiv.Velikost as VelArch, Archiv.Nazev, Archiv.Popis, "
                                          "archiv.sirka, archiv.vyska from soubor "
                                          "left join Archiv on archiv.ArchivID=Soubor.ArchivID "
                                          "where zakazkaID=:ZakazkaID order by poradi"),
                           {{"ZakazkaID", order}});
    // Every column of every row is read and its non-null values counted, so the time includes
    // fetching the values and not just stepping the cursor.
    const int columns = q.record().count();
    int n = 0;
    qint64 touched = 0;
    while (q.next()) {
        for (int c = 0; c < columns; ++c)
            touched += q.value(c).isNull() ? 0 : 1;
        ++n;
    }
    *rows = n;
    static volatile qint64 sink;
    // Adding the count to a volatile static keeps the reads from being optimised away.
    sink = sink + touched; // the values must really be fetched
    return Bench::seconds(t);
}

// The same count, size, item total and handling as one statement of the sqlite3 program.
double timePeer(const QString &home, int order, int group, QByteArray *output = nullptr)
{
    // The order, the group and the master database path are passed as CLI parameters. Master.mdb
    // is attached so cenik can be joined by work and business group. Quantity-0 items give NULL in
    // the sum and in the max, which both skip NULLs. Items of work 600 find no cenik row and add
    // NULL as well.
    const QStringList args = {
        home + QStringLiteral("/User.mdb"),
        QStringLiteral("-cmd"), QStringLiteral(".parameter set :z %1").arg(order),
        QStringLiteral("-cmd"), QStringLiteral(".parameter set :g %1").arg(group),
        QStringLiteral("-cmd"), QStringLiteral(".parameter set :m %1/Master.mdb").arg(home),
        QStringLiteral("attach :m as m; "
                       "select count(*), sum(a.Velikost), sum(case when s.Mnozstvi > 0 then c.Cena * s.Mnozstvi end), "
                       "max(case when s.Mnozstvi > 0 then c.Rezie end) from soubor s "
                       "left join archiv a on a.ArchivID = s.ArchivID "
                       "left join m.cenik c on c.Prace = s.Prace and c.ID_Obch_Skupina = :g "
                       "where s.ZakazkaID = :z")};
    // The peer's time includes starting the sqlite3 process.
    QElapsedTimer t;
    t.start();
    QProcess p;
    p.start(QStringLiteral("sqlite3"), args);
    // A timeout of 60 s, or a nonzero exit, throws with sqlite3's stderr.
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        throw std::runtime_error("sqlite3 failed: " + p.readAllStandardError().toStdString());
    const double seconds = Bench::seconds(t);
    const QByteArray out = p.readAllStandardOutput().trimmed();
    if (out.isEmpty())
        throw std::runtime_error("sqlite3 printed nothing");
    if (output)
        *output = out;
    return seconds;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    try {
        QTemporaryDir work;
        const QString home = work.path() + QStringLiteral("/home");
        QProcess make;
        // Merged channels let the error message carry both the stdout and the stderr of make-home.
        make.setProcessChannelMode(QProcess::MergedChannels);
        make.start(QStringLiteral(PIXLANE_SOURCE_DIR "/scripts/make-home"), {home});
        if (!make.waitForFinished(60000) || make.exitCode() != 0)
            throw std::runtime_error("make-home failed: " + make.readAll().toStdString());
        ScriptedInteraction ui;
        TDM dm(home, ui);
        dm.Start();
        TArchiv archiv(dm);
        Orders orders(dm, archiv);
        const int order = makeOrder(dm);
        // The group is looked up for LUM-101, the Kooperant of the bench order.
        const int group = orders.BusinessGroup(QStringLiteral("LUM-101"));
        const Money cd = orders.CDPrice(group);

        const Stats ours = measure([&] { return timeRecalc(orders, order, group, cd); });
        const Stats peer = measure([&] { return timePeer(home, order, group); });
        int rows = 0;
        const Stats opening = measure([&] { return timeOpeningRead(dm, order, &rows); });

        // The figures mean something only if both sides computed the same thing.
        QByteArray peerOut;
        // One more, untimed, peer run captures the output, which list mode prints as
        // count|size|sum|handling.
        timePeer(home, order, group, &peerOut);
        const QList<QByteArray> f = peerOut.split('|');
        Money sum, handling;
        if (f.size() != 4 || !Money::parse(QString::fromLatin1(f[2]), &sum) || !Money::parse(QString::fromLatin1(f[3]), &handling))
            throw std::runtime_error("unexpected sqlite3 output: " + peerOut.toStdString());
        // Handling is added only when the item total is positive, and the CD price always. For
        // example, a sum of 100 with handling 20 and cd 5 gives 125, while a sum of 0 gives just
        // 5.
        const Money expected = sum + (sum > Money() ? handling : Money()) + cd;
        QSqlQuery stored = Sql::run(dm.userDb(), QStringLiteral("select Cena, Velikost, Souboru from zakazka where ZakazkaID=:z"),
                                    {{"z", order}});
        stored.next();
        const Money price = Money::fromVariant(stored.value(0));
        // The stored price, the size and the file count that RecalcPrice wrote must equal the
        // peer's fields 2 and 3, 1, and 0.
        if (price != expected || stored.value(1).toLongLong() != f[1].toLongLong() || stored.value(2).toInt() != f[0].toInt())
            throw std::runtime_error("RecalcPrice and sqlite3 disagree: " + peerOut.toStdString() + " vs price " +
                                     price.toString().toStdString());
        std::printf("RecalcPrice %d items: %.1f ms median (target < %.0f ms); ratio vs sqlite3 CLI aggregate: %.2f\n", kItems,
                    ours.median * 1e3, kTargetSeconds * 1e3, ours.median / peer.median);
        std::printf("  over %d runs: RecalcPrice min %.1f ms, max %.1f ms; sqlite3 CLI median %.1f ms (min %.1f, max %.1f); "
                    "price %s as sqlite3's\n",
                    kRuns, ours.min * 1e3, ours.max * 1e3, peer.median * 1e3, peer.min * 1e3, peer.max * 1e3,
                    qPrintable(price.toString()));
        std::printf("opening read of %d items (soubor left join archiv by Poradi): %.1f ms median (min %.1f, max %.1f)\n", rows,
                    opening.median * 1e3, opening.min * 1e3, opening.max * 1e3);
        // Exit 0 when the median is under kTargetSeconds, 1 when it is not, and 2 on any
        // exception.
        return ours.median < kTargetSeconds ? 0 : 1;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "price_bench: %s\n", e.what());
        return 2;
    }
}
