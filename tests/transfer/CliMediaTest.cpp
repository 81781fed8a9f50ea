#include "MediaFixture.h"
#include "TransferFixture.h"

#include "MediaHandover.h"
#include "RunLock.h"

#include <QElapsedTimer>
#include <QProcessEnvironment>
#include <QThread>

#include <atomic>
#include <csignal>

#include <sys/resource.h>

namespace
{

// exitCode stays -1 when the program timed out or crashed.
struct CliRun {
    int exitCode = -1;
    QString out, err;
};

QProcessEnvironment cliEnvironment(const QString &home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PIXLANE_HOME"), home);
    return env;
}

// fileSizeLimit > 0: every file the companion writes is cut at that size, as a
// full medium would cut it (RLIMIT_FSIZE; the signal is ignored, so a write fails with EFBIG).
CliRun cli(const QStringList &args, const QString &home, rlim_t fileSizeLimit = 0)
{
    QProcess p;
    p.setProcessEnvironment(cliEnvironment(home));
    // The modifier runs in the child before the program starts, so the limit applies only to the
    // companion.
    if (fileSizeLimit > 0)
        p.setChildProcessModifier([fileSizeLimit] {
            std::signal(SIGXFSZ, SIG_IGN);
            // Soft and hard limits are the same, so the child cannot raise its own limit.
            const rlimit limit{fileSizeLimit, fileSizeLimit};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        });
    p.start(QStringLiteral(PIXLANE_CLI_PROGRAM), args);
    // A timeout or crash returns an empty CliRun with exit code -1.
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit)
        return {};
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

// Taking QString elements lets string literals be mixed with n(...) results in one list.
QStringList cmd(std::initializer_list<QString> words)
{
    return QStringList(words);
}

QString n(int id)
{
    return QString::number(id);
}

using CliMedia = MediaFixture;

TEST_F(CliMedia, CopyAndConfirmFromTheCommandLine)
{
    const int a = confirmedOrder(2);
    const int b = confirmedOrder(1);
    const auto packageA = files(package(a));

    const CliRun copy = cli(cmd({"media", "copy", n(a), n(b)}), home.path());
    EXPECT_EQ(copy.exitCode, 0) << copy.err.toStdString();
    EXPECT_EQ(files(onMedium(a)), packageA);
    // IDCentra -1 marks an order handed over on the medium, and it is set for both orders after
    // the copy.
    EXPECT_EQ(column(a, "IDCentra").toInt(), -1);
    EXPECT_EQ(column(b, "IDCentra").toInt(), -1);

    // Again without --yes: the replace question is answered No, the copy on the medium stays.
    const CliRun again = cli(cmd({"media", "copy", n(a)}), home.path());
    // Exit code 1 is expected because the replace question was answered No.
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_TRUE(again.err.contains(QStringLiteral("[odpověď: Ne]"))) << again.err.toStdString();
    EXPECT_TRUE(again.err.contains(MediaHandover::copyFailedText())) << again.err.toStdString();
    EXPECT_EQ(files(onMedium(a)), packageA);
    // --yes answers the question Yes, so the copy succeeds.
    const CliRun yes = cli(cmd({"media", "copy", n(a), "--yes"}), home.path());
    EXPECT_EQ(yes.exitCode, 0) << yes.err.toStdString();

    const CliRun confirm = cli(cmd({"media", "confirm", n(a)}), home.path());
    EXPECT_EQ(confirm.exitCode, 0) << confirm.err.toStdString();
    EXPECT_EQ(column(a, "Status").toInt(), Orders::Sent);
    EXPECT_FALSE(QFileInfo::exists(package(a)));

    // The list shows the laboratory's number (-1 on the medium) and the moment of sending.
    const CliRun list = cli(cmd({"order", "list"}), home.path());
    ASSERT_EQ(list.exitCode, 0) << list.err.toStdString();
    // Not trimmed: an empty last column is a trailing tab.
    const QStringList lines = list.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Order a is the first line and order b the second. b was never confirmed, so its sending
    // moment in column 9 is empty.
    ASSERT_EQ(lines.size(), 2);
    const QStringList first = lines.at(0).split(QLatin1Char('\t'));
    const QStringList second = lines.at(1).split(QLatin1Char('\t'));
    // Ten columns on each line prove that an empty last column survived as a trailing tab.
    ASSERT_EQ(first.size(), 10);
    ASSERT_EQ(second.size(), 10);
    EXPECT_EQ(first.at(8), QStringLiteral("-1"));
    EXPECT_EQ(first.at(9), column(a, "DatumOdeslani").toString());
    EXPECT_FALSE(first.at(9).isEmpty());
    EXPECT_EQ(second.at(8), QStringLiteral("-1"));
    EXPECT_EQ(second.at(9), QString());
}

TEST_F(CliMedia, RefusalsAndUsage)
{
    const int a = confirmedOrder(1);
    const int b = confirmedOrder(1);
    struct Case {
        const char *name;
        QStringList args;
        int exitCode;
        QString errLine;
    };
    // The medium folder does not exist, and the checks after the loop show that no command creates
    // it.
    const QString missing = mediumDir.filePath(QStringLiteral("nenamontovano"));
    setMedium(missing);
    // An empty errLine means only the exit code is checked, as for the usage errors with code 3.
    const QList<Case> cases = {
        {"NotMounted", cmd({"media", "copy", n(a)}), 2, MediaHandover::mediumMissingText(missing)},
        {"ConfirmNotCopied", cmd({"media", "confirm", n(a), n(b)}), 2, MediaHandover::notOnMediumText()},
        {"NoOrder", cmd({"media", "copy"}), 3, {}},
        {"NotANumber", cmd({"media", "copy", "x1"}), 3, {}},
        {"UnknownOrder", cmd({"media", "copy", "999"}), 2, QStringLiteral("Zakázka 999 neexistuje.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const CliRun r = cli(c.args, home.path());
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err.toStdString();
        if (!c.errLine.isEmpty()) {
            EXPECT_TRUE(r.err.split(QLatin1Char('\n')).contains(c.errLine)) << r.err.toStdString();
        }
    }
    EXPECT_FALSE(QFileInfo::exists(missing));
    // Refusals must leave order a unchanged: IDCentra 0 and status Confirmed.
    EXPECT_EQ(column(a, "IDCentra").toInt(), 0);
    EXPECT_EQ(column(a, "Status").toInt(), Orders::Confirmed);

    // With no medium configured at all, the message must point to the settings.
    setMedium(QString());
    const CliRun none = cli(cmd({"media", "copy", n(a)}), home.path());
    EXPECT_EQ(none.exitCode, 2);
    EXPECT_TRUE(none.err.contains(QStringLiteral("Nastavení"))) << none.err.toStdString();

    const CliRun help = cli(cmd({"--help"}), home.path());
    EXPECT_TRUE(help.out.contains(QStringLiteral("media copy ZAKÁZKA…"))) << help.out.toStdString();
    EXPECT_TRUE(help.out.contains(QStringLiteral("media confirm ZAKÁZKA…")));
}

// The medium fills up during the second of three orders: the first is on the
// medium, the second is reported and left as it was with nothing of it on the
// medium, the third is still tried and copied.
TEST_F(CliMedia, FullMediumDuringTheSecondOrder)
{
    const int a = confirmedOrder(1);
    const int b = confirmedOrder(1, true);
    const int c = confirmedOrder(1);
    // Order b was made with its large option, and its picture must exceed 2 MiB. The 1 MiB
    // file-size limit below then cuts only b's file, while a and c fit.
    const qint64 large = QFileInfo(QDir(package(b)).entryInfoList({QStringLiteral("o*.jpg")}).first()).size();
    ASSERT_GT(large, 2 * 1024 * 1024);

    const CliRun r = cli(cmd({"media", "copy", n(a), n(b), n(c)}), home.path(), 1024 * 1024);
    EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(MediaHandover::copyFailedText())) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("na disku není dost místa"))) << r.err.toStdString();
    EXPECT_EQ(column(a, "IDCentra").toInt(), -1);
    // b keeps IDCentra 0, and mediumEntries shows nothing of it left on the medium.
    EXPECT_EQ(column(b, "IDCentra").toInt(), 0);
    EXPECT_EQ(column(c, "IDCentra").toInt(), -1);
    EXPECT_EQ(mediumEntries(), (QStringList{n(a), n(c)}));
    EXPECT_EQ(files(onMedium(c)), files(package(c)));
}

// Two runs at once: while one run is sending, a second run, a connection test and
// a media hand-over, from the companion, are refused and change nothing.
class OneRunAtATime : public TransferFixture
{
};

TEST_F(OneRunAtATime, SecondRunTestOrHandOverIsRefused)
{
    const int id = confirmedOrder(1);
    // The atomics are shared by the handler and the test body: arrived tells the test the first
    // run is at the laboratory, and release lets the run go on.
    std::atomic<bool> arrived{false}, release{false};
    lab.setHandler([&](const LabStandIn::Request &r) -> LabStandIn::Reply {
        if (r.path() == "offline/new") {
            arrived = true;
            QElapsedTimer waited;
            waited.start();
            // The handler holds the run for at most 60 seconds, even when release is never set.
            while (!release && waited.elapsed() < 60000)
                QThread::msleep(10);
        }
        return laboratory(r);
    });

    QProcess first;
    first.setProcessEnvironment(cliEnvironment(home.path()));
    first.start(QStringLiteral(PIXLANE_CLI_PROGRAM), {QStringLiteral("transfer"), QStringLiteral("run")});
    QElapsedTimer waited;
    waited.start();
    // Waiting also stops if the first run ends early. ASSERT then reports its error output.
    while (!arrived && waited.elapsed() < 60000 && first.state() != QProcess::NotRunning)
        QThread::msleep(10);
    ASSERT_TRUE(arrived) << first.readAllStandardError().toStdString();

    const QDir medium(pictures.path());
    // A medium is configured so that the media commands have one, and the busy lock is left as the
    // reason for their refusal.
    dm->SetConfig(QStringLiteral("MOPPATH"), medium.path());
    for (const QStringList &args : {cmd({"transfer", "run"}), cmd({"transfer", "test"}), cmd({"media", "copy", n(id)}),
                                    cmd({"media", "confirm", n(id)})}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const CliRun second = cli(args, home.path());
        EXPECT_EQ(second.exitCode, 2);
        EXPECT_EQ(second.err.trimmed(), RunLock::busyText());
    }
    // One offline/new call and no test_connection call show the second run and the test never
    // reached the laboratory. The missing folder shows nothing was copied.
    EXPECT_EQ(count("offline/new"), 1);
    EXPECT_EQ(count("offline/test_connection"), 0);
    EXPECT_FALSE(QFileInfo::exists(medium.filePath(n(id))));

    // Once the handler is released, the first run must finish and send the order.
    release = true;
    ASSERT_TRUE(first.waitForFinished(120000));
    EXPECT_EQ(first.exitCode(), 0) << first.readAllStandardError().toStdString();
    EXPECT_EQ(column(id, "Status").toInt(), Orders::Sent);

    // Free again once the run has ended.
    const CliRun after = cli(cmd({"transfer", "test"}), home.path());
    // The lock is released when the first run ends, so a connection test now succeeds.
    EXPECT_EQ(after.exitCode, 0) << after.err.toStdString();
}

} // namespace
