#pragma once

#include "PixlaneError.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>

struct sqlite3;
class QSqlError;

// Thin helpers over Qt SQL: every failure becomes a DatabaseError carrying a Czech
// message that names the file and the reason, which the window layer shows in its
// standard error box.
namespace Sql {

// What a database failure means for the person in front of the client.
enum class Fault {
    Locked,     // another program holds the file beyond the busy timeout
    ReadOnly,   // the file or its folder cannot be written
    DiskFull,   // no space left for the file or its journal
    DiskError,  // the disk failed to read or write
    Damaged,    // not a database, or a damaged one, or not the client's
    CannotOpen, // missing, or no access
    Other,      // anything else: the driver's own words follow the Czech ones
};

// The one place that reads SQLite's (extended) result codes.
Fault faultOf(int sqliteCode);
// The Czech message for a failure of the database file; driverText is used for Fault::Other.
QString faultMessage(Fault fault, const QString &file, const QString &driverText = {});

class DatabaseError : public PixlaneError
{
public:
    DatabaseError(Fault fault, const QString &file, int code, const QString &driverText = {})
        : PixlaneError(faultMessage(fault, file, driverText)), m_fault(fault), m_code(code), m_file(file)
    {
    }
    Fault fault() const { return m_fault; }
    int code() const { return m_code; }
    const QString &file() const { return m_file; }

private:
    Fault m_fault;
    int m_code;
    QString m_file;
};

// The SQLite handle behind a QSQLITE connection; nullptr for other drivers or a closed one.
sqlite3 *handle(const QSqlDatabase &db);
// A failed Qt SQL call on db as a DatabaseError.
[[noreturn]] void fail(const QSqlDatabase &db, const QSqlError &error);
// A failed SQLite C call (its result rc) on handle as a DatabaseError.
[[noreturn]] void fail(sqlite3 *handle, int rc);

// SQLite's quick check, then the client's own tables each read once. Throws a
// DatabaseError (Fault::Damaged for a damaged or foreign file) and writes nothing.
void checkDatabase(const QSqlDatabase &db, const QStringList &tables);

// How many times this process met a damaged database file so far (SQLITE_CORRUPT
// or SQLITE_NOTADB on any statement, including those whose caller only saw a short
// result). A command compares it before and after and fails when it grew.
int damageCount();

// After a `while (q.next())` loop: next() ends on an error as on the last row.
void checkFinished(const QSqlQuery &query);

QSqlQuery prepare(const QSqlDatabase &db, const QString &statement);
void exec(QSqlQuery &query);
// Prepares, binds the named values in order and executes.
QSqlQuery run(const QSqlDatabase &db, const QString &statement,
              std::initializer_list<std::pair<const char *, QVariant>> values = {});
// The first column of the first row, or an invalid QVariant when there is no row.
QVariant scalar(const QSqlDatabase &db, const QString &statement,
                std::initializer_list<std::pair<const char *, QVariant>> values = {});

// NULL integers read as 0 and NULL texts as the empty string, everywhere.
inline int toInt(const QVariant &v) { return v.isNull() ? 0 : v.toInt(); }
inline QString toText(const QVariant &v) { return v.isNull() ? QString() : v.toString(); }
// A text parameter that is empty is stored as NULL.
inline QVariant textOrNull(const QString &s) { return s.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(s); }

// Makes LIKE, upper() and lower() fold Czech letters as well as ASCII on this
// connection (SQLite folds ASCII only). Must run on every new connection.
bool installCzechFolding(const QSqlDatabase &db);

// A write transaction that rolls back unless committed; failures throw.
// It starts with BEGIN IMMEDIATE: the write lock is taken (waiting up to the busy
// timeout) before the first read, so a read cannot turn stale and fail at once
// when it becomes a write, as a plain BEGIN lets it. Inside another transaction
// on the same connection it is a savepoint of that one.
// Hold it only around database work, never around copying files. It refuses to
// commit after any statement met a damaged file since it began.
class Transaction
{
public:
    explicit Transaction(QSqlDatabase db);
    ~Transaction();
    void commit();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

private:
    void execute(const QString &statement);

    QSqlDatabase m_db;
    int m_damageAtStart;
    QString m_savepoint; // empty for the outermost transaction
    bool m_open = false;
};

} // namespace Sql
