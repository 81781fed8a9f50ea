// Sending an order of 200 files of 8 MB to a local FTP server through the
// transfer run, against curl -T uploading the same files over one connection to
// the same server in the same run. The laboratory's HTTP service is the tests'
// scripted stand-in; its "offline/test_file" never matches, so every file goes.
//
// curl 7.88 of Debian 12 itself sits a second now and then before a file's data
// connection (the run polls libcurl itself and does not), so the ratio can be
// well below 1; the line of each round says where the run's time went.
//
// Usage: transfer_bench [--quick] [--files N] [--megabytes M] [--rounds R]
//   --quick   20 files instead of 200
//   --rounds  how many fresh orders are sent, each by curl and then by the run;
//             the medians are compared
#include "BenchSupport.h"

#include "Crypt32.h"
#include "DM.h"
#include "LabStandIn.h"
#include "Orders.h"
#include "ScriptedInteraction.h"
#include "Sql.h"
#include "TArchiv.h"
#include "TransferEngine.h"
#include "Utils.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <limits>

namespace {

// What the window does with every notification (the texts of both bars), and
// where the time of each file goes: from "Odesílám soubor" to its first byte on
// the wire (test_file, EPSV, STOR) and from there to the server's 226.
class LabelObserver : public TransferObserver
{
public:
    qint64 notifications = 0;
    double beforeFirstByte = 0, moving = 0;
    QString progress, progressAll, speedText;

    void reset() { notifications = 0, beforeFirstByte = moving = 0; }
    void operation(const QString &text) override
    {
        if (!m_clock.isValid())
            m_clock.start();
        if (text == QStringLiteral("Odesílám soubor")) {
            m_fileStart = m_clock.nsecsElapsed();
            m_firstByte = 0;
        }
    }
    void transferEnded() override
    {
        if (m_firstByte)
            moving += double(m_clock.nsecsElapsed() - m_firstByte) / 1e9;
        m_firstByte = 0;
    }
    void fileProgress(qint64 done, qint64 maximum) override
    {
        if (done > 0 && m_fileStart) {
            m_firstByte = m_clock.nsecsElapsed();
            beforeFirstByte += double(m_firstByte - m_fileStart) / 1e9;
            m_fileStart = 0;
        }
        ++notifications;
        progress = FormatSize(qint32(std::min<qint64>(done, std::numeric_limits<qint32>::max()))) + QStringLiteral(" / ") +
                   FormatSize(qint32(std::min<qint64>(maximum, std::numeric_limits<qint32>::max())));
    }
    void totalProgress(qint64 done, qint64 maximum) override
    {
        progressAll = FormatSize(qint32(std::min<qint64>(done, std::numeric_limits<qint32>::max()))) + QStringLiteral(" / ") +
                      FormatSize(qint32(std::min<qint64>(maximum, std::numeric_limits<qint32>::max())));
    }
    void speed(double kilobytesPerSecond) override { speedText = TransferEngine::speedText(kilobytesPerSecond); }

private:
    QElapsedTimer m_clock;
    qint64 m_fileStart = 0, m_firstByte = 0;
};

// tests/transfer/ftp_server.py: pyftpdlib through the system Python, one user.
class FtpServer
{
public:
    FtpServer(const QString &home, const QString &log)
    {
        m_process.start(QStringLiteral("/usr/bin/python3"),
                        {QStringLiteral(PIXLANE_SOURCE_DIR "/tests/transfer/ftp_server.py"), home, QStringLiteral("bench"),
                         QStringLiteral("bench-heslo"), QStringLiteral("41000"), QStringLiteral("42999"), log});
        if (!m_process.waitForStarted(10000))
            throw std::runtime_error("cannot start /usr/bin/python3");
        QDeadlineTimer deadline(20000);
        while (!m_process.canReadLine() && !deadline.hasExpired() && m_process.state() == QProcess::Running)
            m_process.waitForReadyRead(200);
        port = quint16(m_process.readLine().trimmed().toUInt());
        if (port == 0)
            throw std::runtime_error("the FTP server did not start (python3-pyftpdlib installed?): " +
                                     m_process.readAllStandardError().toStdString());
    }
    ~FtpServer()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    quint16 port = 0;

private:
    QProcess m_process;
};

void syncDisks() { QProcess::execute(QStringLiteral("sync"), {}); }

void setMaster(TDM &dm, const QString &key, const QString &value)
{
    Sql::run(dm.masterDb(), QStringLiteral("delete from konfigurace where KOD=:k"), {{"k", key}});
    Sql::run(dm.masterDb(), QStringLiteral("insert into konfigurace (KOD, HODNOTA) values (:k, :v)"), {{"k", key}, {"v", value}});
}

// A confirmed order of `count` pictures of `bytes` each, each with its own content.
int makeOrder(TDM &dm, Orders &orders, int count, qint64 bytes)
{
    dm.SetConfig(QStringLiteral("KOOPERANT"), QStringLiteral("LUM-101"));
    const int order = orders.CreateOrder(Orders::Normal, {});
    Sql::run(dm.userDb(), QStringLiteral("update zakazka set Zakaznik='Bench', EMail='b@example.cz' where ZakazkaID=:z"),
             {{"z", order}});
    QByteArray content(bytes, Qt::Uninitialized);
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(content.data()), content.size() / 4);
    Sql::Transaction tx(dm.userDb());
    for (int i = 0; i < count; ++i) {
        const int picture =
            Sql::run(dm.userDb(),
                     QStringLiteral("insert into archiv (Nazev, Pripona, Velikost, Sirka, Vyska) values (:n, '.jpg', :v, 3400, 2600)"),
                     {{"n", QStringLiteral("IMG_%1.JPG").arg(i, 4, 10, QLatin1Char('0'))}, {"v", bytes}})
                .lastInsertId()
                .toInt();
        std::memcpy(content.data(), &i, sizeof i);
        QFile f(dm.ArchivePath + QString::number(picture) + QStringLiteral(".jpg"));
        if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size())
            throw std::runtime_error("cannot write the archive");
        Sql::run(dm.userDb(),
                 QStringLiteral("insert into soubor (ZakazkaID, Poradi, Mnozstvi, ArchivID, Prace, Modifikator) "
                                "values (:z, :p, 1, :a, 102, 0)"),
                 {{"z", order}, {"p", i + 1}, {"a", picture}});
    }
    tx.commit();
    orders.ConfirmOrder(order);
    return order;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int count = 200, rounds = 1;
    qint64 megabytes = 8;
    const QStringList args = app.arguments().mid(1);
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--quick"))
            count = 20;
        else if (args[i] == QLatin1String("--files") && i + 1 < args.size())
            count = args[++i].toInt();
        else if (args[i] == QLatin1String("--megabytes") && i + 1 < args.size())
            megabytes = args[++i].toLongLong();
        else if (args[i] == QLatin1String("--rounds") && i + 1 < args.size())
            rounds = std::max(1, args[++i].toInt());
        else {
            std::fprintf(stderr, "usage: transfer_bench [--quick] [--files N] [--megabytes M] [--rounds R]\n");
            return 2;
        }
    }
    const qint64 bytes = megabytes * 1024 * 1024;

    QTemporaryDir work(QDir::currentPath() + QStringLiteral("/pixlane-bench-XXXXXX"));
    const QString root = work.path();
    const QString home = root + QStringLiteral("/home");
    // The server's side lives in memory where it can: the disk's write-back of
    // one side's gigabytes would otherwise stall the other side's uploads.
    QTemporaryDir shm(QStringLiteral("/dev/shm/pixlane-bench-XXXXXX"));
    const QString server = shm.isValid() ? shm.path() : root + QStringLiteral("/server");
    QDir().mkpath(server + QStringLiteral("/upload/curl"));
    {
        QProcess make;
        make.start(QStringLiteral(PIXLANE_SOURCE_DIR "/scripts/make-home"), {home});
        if (!make.waitForFinished(-1) || make.exitCode() != 0)
            return 1;
    }

    FtpServer ftp(server, root + QStringLiteral("/ftp.log"));
    LabStandIn lab;
    lab.setHandler([&](const LabStandIn::Request &r) -> LabStandIn::Reply {
        static int next = 7001;
        const QByteArray path = r.path();
        if (path == "offline/new") {
            const int n = next++;
            QDir().mkpath(server + QStringLiteral("/upload/") + QString::number(n));
            return {202, QByteArray::number(n)};
        }
        if (path == "offline/test_file")
            return {202, "-1"}; // never the local size: every file is sent
        if (path == "offline/finish")
            return {202, "OK"};
        return {404, "unknown"};
    });

    ScriptedInteraction ui;
    TDM dm(home, ui);
    dm.Start();
    TArchiv archiv(dm);
    Orders orders(dm, archiv);
    setMaster(dm, QStringLiteral("URL"), lab.url());
    setMaster(dm, QStringLiteral("FTPHOST"), QStringLiteral("127.0.0.1"));
    setMaster(dm, QStringLiteral("FTPPORT"), QString::number(ftp.port));
    setMaster(dm, QStringLiteral("FTPUSER"), QStringLiteral("bench"));
    setMaster(dm, QStringLiteral("FTPPASSWORD"), ScramblePassword(QStringLiteral("bench-heslo"), dm.scramblerKeys()));
    setMaster(dm, QStringLiteral("FTPDBDIR"), QStringLiteral("/upload/"));

    LabelObserver observer;
    TransferEngine engine(dm, archiv, &observer);
    engine.loadSettings();

    std::printf("%d files of %lld MB over loopback FTP (pyftpdlib, receiving into %s), %d round(s)\n", count, megabytes,
                qPrintable(server), rounds);
    std::fflush(stdout);
    std::vector<double> ours, theirs;
    for (int round = 0; round < rounds; ++round) {
        // Every round sends a fresh order: a sent order's files are gone.
        const int order = makeOrder(dm, orders, count, bytes);
        const QString package = dm.TransferPath + QString::number(order) + QLatin1Char('/');
        QStringList names;
        QSqlQuery q = Sql::run(dm.userDb(), QStringLiteral("select SouborID from soubor where ZakazkaID=:z order by Poradi"),
                               {{"z", order}});
        while (q.next())
            names << QStringLiteral("o%1.jpg").arg(q.value(0).toInt());

        // One curl, one connection, every file of the package (the page cache is as warm for both).
        const QString command = QStringLiteral("cd '%1' && curl -sS --user bench:bench-heslo -T '{%2}' ftp://127.0.0.1:%3/upload/curl/")
                                    .arg(package, names.join(QLatin1Char(',')))
                                    .arg(ftp.port);
        syncDisks();
        theirs.push_back(Bench::timeShell(command));
        QDir(server + QStringLiteral("/upload/curl")).removeRecursively();
        QDir().mkpath(server + QStringLiteral("/upload/curl"));
        syncDisks();

        QElapsedTimer t;
        t.start();
        const TransferEngine::RunResult result = engine.run();
        ours.push_back(Bench::seconds(t));
        if (result != TransferEngine::RunResult::Succeeded) {
            std::fprintf(stderr, "the run failed: %s\n", ui.texts().join(QLatin1Char('|')).toUtf8().constData());
            return 1;
        }
        std::printf("round %d: curl -T %.3f s, run %.3f s (%.0f MB/s); in the run %.3f s before the files' first bytes, "
                    "%.3f s moving them, %lld progress notifications\n",
                    round + 1, theirs.back(), ours.back(), double(count) * double(megabytes) / ours.back(),
                    observer.beforeFirstByte, observer.moving, static_cast<long long>(observer.notifications));
        std::fflush(stdout);
        observer.reset();
        ui.clear();
        // What the server received is not needed again.
        QDir(server + QStringLiteral("/upload")).removeRecursively();
        QDir().mkpath(server + QStringLiteral("/upload/curl"));
    }
    Bench::report("transfer run", Bench::median(ours), "curl -T", Bench::median(theirs), 1.15);
    return 0;
}
