/*
 * Runs the CLI program against test homes whose databases are damaged, locked by another
 * connection, in a read-only folder, or written by several CLI processes at once. Database
 * failures must end with exit code 2 and a single message naming the affected file. count reads
 * User.mdb directly to prove what was or was not written. newOrder creates an order through the
 * CLI, and the tests use its number as a starting point for later commands.
 */
#include "DatabaseFixtures.h"
#include "Pictures.h"
#include "ProcessRun.h"
#include "Sql.h"
#include "TestHome.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

// pixlane-cli against databases that are damaged, locked, read-only or shared
// with other pixlane-cli processes at the same moment.
using namespace DatabaseFixtures;

namespace
{

constexpr int ExitError = 2;

int count(const TestHome &home, const QString &statement)
{
    // The counter gives every call a fresh connection name, so no call can reuse a connection that
    // is still being removed.
    static int serial = 0;
    const QString name = QStringLiteral("cli-db-test-%1").arg(++serial);
    // Stays -1 when the statement fails or returns no row, which no real count can equal.
    int n = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(home.file(QStringLiteral("User.mdb")));
        EXPECT_TRUE(db.open());
        QSqlQuery q(db);
        if (q.exec(statement) && q.next())
            n = q.value(0).toInt();
    }
    QSqlDatabase::removeDatabase(name);
    return n;
}

// Messages name files with the platform's separators, so expected text must be built the same way.
QString nativeFile(const TestHome &home, const char *name)
{
    return QDir::toNativeSeparators(home.file(QString::fromLatin1(name)));
}

int newOrder(const TestHome &home)
{
    const ProcessResult r = runCli({QStringLiteral("order"), QStringLiteral("new"), QStringLiteral("normal"),
                                    QStringLiteral("--point"), QStringLiteral("LUM-101")},
                                   home.path());
    EXPECT_EQ(r.exitCode, 0) << u8(r.err);
    // The CLI prints the new order number on stdout; output that is not a number yields 0.
    return r.out.trimmed().toInt();
}

struct DamagedCase {
    const char *name;
    const char *file;
    std::function<void(const QString &)> spoil;
};

void PrintTo(const DamagedCase &c, std::ostream *os)
{
    *os << c.name;
}

class CliDamaged : public ::testing::TestWithParam<DamagedCase>
{
};

// At start (the quick check) or in the middle of the listing (an index naming
// deleted orders, which the quick check cannot see): no rows, exit 2, the file named.
TEST_P(CliDamaged, ListPrintsNothingAndFailsNamingTheFile)
{
    const DamagedCase &c = GetParam();
    TestHome home;
    addOrders(home.file(QStringLiteral("User.mdb")), 300, 1);
    // The spoil step runs after the orders are added, so it damages a file that already holds
    // data.
    c.spoil(home.file(QString::fromLatin1(c.file)));

    const ProcessResult r = runCli(
        {QStringLiteral("order"), QStringLiteral("list"), QStringLiteral("--folder"), QStringLiteral("1")},
        home.path());
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, ExitError);
    // Not one row may be printed before the failure, even when the damage is reached partway
    // through the listing.
    EXPECT_EQ(u8(r.out), "");
    EXPECT_EQ(u8(r.err.trimmed()),
              u8(Sql::faultMessage(Sql::Fault::Damaged, home.file(QString::fromLatin1(c.file)))));
}

INSTANTIATE_TEST_SUITE_P(Files, CliDamaged,
                         ::testing::Values(DamagedCase{"UserEmpty", "User.mdb", makeEmpty},
                                           DamagedCase{"UserGarbageInTheMiddle", "User.mdb",
                                                       [](const QString &f) { writeGarbageInMiddle(f); }},
                                           DamagedCase{"MasterGarbageInTheMiddle", "Master.mdb",
                                                       [](const QString &f) { writeGarbageInMiddle(f); }},
                                           DamagedCase{"UserIndexNamesDeletedOrders", "User.mdb",
                                                       [](const QString &f) {
                                                           // Leaves index entries for orders 151 and 154, which
                                                           // the listing meets only while walking the rows.
                                                           leaveStaleStatusIndex(f, {151, 154});
                                                       }}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(CliDatabase, TextLongerThanItsColumnIsRefusedAndNothingChanges)
{
    TestHome home;
    const int id = newOrder(home);
    // Forty characters, eight over the 32 the message states as the column limit.
    const QString forty(40, QLatin1Char('a'));
    const ProcessResult r = runCli({QStringLiteral("order"), QStringLiteral("set"), QString::number(id),
                                    QStringLiteral("--email"), QStringLiteral("jana@example.cz"),
                                    QStringLiteral("--customer"), forty},
                                   home.path());
    EXPECT_EQ(r.exitCode, ExitError);
    EXPECT_EQ(u8(r.err.trimmed()), "Pole „Zákazník“ může mít nejvýše 32 znaků, zadáno je 40.");
    // The valid e-mail in the same command was not written either, so the whole set is refused,
    // not just the long field.
    EXPECT_EQ(
        count(home,
              QStringLiteral("select count(*) from zakazka where Zakaznik is not null or EMail is not null")),
        0);
}

// Several order add at once: each waits for the others' short write transactions,
// none fails with a lock long before the busy timeout.
TEST(CliDatabase, ConcurrentAddsAllSucceed)
{
    TestHome home;
    QTemporaryDir pictures;
    // 4 processes × 3 rounds × 2 pictures give the 24 rows expected in each table at the end.
    constexpr int Processes = 4, Rounds = 3, PicturesEach = 2;
    QList<int> orders;
    for (int i = 0; i < Processes; ++i)
        orders << newOrder(home);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PIXLANE_HOME"), home.path());
    int failures = 0;
    for (int round = 0; round < Rounds; ++round) {
        std::vector<std::unique_ptr<QProcess>> running;
        // All four processes of a round start before any is waited on, so their writes overlap.
        for (int i = 0; i < Processes; ++i) {
            // The same picture more than once per order: --yes adds every copy.
            QStringList args = {QStringLiteral("order"), QStringLiteral("add"), QString::number(orders.at(i)),
                                QStringLiteral("--yes")};
            for (int k = 0; k < PicturesEach; ++k)
                args << Pictures::write(
                    pictures.filePath(QStringLiteral("p%1-%2-%3.jpg").arg(round).arg(i).arg(k)), 320, 240);
            auto p = std::make_unique<QProcess>();
            p->setProcessEnvironment(env);
            p->start(QStringLiteral(PIXLANE_CLI_PROGRAM), args);
            running.push_back(std::move(p));
        }
        for (auto &p : running) {
            // A process that does not finish within 60 seconds aborts the test, since the counts
            // after it would mean nothing.
            ASSERT_TRUE(p->waitForFinished(60000));
            if (p->exitCode() != 0) {
                ++failures;
                ADD_FAILURE() << p->readAllStandardError().toStdString();
            }
        }
    }
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(count(home, QStringLiteral("select count(*) from soubor")), Processes * Rounds * PicturesEach);
    EXPECT_EQ(count(home, QStringLiteral("select count(*) from archiv")), Processes * Rounds * PicturesEach);
}

// In log mode (after a client ran) and in journal mode (a home just made), where
// SQLite itself would give up at once when entering log mode.
TEST(CliDatabase, AnotherProgramHoldingTheDataIsNamedAfterTheBusyTimeout)
{
    for (const bool clientRanBefore : {true, false}) {
        SCOPED_TRACE(clientRanBefore ? "log mode" : "journal mode");
        TestHome home;
        // Creating an order first puts the database into the state a client run leaves, which is
        // the log-mode case.
        if (clientRanBefore)
            ASSERT_GT(newOrder(home), 0);
        // The lock lasts until the end of this loop pass, so it covers the whole CLI run and is
        // released before the next home is made.
        WriteLock lock(home.file(QStringLiteral("User.mdb")));
        ASSERT_TRUE(lock.held());
        QElapsedTimer t;
        t.start();
        const ProcessResult r =
            runCli({QStringLiteral("order"), QStringLiteral("new"), QStringLiteral("normal"),
                    QStringLiteral("--point"), QStringLiteral("LUM-101")},
                   home.path());
        const qint64 waited = t.elapsed();
        EXPECT_EQ(r.exitCode, ExitError);
        // A failure under 4500 ms would mean the CLI gave up instead of waiting out its busy
        // timeout.
        EXPECT_GE(waited, 4500) << "gave up before the busy timeout";
        EXPECT_EQ(u8(r.err.trimmed()),
                  u8(QStringLiteral("Databázi %1 právě používá jiný program. Zkuste to prosím znovu.")
                         .arg(nativeFile(home, "User.mdb"))));
    }
}

TEST(CliDatabase, ReadOnlyHomeIsNamedAsSuch)
{
    TestHome home;
    ReadOnlyFolder readOnly(home.path());
    // Some environments cannot deny writes to a folder, for example when running with elevated
    // rights, so the test is skipped there rather than failed.
    if (!readOnly.ok())
        GTEST_SKIP() << "cannot make a read-only folder here";
    const ProcessResult r = runCli({QStringLiteral("order"), QStringLiteral("list")}, home.path());
    EXPECT_EQ(r.exitCode, ExitError);
    EXPECT_TRUE(r.err.contains(QStringLiteral("jen pro čtení"))) << u8(r.err);
    // The message must name User.mdb in native form as well as say that it is read-only.
    EXPECT_TRUE(r.err.contains(nativeFile(home, "User.mdb"))) << u8(r.err);
}

} // namespace
