/*
 * Runs the built client as a separate process against a prepared home folder and judges it by its
 * exit code, run time and the message lines it writes to standard error. runClient sets the home,
 * an offscreen platform, automatic answers and a config folder, then waits for a set time and
 * kills the client if it is still running. The parameterized test spoils the home in one of five
 * ways and expects exactly one error after the splash, exit code 1, and no file changed or added.
 * The other tests expect a good home, or a bad translation choice, to keep the client running past
 * the splash without any message.
 */
#include "DM.h"
#include "DatabaseFixtures.h"
#include "TestHome.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

// The client started as a real program against a prepared home folder. Boxes are
// answered by PIXLANE_TEST_AUTOANSWER and come back as "PIXLANE-MESSAGE" lines.
namespace
{

// exitCode stays -1 when the client was killed, crashed or did not finish.
struct ClientRun {
    bool finished = false;
    int exitCode = -1;
    qint64 elapsedMs = 0;
    QStringList messages;
};

// The client's settings live in configDir, or in a fresh folder when none is given.
ClientRun runClient(const QString &home, int waitMs, const QString &configDir = {})
{
    // Lives until return, so the fallback config folder exists for the whole run and is removed
    // afterwards.
    QTemporaryDir config;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PIXLANE_HOME"), home);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("PIXLANE_TEST_AUTOANSWER"), QStringLiteral("yes"));
    // A fresh config folder keeps the user's own settings out of the run.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), configDir.isEmpty() ? config.path() : configDir);
    QProcess client;
    client.setProcessEnvironment(env);
    QElapsedTimer timer;
    timer.start();
    client.start(QStringLiteral(PIXLANE_CLIENT_EXE), {});
    EXPECT_TRUE(client.waitForStarted(10000));
    ClientRun run;
    // false when the client had not finished within waitMs, which is what the good-start tests
    // want.
    run.finished = client.waitForFinished(waitMs);
    run.elapsedMs = timer.elapsed();
    if (!run.finished) {
        client.kill();
        client.waitForFinished(5000);
    } else {
        // A crash is recorded as -1, not as whatever exit code the process reports.
        run.exitCode = client.exitStatus() == QProcess::NormalExit ? client.exitCode() : -1;
    }
    for (const QString &line : QString::fromUtf8(client.readAllStandardError()).split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("PIXLANE-MESSAGE ")))
            run.messages << line.mid(16);
    return run;
}

QByteArray digest(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

struct FailedStart {
    const char *name;
    bool databases; // start from a made home, or from an empty folder
    // spoil breaks the prepared home before the run; a failed ASSERT inside it returns from the
    // lambda only, and the failure is still recorded.
    std::function<void(const TestHome &)> spoil;
    QString message; // empty: whatever the driver says, but not a missing-file message
};

// Lets gtest print each case by its name instead of its raw bytes.
void PrintTo(const FailedStart &c, std::ostream *os)
{
    *os << c.name;
}

class FailedStartUp : public ::testing::TestWithParam<FailedStart>
{
};

TEST_P(FailedStartUp, OneErrorAfterTheSplashExitCodeOneNothingWritten)
{
    const FailedStart &c = GetParam();
    TestHome home(c.databases);
    c.spoil(home);
    // The digest and listing are taken after spoiling, so they describe the broken home the client
    // must leave untouched.
    const QByteArray userBefore = digest(home.file("User.mdb"));
    const QStringList filesBefore =
        QDir(home.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

    const ClientRun run = runClient(home.path(), 30000);

    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 1);
    // At least 2000 ms since start shows the error came after the splash, not before it.
    EXPECT_GE(run.elapsedMs, 2000); // the splash came first
    ASSERT_EQ(run.messages.size(), 1) << run.messages.join(QLatin1Char('|')).toStdString();
    ASSERT_TRUE(run.messages.first().startsWith(QLatin1String("error: ")));
    // mid(7) drops the seven-character error: prefix.
    const QString text = run.messages.first().mid(7);
    if (c.message.isEmpty()) {
        EXPECT_FALSE(text.isEmpty());
        // A damaged database must not be reported as missing.
        EXPECT_NE(text, TDM::userDatabaseMissingMessage());
        EXPECT_NE(text, TDM::masterDatabaseMissingMessage());
    } else {
        EXPECT_EQ(text, c.message);
    }
    EXPECT_EQ(digest(home.file("User.mdb")), userBefore);
    EXPECT_EQ(QDir(home.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              filesBefore);
}

// Cases are named by their name field; an empty folder holds neither database, yet the expected
// text names only the user database.
INSTANTIATE_TEST_SUITE_P(
    Cases, FailedStartUp,
    ::testing::Values(FailedStart{"user_missing", true,
                                  [](const TestHome &h) { ASSERT_TRUE(QFile::remove(h.file("User.mdb"))); },
                                  TDM::userDatabaseMissingMessage()},
                      FailedStart{"master_missing", true,
                                  [](const TestHome &h) { ASSERT_TRUE(QFile::remove(h.file("Master.mdb"))); },
                                  TDM::masterDatabaseMissingMessage()},
                      FailedStart{"both_missing_names_user_only", false, [](const TestHome &) {},
                                  TDM::userDatabaseMissingMessage()},
                      FailedStart{"user_damaged", true,
                                  [](const TestHome &h) {
                                      QFile f(h.file("User.mdb"));
                                      ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
                                      QByteArray garbage;
                                      // Fills 8192 bytes with a fixed pattern, so every run spoils
                                      // the file the same way.
                                      for (int i = 0; i < 8192; ++i)
                                          garbage.append(char((i * 7919 + 13) & 0xff));
                                      f.write(garbage);
                                  },
                                  QString()},
                      // Opens fine and lists part of its orders: only the quick check sees it.
                      FailedStart{"user_garbage_in_the_middle_of_many_orders", true,
                                  [](const TestHome &h) {
                                      DatabaseFixtures::addOrders(h.file("User.mdb"), 3001, 10);
                                      DatabaseFixtures::writeGarbageInMiddle(h.file("User.mdb"));
                                  },
                                  QString()}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(StartUp, GoodHomeKeepsRunningPastTheSplash)
{
    TestHome home;
    // 4500 ms is past the two-second splash; a client still running then counts as a good start,
    // and runClient kills it.
    const ClientRun run = runClient(home.path(), 4500);
    EXPECT_FALSE(run.finished) << "exit code " << run.exitCode;
    EXPECT_TRUE(run.messages.isEmpty()) << run.messages.join(QLatin1Char('|')).toStdString();
}

// A chosen translation whose file is damaged or whose stored name is no abbreviation
// never stops the start: the client comes up in Czech without a message.
TEST(StartUp, BadTranslationChoiceStartsInCzech)
{
    TestHome home;
    QFile damaged(home.file(QStringLiteral("Pixlane.EN")));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write(QByteArray(4096, '\x33'));
    damaged.close();
    for (const char *stored : {"EN", "../../x"}) {
        SCOPED_TRACE(stored);
        QTemporaryDir config;
        ASSERT_TRUE(QDir().mkpath(config.path() + QStringLiteral("/ORVANE")));
        QFile settings(config.path() + QStringLiteral("/ORVANE/Pixlane.conf"));
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        // QSettings reads this file from XDG_CONFIG_HOME, inside the organization's folder and
        // named after the application.
        settings.write(QByteArray("[Translation]\nAbbreviation=") + stored + "\n");
        settings.close();
        const ClientRun run = runClient(home.path(), 4500, config.path());
        EXPECT_FALSE(run.finished) << "exit code " << run.exitCode;
        EXPECT_TRUE(run.messages.isEmpty()) << run.messages.join(QLatin1Char('|')).toStdString();
    }
}

} // namespace
