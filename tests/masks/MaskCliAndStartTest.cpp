/*
 * Runs the mask command line and the client itself as separate processes against a test home and
 * checks what they print, how they exit and which INSTALOVANO flags end up in the master database.
 * runCli starts the CLI with PIXLANE_HOME set to the home and collects both output streams; the
 * MaskCli tests rely on MaskFixture for the catalogue, the file helpers and the flag reader.
 * ClientStart launches the client offscreen with automatic answers, keeps reading its standard
 * error while it waits, and reads flags through its own read-only connection while the client
 * runs.
 */
#include "MaskInstallFixture.h"

#include <QDeadlineTimer>
#include <QProcessEnvironment>
#include <QSqlDatabase>
#include <QThread>

#include <sys/mount.h>

namespace
{

// exitCode stays −1 when the process timed out or did not end normally, which no expected exit
// code matches.
struct CliResult {
    int exitCode = -1;
    QString out, err;
};

CliResult runCli(const QStringList &args, const QString &home)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PIXLANE_HOME"), home);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(PIXLANE_CLI_PROGRAM), args);
    // Two minutes at most; a timeout or crash returns the default result with exit code −1 and
    // empty output.
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit)
        return {};
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

using MaskCli = MaskFixture;

TEST_F(MaskCli, CheckPrintsEveryMaskAndStoresTheFlags)
{
    // A background file of exactly the recorded PODKLAD_VELIKOST makes mask 1 count as installed,
    // so the check prints it and stores its flag.
    write(maskFolder(1) + QStringLiteral("/VANOCE.PNG"),
          bytes(Sql::scalar(dm->masterDb(), QStringLiteral("select PODKLAD_VELIKOST from maska where ID=1"))
                    .toLongLong()));
    const CliResult r = runCli({QStringLiteral("mask"), QStringLiteral("check")}, home.path());
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // One tab-separated line per mask in ID order, each ending with a newline.
    EXPECT_EQ(r.out, QStringLiteral("1\tAno\n2\tNe\n3\tAno\n4\tNe\n5\tNe\n"));
    EXPECT_EQ(flag(1).toInt(), 1);
    EXPECT_EQ(flag(3).toInt(), 1);
}

TEST_F(MaskCli, DownloadNamesTheMasksThatFailedAndExitsWithTwo)
{
    const qint64 size =
        Sql::scalar(dm->masterDb(), QStringLiteral("select PODKLAD_VELIKOST from maska where ID=2"))
            .toLongLong();
    // The server copy for mask 2 has the recorded size, so downloading it succeeds and the local
    // copy matches byte for byte.
    write(serverFile(2, QStringLiteral("DOVOLENA.JPG")), bytes(size));

    const CliResult ok =
        runCli({QStringLiteral("mask"), QStringLiteral("download"), QStringLiteral("2")}, home.path());
    EXPECT_EQ(ok.exitCode, 0) << ok.err.toStdString();
    EXPECT_EQ(ok.out, QStringLiteral("2\tAno\n"));
    EXPECT_EQ(read(maskFolder(2) + QStringLiteral("/DOVOLENA.JPG")), bytes(size));
    EXPECT_EQ(flag(2).toInt(), 1);

    // The IDs are given as 5 then 2, yet the output is in ID order; one failed mask gives exit
    // code 2 while mask 2 is still downloaded and reported.
    const CliResult failed =
        runCli({QStringLiteral("mask"), QStringLiteral("download"), QStringLiteral("5"), QStringLiteral("2")},
               home.path());
    EXPECT_EQ(failed.exitCode, 2);
    EXPECT_EQ(failed.out, QStringLiteral("2\tAno\n5\tNe\n"));
    EXPECT_TRUE(failed.err.contains(QStringLiteral("maska 5 „Kalendář“"))) << failed.err.toStdString();
    // The batch-failed text appears exactly once in the error output.
    EXPECT_EQ(failed.err.count(MaskInstall::batchFailedText({})), 1);

    // An ID that is not a number is a usage error with exit code 3.
    const CliResult usage =
        runCli({QStringLiteral("mask"), QStringLiteral("download"), QStringLiteral("pět")}, home.path());
    EXPECT_EQ(usage.exitCode, 3);
}

// ---------------------------------------------------------------------------
// The client's start, as a real program.

class ClientStart : public ::testing::Test
{
protected:
    TestHome home;
    QTemporaryDir config;
    QProcess client;
    QString err;

    // A client left running by a failed assertion is killed so that it does not outlive the test.
    ~ClientStart() override
    {
        if (client.state() != QProcess::NotRunning) {
            client.kill();
            client.waitForFinished(5000);
        }
    }
    void start()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PIXLANE_HOME"), home.path());
        // Offscreen so no window needs a display, automatic answers so no question blocks the
        // start, and a private XDG_CONFIG_HOME so the client's settings stay out of the user's.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("PIXLANE_TEST_AUTOANSWER"), QStringLiteral("yes"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
        client.setProcessEnvironment(env);
        client.start(QStringLiteral(PIXLANE_CLIENT_EXE), {});
        ASSERT_TRUE(client.waitForStarted(10000));
    }
    // Waits until check() holds, reading the client's messages meanwhile.
    bool waitFor(const std::function<bool()> &check, int ms = 30000)
    {
        QDeadlineTimer deadline(ms);
        while (!deadline.hasExpired()) {
            // Waits at most 200 ms for output, so check() is retried several times a second even
            // when the client writes nothing.
            client.waitForReadyRead(200);
            err += QString::fromUtf8(client.readAllStandardError());
            if (check())
                return true;
            // A client that has exited will never make check() true, so the loop stops instead of
            // waiting out the deadline.
            if (client.state() == QProcess::NotRunning)
                return false;
        }
        return false;
    }
    // Reads one mask's flag straight from the file; −1 when the database cannot be opened, stays
    // busy past the 2-second timeout or has no such row.
    int flagOnDisk(int id)
    {
        const QString name = QStringLiteral("mask-start-check");
        int value = -1;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(home.file(QStringLiteral("Master.mdb")));
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=2000"));
            if (db.open()) {
                QSqlQuery q(db);
                if (q.exec(QStringLiteral("select INSTALOVANO from maska where ID=%1").arg(id)) && q.next())
                    value = q.value(0).toInt();
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
        return value;
    }
};

TEST_F(ClientStart, MarksTheInstalledMasks)
{
    // Only the file's name and length matter here; its content is filler.
    QDir().mkpath(home.file(QStringLiteral("masky/4")));
    {
        QFile f(home.file(QStringLiteral("masky/4/Frame-EN.png")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(86248, 'x'));
    }
    start();
    // Polled, because the client stores the flags some time after it starts; mask 1 gets no file
    // here and must stay 0.
    EXPECT_TRUE(waitFor([this] { return flagOnDisk(4) == 1 && flagOnDisk(3) == 1; })) << err.toStdString();
    EXPECT_EQ(flagOnDisk(1), 0);
}

TEST_F(ClientStart, AReadOnlyCatalogueIsReportedAndTheClientRuns)
{
    const QByteArray file = QFile::encodeName(home.file(QStringLiteral("Master.mdb")));
    // Bind-mounting the file onto itself and then remounting it read-only makes only Master.mdb
    // unwritable; where mounting is not allowed the test is skipped rather than failed.
    if (::mount(file.constData(), file.constData(), nullptr, MS_BIND, nullptr) != 0)
        GTEST_SKIP() << "cannot bind-mount here";
    // Detaches the mount on every way out of the test, skips and failed assertions included.
    struct Unmount {
        QByteArray file;
        ~Unmount() { ::umount2(file.constData(), MNT_DETACH); }
    } unmount{file};
    if (::mount(nullptr, file.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
        GTEST_SKIP() << "cannot make a read-only file here";

    start();
    // The warning must name Master.mdb and must not come as an error.
    ASSERT_TRUE(waitFor([this] { return err.contains(QStringLiteral("PIXLANE-MESSAGE warning: ")); }))
        << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("Master.mdb"))) << err.toStdString();
    EXPECT_FALSE(err.contains(QStringLiteral("PIXLANE-MESSAGE error"))) << err.toStdString();
    // Still running with its main window after the message.
    QThread::msleep(1000);
    EXPECT_EQ(client.state(), QProcess::Running);
    client.kill();
    client.waitForFinished(5000);
}

} // namespace
