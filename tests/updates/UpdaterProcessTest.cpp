/*
 * Runs the real updater program as a child process against a temporary portable program folder and
 * checks what it leaves on disk. SetUp builds the folder, package writes and signs the ZIP, start
 * launches the updater unattended, and finish collects its exit code and stderr, so each test
 * calls them in that order. One test holds the client lock to show that the updater waits for it.
 * The other caps file size so that extraction fails, and expects an unchanged tree.
 */
#include "ClientLock.h"
#include "UpdateSupport.h"

#include <QLockFile>
#include <QProcessEnvironment>
#include <QThread>

#include <sys/resource.h>

namespace {

// A real portable program folder (a blank in its path) with the real updater in it,
// a stub client that records how it was started, and the tests' signing key.
class UpdaterProcess : public ::testing::Test
{
protected:
    // Declared before folder, because members are initialised in declaration order and folder's
    // initialiser reads parent's path.
    QTemporaryDir parent;
    QString folder = parent.path() + QStringLiteral("/Program Pixlane/");
    TestKeys keys = TestKeys::generate();
    QProcess updater;
    QString stderrText;

    void SetUp() override
    {
        QDir().mkpath(folder);
        ASSERT_TRUE(QFile::copy(QStringLiteral(PIXLANE_UPDATER_PROGRAM), folder + Updates::updaterName()));
        writeAll(folder + Updates::portableMarkerName(), "");
        keys.trustIn(folder);
        writeAll(folder + QStringLiteral("Pixlane"), "#!/bin/sh\necho starý\n", true);
        writeAll(folder + QStringLiteral("User.mdb"), "data uživatele");
    }

    void package(const QList<ZipEntry> &entries)
    {
        writeZip(folder + QStringLiteral("Pixlane.zip"), entries);
        keys.signFile(folder + QStringLiteral("Pixlane.zip"));
    }

    void start()
    {
        // The home folder is the program folder, as in a portable install.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("PIXLANE_HOME"));
        updater.setProcessEnvironment(env);
        updater.start(folder + Updates::updaterName(),
                      {QStringLiteral("--unattended"), QStringLiteral("Pixlane.zip"), QStringLiteral("Pixlane")});
        ASSERT_TRUE(updater.waitForStarted(10000));
    }

    // Returns -1 if the updater is still running after 60 s, -2 if it crashed, and otherwise its
    // exit code. Stderr is read only once the process has ended.
    int finish()
    {
        if (!updater.waitForFinished(60000))
            return -1;
        stderrText = QString::fromLocal8Bit(updater.readAllStandardError());
        return updater.exitStatus() == QProcess::NormalExit ? updater.exitCode() : -2;
    }

    // Writes to a temporary name and then renames it, so the test's polling loop never reads a
    // half-written restarted.txt.
    static QByteArray restartingClient()
    {
        // Records its folder and arguments, as the updater started it.
        return "#!/bin/sh\n{ pwd; for a in \"$@\"; do echo \"$a\"; done; } > restarted.tmp && mv restarted.tmp restarted.txt\n";
    }
};

TEST_F(UpdaterProcess, WaitsForTheRunningClientThenReplacesAndRestartsIt)
{
    package({{QStringLiteral("Pixlane"), restartingClient()}, {QStringLiteral("HELP/OfflineHelp.htm"), "nová nápověda"}});
    // This process plays the running client.
    auto running = ClientLock::hold(folder);
    ASSERT_TRUE(running);
    start();
    // Gives the updater time to act. While the lock is held it must still be running and must not
    // have touched the old client or created HELP.
    QThread::msleep(1500);
    EXPECT_EQ(updater.state(), QProcess::Running);
    EXPECT_EQ(readAll(folder + QStringLiteral("Pixlane")), QByteArray("#!/bin/sh\necho starý\n"));
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("HELP")));

    // Releasing the lock is what lets the waiting updater go on to replace and restart the client.
    running.reset(); // the client ends
    EXPECT_EQ(finish(), 0) << stderrText.toStdString();
    EXPECT_TRUE(stderrText.contains(QStringLiteral("Aktualizace proběhla v pořádku."))) << stderrText.toStdString();
    EXPECT_EQ(readAll(folder + QStringLiteral("Pixlane")), restartingClient());
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("Pixlane")).isExecutable());
    EXPECT_EQ(readAll(folder + QStringLiteral("HELP/OfflineHelp.htm")), QByteArray("nová nápověda"));
    EXPECT_EQ(readAll(folder + QStringLiteral("User.mdb")), QByteArray("data uživatele"));

    const QString restarted = folder + QStringLiteral("restarted.txt");
    QDeadlineTimer deadline(10000);
    while (!QFileInfo::exists(restarted) && !deadline.hasExpired())
        QThread::msleep(50);
    const QStringList lines = QString::fromUtf8(readAll(restarted)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Expects two lines: pwd, followed by the single argument "test" that the updater passed to
    // the restarted client.
    ASSERT_EQ(lines.size(), 2) << lines.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(QDir(lines[0]).canonicalPath(), QDir(folder).canonicalPath());
    EXPECT_EQ(lines[1], QStringLiteral("test"));
}

TEST_F(UpdaterProcess, ADiskFillingUpDuringExtractionLeavesTheOldProgram)
{
    package({{QStringLiteral("Pixlane"), restartingClient()}, {QStringLiteral("data/velky.bin"), QByteArray(2 << 20, 'v')}});
    // Taken over parent rather than folder, so the ZIP and its .sig are compared too.
    const auto before = snapshot(parent.path());
    // No file of this process may grow beyond 256 KiB: the large entry fails as on a full disk.
    updater.setChildProcessModifier([] {
        const rlimit limit{256 * 1024, 256 * 1024};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    });
    start();
    EXPECT_EQ(finish(), 1) << stderrText.toStdString();
    EXPECT_TRUE(stderrText.contains(QStringLiteral("Chyba při rozbalení souboru ! data/velky.bin : "))) << stderrText.toStdString();
    EXPECT_TRUE(stderrText.contains(QStringLiteral("Aktualizace nebyla úspěšná !")));
    EXPECT_EQ(snapshot(parent.path()), before);
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("restarted.txt")));
}

} // namespace
