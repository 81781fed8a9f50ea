/*
 * Runs the command-line program as a child process, pointing it at the fixture's home through
 * PIXLANE_HOME, and checks its exit code, its standard-error text and the database afterwards.
 * runCli waits up to 120000 ms for the process. A timeout or abnormal exit returns a default
 * CliResult, whose exitCode of -1 fails every exit-code expectation here.
 */
#include "TransferFixture.h"

#include <QProcessEnvironment>

namespace {

// exitCode stays -1 unless the process ended normally, so a hung or crashed run never passes as 0,
// 1 or 2.
struct CliResult {
    int exitCode = -1;
    QString err;
};

CliResult runCli(const QStringList &args, const QString &home)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PIXLANE_HOME"), home);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(PIXLANE_CLI_PROGRAM), args);
    // The environment is copied from the test process and only PIXLANE_HOME is replaced, so the
    // child finds the same database home as the fixture.
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit)
        return {};
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardError())};
}

using CliTransfer = TransferFixture;

TEST_F(CliTransfer, TestAndRunFromTheCommandLine)
{
    const int id = confirmedOrder(2);
    const CliResult test = runCli({QStringLiteral("transfer"), QStringLiteral("test")}, home.path());
    EXPECT_EQ(test.exitCode, 0) << test.err.toStdString();
    EXPECT_TRUE(test.err.contains(TransferEngine::testPassedText())) << test.err.toStdString();

    const CliResult run = runCli({QStringLiteral("transfer"), QStringLiteral("run")}, home.path());
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(TransferEngine::runSucceededText())) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("Odesílám soubor")));
    // A run that went through is not reported as interrupted on the console.
    EXPECT_FALSE(run.err.contains(QStringLiteral("Operace přerušena"))) << run.err.toStdString();
    // A completed run moves the order to status 2. The two-picture order leaves three entries in
    // stored().
    EXPECT_EQ(column(id, "Status").toInt(), 2);
    EXPECT_EQ(stored().size(), 3);
}

TEST_F(CliTransfer, FailuresGiveTheirExitCodes)
{
    const int id = confirmedOrder(1);
    // Only the finishing request is refused, with status 200 and body "ne". Every other request
    // goes to the fixture's normal laboratory() replies, so the run gets as far as finishing.
    lab.setHandler([this](const LabStandIn::Request &r) -> LabStandIn::Reply {
        if (r.path() == "offline/finish")
            return {200, "ne"};
        return laboratory(r);
    });
    const CliResult refused = runCli({QStringLiteral("transfer"), QStringLiteral("run")}, home.path());
    // A refused finish exits with 1, prints the run-failed text without the interruption text, and
    // leaves the order at status 1.
    EXPECT_EQ(refused.exitCode, 1) << refused.err.toStdString();
    EXPECT_TRUE(refused.err.contains(TransferEngine::runFailedText()));
    EXPECT_FALSE(refused.err.contains(QStringLiteral("Operace přerušena"))) << refused.err.toStdString();
    EXPECT_EQ(column(id, "Status").toInt(), 1);

    // A wrong stored FTP password makes the test exit with 1. The password must not appear in its
    // output, and the laboratory must receive no HTTP request, which the request count taken
    // before shows.
    master(QStringLiteral("FTPPASSWORD"), scrambled(QStringLiteral("spatne")));
    const int requests = int(lab.requests().size());
    const CliResult test = runCli({QStringLiteral("transfer"), QStringLiteral("test")}, home.path());
    EXPECT_EQ(test.exitCode, 1);
    EXPECT_TRUE(test.err.contains(TransferEngine::ftpTestFailedText())) << test.err.toStdString();
    EXPECT_FALSE(test.err.contains(QStringLiteral("spatne")));
    EXPECT_EQ(int(lab.requests().size()), requests);

    const CliResult run = runCli({QStringLiteral("transfer"), QStringLiteral("run")}, home.path());
    // With the same wrong password a run exits with 2, a different code from the refused run's 1.
    EXPECT_EQ(run.exitCode, 2);
}

} // namespace
