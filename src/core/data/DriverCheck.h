#pragma once

#include <QCoreApplication>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// What the driver check reports: the database layer's version and whether both
// databases are present, open and pass the client's own check (SQLite's quick
// check and the client's tables). It changes nothing in either file and creates
// nothing beside them.
class DriverCheck
{
public:
    struct Row {
        QString caption;
        QString result;
        bool good = false;
    };

    // Runs the five checks in their order. The user database stays open
    // (read-only) for as long as this object lives, as the check window keeps it.
    explicit DriverCheck(const QString &homeFolder);
    ~DriverCheck();
    DriverCheck(const DriverCheck &) = delete;
    DriverCheck &operator=(const DriverCheck &) = delete;

    const QList<Row> &rows() const { return m_rows; }
    // The note "Musí být 2.5 a vyšší" shows when the version row is red.
    bool noteVisible() const { return !m_rows.isEmpty() && !m_rows.first().good; }
    bool allGood() const;

    static QString noteText() { return QCoreApplication::translate("DriverCheck", "Musí být 2.5 a vyšší"); }
    // The database layer's version text, empty when the layer is missing.
    static QString databaseLayerVersion();
    // The same plain text comparison as ever: "2.10" is below "2.5".
    static bool versionIsSufficient(const QString &version);

    // The read-only URI the check opens a database file with.
    static QString readOnlyUri(const QString &file);

private:
    bool tryOpen(const QString &file, const QStringList &tables, bool keepOpen);

    QList<Row> m_rows;
    QString m_keptName;
};
