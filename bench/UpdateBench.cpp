// The master update of a 50 MB catalogue (anonymous download over loopback, the ZIP
// read to its end, the checks, the swap and the reopening) against curl downloading
// the same master.zip plus unzip extracting it, in the same run.
#include "BenchSupport.h"

#include "ConnectionSettings.h"
#include "DM.h"
#include "ScriptedInteraction.h"
#include "Sql.h"
#include "Updates.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Deleting any existing row for the key before inserting leaves exactly one konfigurace row
// holding the new value, whether or not the key was already there.
void setMaster(TDM &dm, const QString &key, const QString &value)
{
    Sql::run(dm.masterDb(), QStringLiteral("delete from konfigurace where KOD=:k"), {{"k", key}});
    Sql::run(dm.masterDb(), QStringLiteral("insert into konfigurace (KOD, HODNOTA) values (:k, :v)"),
             {{"k", key}, {"v", value}});
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // A first argument that is not a number gives 0 through toInt, so the catalogue then gets no
    // filler rows at all.
    const int megabytes = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 50;
    const QString source = QStringLiteral(PIXLANE_SOURCE_DIR);
    QTemporaryDir work(QDir::currentPath() + QStringLiteral("/pixlane-bench-XXXXXX"));
    const QString root = work.path();
    const QString home = root + QStringLiteral("/home/");
    const QString ftpHome = root + QStringLiteral("/ftp/");
    const QString download = ftpHome + QStringLiteral("Download/LUMORA/");
    QDir().mkpath(download);
    if (QProcess::execute(source + QStringLiteral("/scripts/make-home"), {home}) != 0)
        return 1;

    // The new catalogue: the demo one with a DATUMDB of its own and megabytes of
    // incompressible rows, packed with zip as the laboratory would.
    const QString bigMaster = root + QStringLiteral("/Master.mdb");
    // The demo catalogue of the home that make-home just created is the starting point; the copy
    // is changed, not the home's own file.
    QFile::copy(home + QStringLiteral("Master.mdb"), bigMaster);
    {
        // A named connection keeps this work apart from the default connection, and the enclosing
        // block destroys the handle before removeDatabase drops the name.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench"));
        db.setDatabaseName(bigMaster);
        if (!db.open())
            return 1;
        // This date is the marker checked after the timed updates, to prove the client really
        // swapped in the new catalogue.
        Sql::run(db, QStringLiteral("update konfigurace set HODNOTA='2030-01-01' where KOD='DATUMDB'"));
        Sql::run(db, QStringLiteral("create table vypln (x blob)"));
        // One transaction around all the inserts, so the filler is committed once rather than row
        // by row.
        Sql::Transaction tx(db);
        // Sixteen rows of 65536 random bytes make one megabyte, so the default of 50 gives 800
        // rows; random blobs keep zip from shrinking the archive.
        for (int i = 0; i < megabytes * 16; ++i)
            Sql::run(db, QStringLiteral("insert into vypln values (randomblob(65536))"));
        tx.commit();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench"));
    // Zipping from inside root stores the entry as the bare name Master.mdb, the layout of the
    // file the update then downloads.
    if (QProcess::execute(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("cd '%1' && zip -q '%2' Master.mdb")
                                                                             .arg(root, download + QStringLiteral("master.zip"))}) != 0)
        return 1;
    std::printf("master.zip: %.1f MB (Master.mdb %.1f MB)\n", QFileInfo(download + QStringLiteral("master.zip")).size() / 1e6,
                QFileInfo(bigMaster).size() / 1e6);

    // The FTP server of the transfer tests; its anonymous login reads this folder.
    QProcess ftp;
    ftp.start(QStringLiteral("/usr/bin/python3"),
              {source + QStringLiteral("/tests/transfer/ftp_server.py"), ftpHome, QStringLiteral("lab"), QStringLiteral("heslo"),
               QStringLiteral("30000"), QStringLiteral("60000"), root + QStringLiteral("/ftp.log")});
    // The server's first line of output is taken as its port; it is written to FTPPORT as text.
    if (!ftp.waitForStarted(10000) || !ftp.waitForReadyRead(20000))
        return 1;
    const QString port = QString::fromLatin1(ftp.readLine().trimmed());

    ScriptedInteraction ui;
    TDM dm(home, ui);
    dm.Start();
    setMaster(dm, QStringLiteral("FTPHOST"), QStringLiteral("127.0.0.1"));
    setMaster(dm, QStringLiteral("FTPPORT"), port);
    // The connection settings are loaded only after FTPHOST and FTPPORT are written, so the
    // updater reaches this loopback server.
    const ConnectionSettings settings = LoadConnectionSettings(dm);
    Updates updates(dm, settings, nullptr);

    // Each of the three measured runs performs the whole update, from the download to reopening
    // the swapped catalogue.
    const Bench::Stats ours = Bench::measure(3, [&] {
        QElapsedTimer t;
        t.start();
        updates.DownloadMasterDatabase();
        return Bench::seconds(t);
    });
    // Exits with 1 unless the marker date came through, so a run that never replaced the catalogue
    // is not reported as a time.
    if (dm.GetMasterConfig(QStringLiteral("DATUMDB")) != QLatin1String("2030-01-01"))
        return 1;
    const QString peerDir = root + QStringLiteral("/peer");
    QDir().mkpath(peerDir);
    // The comparison downloads the same archive anonymously and extracts it into its own folder,
    // overwriting the previous round's files.
    const QString peer = QStringLiteral("curl -s -o '%1/master.zip' ftp://anonymous:x@127.0.0.1:%2/Download/LUMORA/master.zip"
                                        " && unzip -o -q '%1/master.zip' -d '%1'")
                             .arg(peerDir, port);
    const Bench::Stats theirs = Bench::measure(3, [&] { return Bench::timeShell(peer); });
    Bench::report("master update", ours.median, "curl + unzip", theirs.median, 1.5);
    // The server process is ended and reaped before a normal exit.
    ftp.kill();
    ftp.waitForFinished(5000);
    return 0;
}
