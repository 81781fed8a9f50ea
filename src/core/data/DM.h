#pragma once

#include "Crypt32.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariant>

class Interaction;

// The central data module: both database connections for the whole run and
// the settings store. Order operations build on it.
class TDM
{
public:
    TDM(const QString &homeFolder, Interaction &ui);
    ~TDM();
    TDM(const TDM &) = delete;
    TDM &operator=(const TDM &) = delete;

    // The start-up steps: both files must exist (User.mdb is reported first),
    // both connections open, then the seeding and the folder check.
    // Throws PixlaneError with the message to show; nothing is written on failure.
    void Start();
    void OpenDatabases();
    void SeedConfig();
    // The master connection alone, for the swap of a downloaded catalogue: closed
    // (every query on it ends with it), then opened and checked as at start.
    void CloseMaster();
    void ReopenMaster();

    QSqlDatabase userDb() const { return m_user; }
    QSqlDatabase masterDb() const { return m_master; }
    const QString &homeFolder() const { return m_home; }
    Interaction &ui() const { return m_ui; }
    const ScramblerKeys &scramblerKeys() const { return m_keys; }

    QString GetConfig(const QString &key) const;
    void SetConfig(const QString &key, const QString &value);
    void InitConfig(const QString &key, const QString &defaultValue);
    QString GetMasterConfig(const QString &key) const;
    // Only an existing row changes; a null QVariant stores NULL.
    void UpdateConfigRow(const QString &key, const QVariant &value);
    void CheckPaths();
    // The first of the two files that fails the start-up check now; empty when both pass.
    QString damagedDatabase() const;

    // Filled by CheckPaths; folder values end with the platform separator.
    QString ArchivePath;
    QString TransferPath;
    QString MediaPath;
    bool QualityWarning = true;

    static const QStringList &seededKeys();
    // The tables of each file that the client reads; a file without them is not its database.
    static const QStringList &userTables();
    static const QStringList &masterTables();
    static QString userDatabaseMissingMessage();
    static QString masterDatabaseMissingMessage();

private:
    QSqlDatabase open(const QString &file, const QString &connectionName, const QStringList &tables);

    QString m_home;
    Interaction &m_ui;
    ScramblerKeys m_keys;
    QSqlDatabase m_user;
    QSqlDatabase m_master;
    QString m_userName;
    QString m_masterName;
};

// Appends the platform's separator to a folder path that lacks one.
QString withTrailingSeparator(const QString &folder);
