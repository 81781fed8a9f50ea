/*
 * Test helpers that put SQLite database files and their folders into damaged, locked, read-only or
 * full states, each through a plain QSQLITE connection or a mount or permission change of its own.
 * Each connection gets a unique name from a shared counter, so helpers and live WriteLock objects
 * never clash with each other or with the client's own connections. The free functions open, run
 * and remove their connection before returning. WriteLock, ReadOnlyFolder and FullDisk hold their
 * state from construction until destruction, and their ok() or held() result should be checked
 * before relying on it.
 */
#include "DatabaseFixtures.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <unistd.h>

namespace DatabaseFixtures
{

namespace
{

// Shared by runOn and WriteLock to make each connection name unique within the test program.
int serial = 0;

// Runs the statements on a connection of its own, closed before returning.
void runOn(const QString &file, const QStringList &statements)
{
    // Statements run in the given order. The inner scope destroys the QSqlDatabase handle before
    // removeDatabase, because Qt warns when a connection is removed while a handle still refers to
    // it. A failing ASSERT returns from this function at once.
    const QString name = QStringLiteral("db-fixture-%1").arg(++serial);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        ASSERT_TRUE(db.open()) << db.lastError().text().toStdString();
        for (const QString &statement : statements) {
            QSqlQuery q(db);
            ASSERT_TRUE(q.exec(statement))
                << statement.toStdString() << ": " << q.lastError().text().toStdString();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// True only when the program finishes within ten seconds, does not crash and exits with code 0.
bool run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

} // namespace

// The soubor rows rely on the new orders and archive rows holding the highest keys. With orders=2
// and itemsPerOrder=3, i runs from 0 to 5. Items 0–2 go to order max-1 and items 3–5 go to order
// max, with Poradi 1,2,3 for each. They take archive keys max-5 through max.
void addOrders(const QString &userDb, int orders, int itemsPerOrder)
{
    // Status is i%3, so the first orders get 1, 2, 0 and the pattern repeats. BEGIN/COMMIT make
    // all three inserts one transaction.
    runOn(userDb,
          {QStringLiteral("BEGIN"),
           QStringLiteral(
               "with recursive n(i) as (select 1 union all select i+1 from n where i<%1) "
               "insert into zakazka (Status, Kooperant, Prace, Velikost, Souboru, Cena, Pozn, Zakaznik, "
               "EMail, Typ) select i%3, 'LUM-101', 102, 1000000, %2, 123.5, "
               "'Poznámka k zakázce ' || i, 'Zákazník ' || i, 'z' || i || '@example.cz', 0 from n")
               .arg(orders)
               .arg(itemsPerOrder),
           QStringLiteral(
               "with recursive n(i) as (select 1 union all select i+1 from n where i<%1) "
               "insert into archiv (Nazev, Popis, Pripona, Velikost, Sirka, Vyska) "
               "select 'IMG_' || i || '.jpg', 'IMG_' || i || '.jpg', '.jpg', 2500000, 4000, 3000 from n")
               .arg(orders * itemsPerOrder),
           QStringLiteral("with recursive n(i) as (select 0 union all select i+1 from n where i<%1-1) "
                          "insert into soubor (ZakazkaID, Poradi, Mnozstvi, ArchivID, Prace, Modifikator) "
                          "select (select max(ZakazkaID) from zakazka) - %3 + 1 + i / %2, (i % %2) + 1, 1, "
                          "(select max(ArchivID) from archiv) - %1 + 1 + i, 102, 0 from n")
               .arg(orders * itemsPerOrder)
               .arg(itemsPerOrder)
               .arg(orders),
           QStringLiteral("COMMIT")});
}

// The noise depends only on its position in the block, so repeated runs damage the file in exactly
// the same way.
void writeGarbageInMiddle(const QString &file, int bytes)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    const qint64 size = f.size();
    // Because size > 2*bytes, the start offset size/2 - bytes/2 is at least bytes/2. With size
    // 100000 and bytes 8192, the noise covers offsets 45904 to 54095.
    ASSERT_GT(size, 2 * bytes);
    QByteArray garbage;
    for (int i = 0; i < bytes; ++i)
        garbage.append(char((i * 7919 + 13) & 0xff));
    ASSERT_TRUE(f.seek(size / 2 - bytes / 2));
    ASSERT_EQ(f.write(garbage), bytes);
}

// Opening with Truncate cuts the file to zero bytes. A missing file is created empty, and the file
// closes when f goes out of scope.
void makeEmpty(const QString &file)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
}

void leaveStaleStatusIndex(const QString &userDb, const QList<int> &orderIds)
{
    QStringList ids;
    for (int id : orderIds)
        ids << QString::number(id);
    // Each step runs on a fresh connection, so that the next step reads the schema as rewritten in
    // sqlite_master.
    const QString update = QStringLiteral("update sqlite_master set sql='%1' where name='zakazka_status'");
    // A partial index with an impossible condition is not touched by deletes.
    runOn(userDb, {QStringLiteral("PRAGMA writable_schema=ON"),
                   update.arg(QStringLiteral("CREATE INDEX zakazka_status ON zakazka (Status) WHERE 0"))});
    // With foreign keys off, references to the orders neither block nor cascade the delete.
    runOn(userDb,
          {QStringLiteral("PRAGMA foreign_keys=OFF"),
           QStringLiteral("delete from zakazka where ZakazkaID in (%1)").arg(ids.join(QLatin1Char(',')))});
    // Restoring the plain definition leaves the index holding entries for the rows just deleted.
    runOn(userDb, {QStringLiteral("PRAGMA writable_schema=ON"),
                   update.arg(QStringLiteral("CREATE INDEX zakazka_status ON zakazka (Status)"))});
}

void setWalMode(const QString &file)
{
    // The journal mode is written into the file itself, so it persists after this connection
    // closes.
    runOn(file, {QStringLiteral("PRAGMA journal_mode=WAL")});
}

bool headerSaysWal(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray h = f.read(20);
    // Both bytes 18 and 19 must equal 2. A missing file or one shorter than 20 bytes gives false.
    return h.size() == 20 && h.at(18) == 2 && h.at(19) == 2;
}

// held() stays false when opening fails or when either statement fails. The connection stays
// registered in every case, so the destructor can still remove it.
WriteLock::WriteLock(const QString &file) : m_name(QStringLiteral("db-fixture-lock-%1").arg(++serial))
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    db.setDatabaseName(file);
    if (!db.open())
        return;
    QSqlQuery q(db);
    // A write so that the lock is a real writer's, in either journal mode.
    m_held = q.exec(QStringLiteral("BEGIN IMMEDIATE")) &&
             q.exec(QStringLiteral("update konfigurace set HODNOTA=HODNOTA where KOD='LESK'"));
}

WriteLock::~WriteLock()
{
    {
        // Passing false fetches the connection without reopening it. The ROLLBACK ends the
        // transaction and so releases the lock.
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

ReadOnlyFolder::ReadOnlyFolder(const QString &folder) : m_folder(QDir(folder).absolutePath())
{
    // Root ignores permission bits, so the folder is bind-mounted onto itself and then remounted
    // read-only.
    if (geteuid() == 0) {
        // m_mounted is set after the first mount, so the destructor unmounts the bind even when
        // the read-only remount fails.
        m_mounted = run(QStringLiteral("mount"), {QStringLiteral("--bind"), m_folder, m_folder});
        m_ok = m_mounted && run(QStringLiteral("mount"),
                                {QStringLiteral("-o"), QStringLiteral("remount,ro,bind"), m_folder});
    } else {
        // Files lose write permission first. Then the folder loses it, so nothing new can be
        // created there. Only the folder's change decides ok().
        for (const QString &name : QDir(m_folder).entryList(QDir::Files | QDir::Hidden))
            QFile::setPermissions(m_folder + QLatin1Char('/') + name, QFile::ReadOwner | QFile::ReadUser);
        m_ok = QFile::setPermissions(m_folder,
                                     QFile::ReadOwner | QFile::ExeOwner | QFile::ReadUser | QFile::ExeUser);
    }
}

ReadOnlyFolder::~ReadOnlyFolder()
{
    if (m_mounted) {
        run(QStringLiteral("umount"), {m_folder});
        return;
    }
    // The owner regains rwx on the folder and rw on its files. This is owner-only, whatever the
    // permissions were before, and lets the folder be deleted afterwards.
    QFile::setPermissions(m_folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    for (const QString &name : QDir(m_folder).entryList(QDir::Files | QDir::Hidden))
        QFile::setPermissions(m_folder + QLatin1Char('/') + name, QFile::ReadOwner | QFile::WriteOwner);
}

FullDisk::FullDisk(const QString &folder, int kilobytes) : m_folder(QDir(folder).absolutePath())
{
    // The mount point must exist before mount can use it.
    QDir().mkpath(m_folder);
    // Without root nothing is mounted and ok() is false.
    m_ok =
        geteuid() == 0 && run(QStringLiteral("mount"),
                              {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                               QStringLiteral("size=%1k").arg(kilobytes), QStringLiteral("tmpfs"), m_folder});
}

FullDisk::~FullDisk()
{
    if (m_ok)
        run(QStringLiteral("umount"), {m_folder});
}

// fill() only fills the tmpfs when ok() is true.
void FullDisk::fill()
{
    QFile f(m_folder + QStringLiteral("/.filler"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Append));
    const QByteArray block(4096, 'x');
    // The flush makes each block reach the file system, because otherwise QFile's buffer could
    // accept writes that the disk has no room for. The loop ends at the first short write or
    // failed flush.
    while (f.write(block) == block.size() && f.flush()) {
    }
    // The last partial block.
    while (f.write("x", 1) == 1 && f.flush()) {
    }
}

} // namespace DatabaseFixtures
