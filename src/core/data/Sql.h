#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

// Thin helpers over Qt SQL: every failure becomes a PixlaneError carrying the
// driver's message, which the window layer shows in its standard error box.
namespace Sql {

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

// A transaction that rolls back unless committed; commit failures throw.
class Transaction
{
public:
    explicit Transaction(QSqlDatabase db);
    ~Transaction();
    void commit();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

private:
    QSqlDatabase m_db;
    bool m_open = false;
};

} // namespace Sql
