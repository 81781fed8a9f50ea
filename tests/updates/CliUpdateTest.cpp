#include "UpdateSupport.h"

#include <QProcessEnvironment>

namespace {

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
    // On a timeout of two minutes or a crash, the default result comes back with `exitCode` -1 and
    // empty texts, so every following expectation fails.
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit)
        return {};
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

using CliUpdate = UpdateFixture;

TEST_F(CliUpdate, CheckPrintsWhatTheServerHasAndWhatWouldBeOffered)
{
    testConnectionBody = "verze=9.9.9.9;datum=2030-01-01\r\n";
    const CliResult r = runCli({QStringLiteral("update"), QStringLiteral("check")}, home.path());
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("Verze klienta na serveru: 9.9.9.9\n"))) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("Verze tohoto klienta: 2.0.2.13\n")));
    EXPECT_TRUE(r.out.contains(QStringLiteral("Master DB na serveru: 2030-01-01\\r\\n\n"))) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("Nainstalovaná master DB: 2025-06-02\n")));
    EXPECT_TRUE(r.out.contains(QStringLiteral("aktualizace master DB")));
    // pixlane-cli in the build folder is no portable folder.
    EXPECT_TRUE(r.out.contains(QStringLiteral("správcem balíčků"))) << r.out.toStdString();
}

TEST_F(CliUpdate, MasterAsksAndUpdatesOnlyWithYes)
{
    testConnectionBody = "verze=2.0.2.13;datum=2030-01-01";
    publishMaster(masterZip(QStringLiteral("2030-01-01")));

    // Without `--yes` the question is answered "no" and written to standard error, and the run
    // ends with exit code 1.
    const CliResult declined = runCli({QStringLiteral("update"), QStringLiteral("master")}, home.path());
    EXPECT_EQ(declined.exitCode, 1) << declined.err.toStdString();
    EXPECT_TRUE(declined.err.contains(Updates::masterQuestion(QStringLiteral("2030-01-01")) + QStringLiteral(" [odpověď: Ne]")))
        << declined.err.toStdString();

    const CliResult accepted = runCli({QStringLiteral("--yes"), QStringLiteral("update"), QStringLiteral("master")}, home.path());
    EXPECT_EQ(accepted.exitCode, 0) << accepted.err.toStdString();
    EXPECT_TRUE(accepted.out.contains(QStringLiteral("2030-01-01"))) << accepted.out.toStdString();

    // A fresh process reads `DATUMDB` from the master catalogue, which proves the accepted update
    // was written to disk.
    const CliResult again = runCli({QStringLiteral("config"), QStringLiteral("master"), QStringLiteral("DATUMDB")}, home.path());
    EXPECT_EQ(again.out.trimmed(), QStringLiteral("2030-01-01"));
}

} // namespace
