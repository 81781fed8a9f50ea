/*
 * Runs the CLI "check" command against a test home that each case first spoils, then compares the
 * five report rows and the exit code with a table of expectations. Each CheckCase names a spoil
 * function, whether User.mdb is held under an exclusive lock during the run, the exit code, and
 * the expected result for each of the four database rows. After the run, the test compares file
 * snapshots taken before and after, so the check must leave every file in the home unchanged. The
 * lock is taken only after the first snapshot, because reading the file would drop it.
 */
#include "DatabaseFixtures.h"
#include "DriverCheck.h"
#include "ProcessRun.h"
#include "TestHome.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <optional>

namespace
{

// One expected report row: the result word printed in the second column, and whether the row ends
// in OK or CHYBA.
struct Expected {
    const char *result;
    bool good;
};

// One parameterised case; master and user are the presence rows, and the two connection rows say
// whether each database could be opened.
struct CheckCase {
    const char *name;
    void (*spoil)(const QString &home);
    bool lockUser; // held only while the check runs
    int exitCode;
    Expected master, user, masterConnection, userConnection;
};

// Lets gtest print a case by its name instead of dumping the struct's bytes.
void PrintTo(const CheckCase &c, std::ostream *os)
{
    *os << c.name;
}

void nothing(const QString &) {}

// Deleting the file must succeed, or the case would not test a missing database at all.
void removeUser(const QString &home)
{
    EXPECT_TRUE(QFile::remove(home + QStringLiteral("User.mdb")));
}

// Truncating and writing 8192 bytes of a fixed byte pattern leaves a file that exists but has no
// valid database content, so the master row is still "found" while its connection fails.
void damageMaster(const QString &home)
{
    QFile f(home + QStringLiteral("Master.mdb"));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QByteArray garbage;
    for (int i = 0; i < 8192; ++i)
        garbage.append(char((i * 131 + 7) & 0xFF));
    f.write(garbage);
}

void emptyUser(const QString &home)
{
    DatabaseFixtures::makeEmpty(home + QStringLiteral("User.mdb"));
}

void emptyMaster(const QString &home)
{
    DatabaseFixtures::makeEmpty(home + QStringLiteral("Master.mdb"));
}

// Adds rows first so that the file is large enough to have a middle for the garbage to land in.
void garbageInUser(const QString &home)
{
    DatabaseFixtures::addOrders(home + QStringLiteral("User.mdb"), 3001, 10);
    DatabaseFixtures::writeGarbageInMiddle(home + QStringLiteral("User.mdb"));
}

// What a client that worked in a write-ahead log and closed left behind.
void userInWalMode(const QString &home)
{
    DatabaseFixtures::setWalMode(home + QStringLiteral("User.mdb"));
}

// Another program in the middle of writing: an exclusive lock keeps readers out.
class ExclusiveLock
{
public:
    // Uses its own connection name so that it does not clash with connections the test or the
    // fixtures open.
    explicit ExclusiveLock(const QString &file) : m_name(QStringLiteral("cli-test-lock"))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(file);
        EXPECT_TRUE(db.open());
        QSqlQuery q(db);
        // The exclusive transaction stays open for the object's lifetime, so the CLI cannot even
        // read User.mdb while it runs.
        EXPECT_TRUE(q.exec(QStringLiteral("BEGIN EXCLUSIVE")));
    }
    // The inner scope destroys the local handle before removeDatabase, because Qt warns about
    // removing a connection that is still referenced.
    ~ExclusiveLock()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            // Rolling back releases the exclusive lock before the connection closes; the
            // transaction never wrote anything.
            QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    ExclusiveLock(const ExclusiveLock &) = delete;
    ExclusiveLock &operator=(const ExclusiveLock &) = delete;

private:
    QString m_name;
};

constexpr Expected kFound{"nalezena", true};
constexpr Expected kNotFound{"NENALEZENA", false};
constexpr Expected kOpens{"v pořádku", true};
constexpr Expected kFails{"CHYBA", false};

// Exit code 0 appears only where all four rows are good (CompleteHome, UserInWalMode); every case
// with any failing row expects 1.
const CheckCase kCases[] = {
    {"CompleteHome", nothing, false, 0, kFound, kFound, kOpens, kOpens},
    {"UserMissing", removeUser, false, 1, kFound, kNotFound, kOpens, kFails},
    {"MasterDamaged", damageMaster, false, 1, kFound, kFound, kFails, kOpens},
    {"UserLocked", nothing, true, 1, kFound, kFound, kOpens, kFails},
    {"UserEmpty", emptyUser, false, 1, kFound, kFound, kOpens, kFails},
    {"MasterEmpty", emptyMaster, false, 1, kFound, kFound, kFails, kOpens},
    {"UserGarbageInTheMiddle", garbageInUser, false, 1, kFound, kFound, kOpens, kFails},
    {"UserInWalMode", userInWalMode, false, 0, kFound, kFound, kOpens, kOpens},
};

// Builds the tab-separated row the CLI prints; for example, "Master databáze" with kFound becomes
// "Master databáze\tnalezena\tOK".
QString line(const char *caption, const Expected &e)
{
    return QStringLiteral("%1\t%2\t%3")
        .arg(QString::fromUtf8(caption), QString::fromUtf8(e.result),
             e.good ? QStringLiteral("OK") : QStringLiteral("CHYBA"));
}

class CliCheck : public ::testing::TestWithParam<CheckCase>
{
};

TEST_P(CliCheck, ReportsEveryRowAndChangesNothing)
{
    const CheckCase &c = GetParam();
    TestHome home;
    c.spoil(home.path());
    // Taken before locking: closing any descriptor of a file drops this process's
    // POSIX locks on it, so reading the file would release the lock.
    const auto before = snapshotFiles(home.path());
    // Stays empty unless the case locks User.mdb.
    std::optional<ExclusiveLock> lock;
    if (c.lockUser)
        lock.emplace(home.file(QStringLiteral("User.mdb")));

    const ProcessResult r = runCli({QStringLiteral("check")}, home.path());
    // Releases the lock before the second snapshot reads the files, so that snapshot sees them as
    // the CLI left them.
    lock.reset();
    ASSERT_TRUE(r.finished) << u8(r.err);
    EXPECT_EQ(r.exitCode, c.exitCode) << u8(r.err);

    // The database layer here is SQLite 3.x, so the version row is good and no note follows.
    const QStringList lines = r.outLines();
    // Exactly five rows: the version row followed by the four database rows, in this order.
    ASSERT_EQ(lines.size(), 5) << u8(r.out);
    const QStringList expected = {
        QStringLiteral("MDAC\t%1\tOK").arg(DriverCheck::databaseLayerVersion()),
        line("Master databáze", c.master),
        line("User databáze", c.user),
        line("Připojení master", c.masterConnection),
        line("Připojení user", c.userConnection),
    };
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(u8(lines.at(i)), u8(expected.at(i))) << "row " << i + 1;

    const auto after = snapshotFiles(home.path());
    // The file names are compared first, so a created or deleted file shows up as a difference in
    // the list rather than only as a changed entry.
    EXPECT_EQ(u8(after.keys().join(QLatin1Char(' '))), u8(before.keys().join(QLatin1Char(' '))));
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        EXPECT_TRUE(after.value(it.key()) == it.value()) << u8(it.key()) << " changed";
}

INSTANTIATE_TEST_SUITE_P(Homes, CliCheck, ::testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
