/*
 * Tests how the data layer handles damaged database files, locks held by other connections, full
 * or read-only disks, SQLite side files, and declared column lengths. Damaged files made with
 * DatabaseFixtures helpers must be caught both by DriverCheck and by Start, without any byte of
 * them changing. OtherProgram opens a second SQLite connection with no busy timeout, to probe
 * whether a write lock is held. The Confirmation tests use WatchingInteraction hooks to act in the
 * middle of ConfirmOrder. The remaining tests map SQLite result codes to faults and check the
 * length limits read from the schema.
 */
#include "DM.h"
#include "DatabaseFixtures.h"
#include "DriverCheck.h"
#include "OrderEdit.h"
#include "OrderList.h"
#include "Orders.h"
#include "Pictures.h"
#include "PixlaneError.h"
#include "ScriptedInteraction.h"
#include "Sql.h"
#include "TArchiv.h"
#include "TestHome.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <functional>

using namespace DatabaseFixtures;

namespace
{

// Converts to std::string so that gtest prints the text on failure.
std::string u8(const QString &s)
{
    return s.toStdString();
}

// SHA-256 of the whole file, or an empty array if it cannot be opened, so a file that vanished
// differs from any digest taken earlier.
QByteArray digest(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256)
                                       : QByteArray();
}

QStringList folderEntries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// A second connection of another program, with no patience for locks.
class OtherProgram
{
public:
    // Each instance registers a uniquely named connection from the static counter, because Qt
    // keeps connections by name; a busy timeout of 0 makes a locked write fail at once instead of
    // waiting.
    explicit OtherProgram(const QString &file) : m_name(QStringLiteral("other-program-%1").arg(++s_serial))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
        EXPECT_TRUE(db.open());
    }
    ~OtherProgram()
    {
        // database(m_name, false) fetches the connection without reopening it; the temporary
        // handle is gone before removeDatabase runs.
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    // Returns whether the statement succeeded, so tests can tell when a lock refused a write.
    bool exec(const QString &statement)
    {
        QSqlQuery q(QSqlDatabase::database(m_name, false));
        return q.exec(statement);
    }

private:
    static inline int s_serial = 0;
    QString m_name;
};

void setBusyTimeout(const QSqlDatabase &db, int ms)
{
    // Sets the busy timeout directly on the connection's SQLite handle, so a write blocked by a
    // lock gives up after ms milliseconds.
    sqlite3_busy_timeout(Sql::handle(db), ms);
}

// ---------------------------------------------------------------- damaged files

struct DamageCase {
    const char *name;
    const char *file;
    // Damages a valid file in place.
    std::function<void(const QString &)> spoil;
};

// Lets gtest print a case by its name instead of its raw bytes.
void PrintTo(const DamageCase &c, std::ostream *os)
{
    *os << c.name;
}

class DamagedDatabase : public ::testing::TestWithParam<DamageCase>
{
};

TEST_P(DamagedDatabase, FailsTheCheckAndIsRefusedAtStartWithoutWriting)
{
    const DamageCase &c = GetParam();
    TestHome home;
    addOrders(home.file(QStringLiteral("User.mdb")), 3001, 10);
    const QString file = home.file(QString::fromLatin1(c.file));
    c.spoil(file);
    const QByteArray before = digest(file);
    const QStringList entries = folderEntries(home.path());
    const bool user = QString::fromLatin1(c.file) == QLatin1String("User.mdb");

    {
        const DriverCheck check(home.path());
        ASSERT_EQ(check.rows().size(), 5);
        EXPECT_TRUE(check.rows().at(user ? 2 : 1).good) << "the file is there";
        EXPECT_FALSE(check.rows().at(user ? 4 : 3).good);
        EXPECT_EQ(u8(check.rows().at(user ? 4 : 3).result), "CHYBA");
        EXPECT_TRUE(check.rows().at(user ? 3 : 4).good) << "the other file is fine";
        EXPECT_FALSE(check.allGood());
    }

    ScriptedInteraction ui;
    TDM dm(home.path(), ui);
    try {
        dm.Start();
        ADD_FAILURE() << "started on a damaged " << c.file;
    } catch (const Sql::DatabaseError &e) {
        EXPECT_EQ(e.fault(), Sql::Fault::Damaged) << u8(e.message());
        EXPECT_EQ(u8(e.message()), u8(Sql::faultMessage(Sql::Fault::Damaged, file)));
        EXPECT_TRUE(e.message().contains(QDir::toNativeSeparators(file))) << u8(e.message());
    } catch (const PixlaneError &e) {
        ADD_FAILURE() << "not reported as a damaged file: " << u8(e.message());
    }
    // Neither the file's bytes nor the folder's entries may change, so no journal or log file was
    // left beside it.
    EXPECT_EQ(digest(file), before);
    EXPECT_EQ(folderEntries(home.path()), entries);
}

// The last argument names each instance after its case.
INSTANTIATE_TEST_SUITE_P(Files, DamagedDatabase,
                         ::testing::Values(DamageCase{"UserEmpty", "User.mdb", makeEmpty},
                                           DamageCase{"UserGarbageInTheMiddle", "User.mdb",
                                                      [](const QString &f) { writeGarbageInMiddle(f); }},
                                           DamageCase{"MasterEmpty", "Master.mdb", makeEmpty},
                                           DamageCase{"MasterGarbageInTheMiddle", "Master.mdb",
                                                      [](const QString &f) { writeGarbageInMiddle(f); }}),
                         [](const auto &info) { return std::string(info.param.name); });

// Damage that the quick check cannot see (an index naming deleted orders) is met
// only by a read: the list fails as a whole, and nothing read after it is stored.
TEST(DamagedDatabaseMidWay, ListFailsAndNothingIsCommittedAfterIt)
{
    TestHome home;
    const QString user = home.file(QStringLiteral("User.mdb"));
    addOrders(user, 300, 1);
    leaveStaleStatusIndex(user, {151, 154});
    ScriptedInteraction ui;
    std::unique_ptr<TDM> dm = home.startDm(ui);

    // Status 0 reads its 100 orders; status 1 runs into the stale entries and must throw rather
    // than return a shortened list.
    EXPECT_EQ(ReadOrderList(dm->userDb(), 0).size(), 100) << "a folder without stale entries reads fine";
    try {
        ReadOrderList(dm->userDb(), 1);
        ADD_FAILURE() << "a list cut short passed for the folder";
    } catch (const Sql::DatabaseError &e) {
        EXPECT_EQ(e.fault(), Sql::Fault::Damaged);
        EXPECT_TRUE(e.message().contains(QDir::toNativeSeparators(user))) << u8(e.message());
    }

    // A reader that only loops over next() sees a short result; the commit refuses.
    const int damage = Sql::damageCount();
    Sql::Transaction tx(dm->userDb());
    QSqlQuery q =
        Sql::run(dm->userDb(),
                 QStringLiteral("select Zakaznik from zakazka indexed by zakazka_status where Status=1"));
    int rows = 0;
    while (q.next())
        ++rows;
    EXPECT_EQ(rows, 50) << "the orders before the first deleted one";
    EXPECT_GT(Sql::damageCount(), damage);
    // checkFinished turns the quietly ended loop into an error, and the transaction refuses to
    // commit after damage has been seen.
    EXPECT_THROW(Sql::checkFinished(q), Sql::DatabaseError);
    q.finish();
    EXPECT_THROW(tx.commit(), Sql::DatabaseError);
}

// The check is cheap enough to run at every start of the client and of pixlane-cli.
TEST(DamagedDatabaseCost, StartCheckOfALargeUserDatabase)
{
    TestHome home;
    addOrders(home.file(QStringLiteral("User.mdb")), 3001, 10);
    ScriptedInteraction ui;
    std::unique_ptr<TDM> dm = home.startDm(ui);
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < 5; ++i)
        Sql::checkDatabase(dm->userDb(), TDM::userTables());
    // The average of five checks must stay under one second.
    const qint64 each = t.elapsed() / 5;
    std::cout << "[ info ] quick check of 3,001 orders / 30,000 items: " << each << " ms\n";
    EXPECT_LT(each, 1000);
}

// ---------------------------------------------------------------- locks

class Locks : public ::testing::Test
{
protected:
    TestHome home;
    ScriptedInteraction ui;
    std::unique_ptr<TDM> dm = home.startDm(ui);
    QString user = home.file(QStringLiteral("User.mdb"));
};

// A plain BEGIN reads first and asks for the write lock only at the first write;
// when another program wrote in between, that write fails at once whatever the
// busy timeout. Taking the lock at BEGIN leaves the other program waiting instead.
TEST_F(Locks, WriteTransactionHoldsTheWriteLockFromItsStart)
{
    // Inside the transaction, after nothing but a read, the other connection's write must already
    // fail.
    OtherProgram other(user);
    {
        Sql::Transaction tx(dm->userDb());
        Sql::scalar(dm->userDb(), QStringLiteral("select count(*) from zakazka"));
        EXPECT_FALSE(other.exec(QStringLiteral("update konfigurace set HODNOTA='x' where KOD='LESK'")))
            << "the other program wrote into an open write transaction";
        Sql::run(dm->userDb(), QStringLiteral("update konfigurace set HODNOTA='y' where KOD='LESK'"));
        tx.commit();
    }
    // After the commit the lock is released, so the other program's write succeeds.
    EXPECT_TRUE(other.exec(QStringLiteral("update konfigurace set HODNOTA='z' where KOD='LESK'")));
}

TEST_F(Locks, InnerTransactionIsASavepointOfTheOuter)
{
    Sql::Transaction outer(dm->userDb());
    dm->SetConfig(QStringLiteral("LESK"), QStringLiteral("outer"));
    {
        Sql::Transaction inner(dm->userDb());
        dm->SetConfig(QStringLiteral("LESK"), QStringLiteral("inner"));
    } // not committed
    EXPECT_EQ(u8(dm->GetConfig(QStringLiteral("LESK"))), "outer");
    {
        Sql::Transaction inner(dm->userDb());
        dm->SetConfig(QStringLiteral("PRACE"), QStringLiteral("7"));
        inner.commit();
    }
    outer.commit();
    EXPECT_EQ(u8(dm->GetConfig(QStringLiteral("PRACE"))), "7");
}

TEST_F(Locks, AnotherProgramsLockIsNamedInCzechAndNothingIsHalfDone)
{
    setBusyTimeout(dm->userDb(), 200);
    TArchiv archiv(*dm);
    Orders orders(*dm, archiv);
    dm->SetConfig(QStringLiteral("KOOPERANT"), QStringLiteral("LUM-101"));
    // This order is created before the lock is taken, so setCustomer has a row to try to change.
    const int id = orders.CreateOrder(Orders::Normal, {});
    const int ordersBefore =
        Sql::toInt(Sql::scalar(dm->userDb(), QStringLiteral("select count(*) from zakazka")));

    WriteLock lock(user);
    ASSERT_TRUE(lock.held());
    try {
        orders.CreateOrder(Orders::Normal, {});
        ADD_FAILURE() << "created an order under another program's lock";
    } catch (const Sql::DatabaseError &e) {
        EXPECT_EQ(e.fault(), Sql::Fault::Locked);
        EXPECT_EQ(u8(e.message()),
                  u8(QStringLiteral("Databázi %1 právě používá jiný program. Zkuste to prosím znovu.")
                         .arg(QDir::toNativeSeparators(user))));
    }
    EXPECT_THROW(OrderEdit::setCustomer(*dm, id, QStringLiteral("Jana")), Sql::DatabaseError);
    EXPECT_EQ(Sql::toInt(Sql::scalar(dm->userDb(), QStringLiteral("select count(*) from zakazka"))),
              ordersBefore);
}

// Records whether another program could write while the package was being copied.
class WatchingInteraction : public ScriptedInteraction
{
public:
    // Runs after each progress text; with two pictures the copy test expects exactly two calls.
    std::function<void()> duringCopy;
    // Runs once the progress display is hidden after the package is built, before the final
    // commit, which the lock-at-commit test relies on.
    std::function<void()> afterPackage;
    void progressText(const QString &file, const QString &operation) override
    {
        ScriptedInteraction::progressText(file, operation);
        if (duringCopy)
            duringCopy();
    }
    void progressHide() override
    {
        ScriptedInteraction::progressHide();
        if (afterPackage)
            afterPackage();
    }
};

class Confirmation : public ::testing::Test
{
protected:
    TestHome home;
    WatchingInteraction ui;
    std::unique_ptr<TDM> dm = home.startDm(ui);
    TArchiv archiv{*dm};
    Orders orders{*dm, archiv};
    QTemporaryDir pictures;
    QString user = home.file(QStringLiteral("User.mdb"));

    int readyOrder()
    {
        dm->SetConfig(QStringLiteral("KOOPERANT"), QStringLiteral("LUM-101"));
        const int id = orders.CreateOrder(Orders::Normal, {});
        OrderEdit::setCustomer(*dm, id, QStringLiteral("Jana Nováková"));
        OrderEdit::setEmail(*dm, id, QStringLiteral("jana@example.cz"));
        for (const char *name : {"a.jpg", "b.jpg"})
            orders.AddPicture(id, Pictures::write(pictures.filePath(QLatin1String(name)), 64, 48), 0, 102, 1,
                              0);
        return id;
    }
    int status(int id)
    {
        return Sql::toInt(Sql::scalar(
            dm->userDb(), QStringLiteral("select Status from zakazka where ZakazkaID=:z"), {{"z", id}}));
    }
};

TEST_F(Confirmation, CopyingHoldsNoWriteLock)
{
    const int id = readyOrder();
    OtherProgram other(user);
    int writes = 0, tries = 0;
    ui.duringCopy = [&] {
        ++tries;
        if (other.exec(QStringLiteral("update konfigurace set HODNOTA='x' where KOD='LESK'")))
            ++writes;
    };
    orders.ConfirmOrder(id);
    ui.duringCopy = nullptr;
    EXPECT_EQ(tries, 2);
    EXPECT_EQ(writes, tries) << "another program could not write while the pictures were copied";
    EXPECT_EQ(status(id), Orders::Confirmed);
    EXPECT_TRUE(QFileInfo::exists(orders.packageFolder(id) + QStringLiteral("order.xml")));
}

TEST_F(Confirmation, LockAtTheCommitLeavesTheOrderInProgressWithoutPackage)
{
    const int id = readyOrder();
    setBusyTimeout(dm->userDb(), 200);
    std::unique_ptr<WriteLock> lock;
    ui.afterPackage = [&] { lock = std::make_unique<WriteLock>(user); };
    try {
        orders.ConfirmOrder(id);
        ADD_FAILURE() << "confirmed under another program's lock";
    } catch (const Sql::DatabaseError &e) {
        EXPECT_EQ(e.fault(), Sql::Fault::Locked) << u8(e.message());
    }
    ui.afterPackage = nullptr;
    // The lock must really have been taken; otherwise the failure would have some other cause.
    ASSERT_TRUE(lock && lock->held());
    lock.reset();
    EXPECT_EQ(status(id), Orders::InProgress);
    EXPECT_FALSE(QFileInfo::exists(orders.packageFolder(id)));
    EXPECT_FALSE(ui.texts(QStringLiteral("information")).contains(QStringLiteral("Potvrzeno")));
}

// ---------------------------------------------------------------- messages

TEST(DatabaseFaults, ExtendedCodesMapToTheReasonTheUserCanActOn)
{
    using F = Sql::Fault;
    const struct {
        int code;
        F fault;
    } cases[] = {
        {SQLITE_BUSY, F::Locked},
        {SQLITE_BUSY_SNAPSHOT, F::Locked},
        {SQLITE_LOCKED, F::Locked},
        {SQLITE_READONLY, F::ReadOnly},
        {SQLITE_READONLY_DIRECTORY, F::ReadOnly},
        {SQLITE_READONLY_CANTINIT, F::ReadOnly},
        {SQLITE_FULL, F::DiskFull},
        {SQLITE_IOERR_WRITE, F::DiskError},
        {SQLITE_IOERR_SHMSIZE, F::DiskError},
        {SQLITE_IOERR_NOMEM, F::Other},
        {SQLITE_CORRUPT, F::Damaged},
        {SQLITE_CORRUPT_INDEX, F::Damaged},
        {SQLITE_NOTADB, F::Damaged},
        {SQLITE_CANTOPEN, F::CannotOpen},
        {SQLITE_CONSTRAINT_UNIQUE, F::Other},
    };
    // Codes are mapped by family. BUSY and LOCKED map to Locked, READONLY to ReadOnly and FULL to
    // DiskFull. IOERR maps to DiskError except IOERR_NOMEM, which maps to Other. CORRUPT and
    // NOTADB map to Damaged, CANTOPEN to CannotOpen, and constraint errors to Other.
    for (const auto &c : cases)
        EXPECT_EQ(Sql::faultOf(c.code), c.fault) << c.code;
}

TEST(DatabaseFaults, ReadOnlyHomeIsRefusedAtStartNamingTheFile)
{
    TestHome home;
    // Start in a read-only home must fail with ReadOnly and name User.mdb; the test is skipped
    // where the folder cannot be made read-only.
    ReadOnlyFolder readOnly(home.path());
    if (!readOnly.ok())
        GTEST_SKIP() << "cannot make a read-only folder here";
    ScriptedInteraction ui;
    TDM dm(home.path(), ui);
    try {
        dm.Start();
        ADD_FAILURE() << "started in a read-only home";
    } catch (const Sql::DatabaseError &e) {
        EXPECT_EQ(e.fault(), Sql::Fault::ReadOnly) << u8(e.message());
        EXPECT_TRUE(e.message().contains(QStringLiteral("jen pro čtení"))) << u8(e.message());
        EXPECT_TRUE(e.message().contains(QDir::toNativeSeparators(home.file(QStringLiteral("User.mdb")))));
    }
}

TEST(DatabaseFaults, FullDiskIsNamedAsSuchAndTheOrderIsNotStored)
{
    QTemporaryDir base;
    // Freshly made databases are copied onto a small file system and started there; after the disk
    // is filled, 50 long notes are inserted in one transaction.
    FullDisk disk(base.filePath(QStringLiteral("home")), 2048);
    if (!disk.ok())
        GTEST_SKIP() << "a small file system needs root";
    const TestHome made;
    for (const QString &name : {QStringLiteral("User.mdb"), QStringLiteral("Master.mdb")})
        ASSERT_TRUE(QFile::copy(made.file(name), base.filePath(QStringLiteral("home/")) + name));
    const QString homePath = base.filePath(QStringLiteral("home/"));
    ScriptedInteraction ui;
    {
        TDM dm(homePath, ui);
        dm.Start();
        disk.fill();
        try {
            Sql::Transaction tx(dm.userDb());
            for (int i = 0; i < 50; ++i)
                Sql::run(dm.userDb(), QStringLiteral("insert into zakazka (Pozn) values (:p)"),
                         {{"p", QString(250, QLatin1Char('x'))}});
            tx.commit();
            ADD_FAILURE() << "wrote onto a full disk";
        } catch (const Sql::DatabaseError &e) {
            // The failure must be DiskFull with the Czech message, and the rolled-back transaction
            // leaves zero orders.
            EXPECT_EQ(e.fault(), Sql::Fault::DiskFull) << u8(e.message());
            EXPECT_TRUE(e.message().contains(QStringLiteral("není volné místo"))) << u8(e.message());
        }
        EXPECT_EQ(Sql::toInt(Sql::scalar(dm.userDb(), QStringLiteral("select count(*) from zakazka"))), 0);
    }
}

// ---------------------------------------------------------------- side files

TEST(SideFiles, AfterTheClientClosedTheCheckCreatesNothing)
{
    TestHome home;
    // Once the client's data module is closed, the -wal and -shm files are gone while the header
    // still marks WAL mode; DriverCheck must then create neither file, even in a read-only folder.
    const QString user = home.file(QStringLiteral("User.mdb"));
    {
        ScriptedInteraction ui;
        std::unique_ptr<TDM> dm = home.startDm(ui);
        dm->SetConfig(QStringLiteral("LESK"), QStringLiteral("False"));
        EXPECT_TRUE(QFileInfo::exists(user + QStringLiteral("-wal"))) << "the client works with a log";
    }
    const QStringList entries = folderEntries(home.path());
    EXPECT_FALSE(entries.contains(QStringLiteral("User.mdb-wal")));
    EXPECT_FALSE(entries.contains(QStringLiteral("User.mdb-shm")));
    ASSERT_TRUE(headerSaysWal(user));

    // Once more in a folder that is read-only too.
    {
        const DriverCheck check(home.path());
        EXPECT_TRUE(check.allGood()) << u8(check.rows().at(4).result);
    }
    EXPECT_EQ(folderEntries(home.path()), entries);
    {
        ReadOnlyFolder readOnly(home.path());
        const DriverCheck check(home.path());
        EXPECT_TRUE(check.allGood()) << u8(check.rows().at(4).result);
    }
    EXPECT_EQ(folderEntries(home.path()), entries);
}

TEST(SideFiles, CheckBesideARunningClientReadsItsLogAndRemovesNothing)
{
    TestHome home;
    ScriptedInteraction ui;
    std::unique_ptr<TDM> dm = home.startDm(ui);
    dm->SetConfig(QStringLiteral("ZAKAZNIK"), QStringLiteral("jen v logu"));
    const QStringList entries = folderEntries(home.path());
    ASSERT_TRUE(entries.contains(QStringLiteral("User.mdb-wal")));
    {
        const DriverCheck check(home.path());
        EXPECT_TRUE(check.allGood());
        EXPECT_FALSE(DriverCheck::readOnlyUri(home.file(QStringLiteral("User.mdb")))
                         .contains(QLatin1String("immutable")));
    }
    EXPECT_EQ(folderEntries(home.path()), entries);
    EXPECT_EQ(u8(dm->GetConfig(QStringLiteral("ZAKAZNIK"))), "jen v logu");
}

// ---------------------------------------------------------------- column lengths

TEST(ColumnLengths, AreReadFromTheDatabaseAsTheSchemaDeclaresThem)
{
    TestHome home;
    ScriptedInteraction ui;
    std::unique_ptr<TDM> dm = home.startDm(ui);
    // The limits come from the declared column types; Cena declares none and gives 0.
    const struct {
        const char *column;
        int limit;
    } cases[] = {{"Zakaznik", 32}, {"EMail", 128},    {"SMS", 128},
                 {"Pozn", 255},    {"Kooperant", 15}, {"Cena", 0}};
    for (const auto &c : cases)
        EXPECT_EQ(OrderEdit::columnLimit(*dm, "zakazka", c.column), c.limit) << c.column;
    // The editor's note memo must fit its column.
    EXPECT_LE(OrderEdit::NoteLimit, OrderEdit::columnLimit(*dm, "zakazka", "Pozn"));
}

TEST(ColumnLengths, LongerTextsAreRefusedNamingTheFieldAndTheMost)
{
    TestHome home;
    ScriptedInteraction ui;
    std::unique_ptr<TDM> dm = home.startDm(ui);
    TArchiv archiv(*dm);
    Orders orders(*dm, archiv);
    dm->SetConfig(QStringLiteral("KOOPERANT"), QStringLiteral("LUM-101"));
    const int id = orders.CreateOrder(Orders::Normal, {});
    using Setter = void (*)(TDM &, int, const QString &);
    const struct {
        const char *column;
        Setter set;
        int limit;
        const char *message;
    } cases[] = {
        {"Zakaznik", OrderEdit::setCustomer, 32, "Pole „Zákazník“ může mít nejvýše 32 znaků, zadáno je 33."},
        {"EMail", OrderEdit::setEmail, 128, "Pole „EMail“ může mít nejvýše 128 znaků, zadáno je 129."},
        {"SMS", OrderEdit::setSms, 128, "Pole „SMS“ může mít nejvýše 128 znaků, zadáno je 129."},
        {"Kooperant", OrderEdit::setPoint, 15, "Pole „Sběrna“ může mít nejvýše 15 znaků, zadáno je 16."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.column);
        const QString atMost =
            QString(c.limit - 1, QChar(0x010D)) + QLatin1Char('x'); // Czech letters count as one
        c.set(*dm, id, atMost);
        try {
            c.set(*dm, id, atMost + QLatin1Char('y'));
            ADD_FAILURE() << "stored a text longer than its column";
        } catch (const PixlaneError &e) {
            EXPECT_EQ(u8(e.message()), c.message);
        }
        const QVariant stored = Sql::scalar(
            dm->userDb(),
            QStringLiteral("select %1 from zakazka where ZakazkaID=:z").arg(QLatin1String(c.column)),
            {{"z", id}});
        EXPECT_EQ(u8(stored.toString()), u8(atMost));
    }
}

} // namespace
