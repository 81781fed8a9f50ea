#include "DriverCheck.h"

#include <QAtomicInt>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

#include "DM.h"

namespace {
QAtomicInt counter;
}

QString DriverCheck::databaseLayerVersion()
{
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE")))
        return {};
    const QString name = QStringLiteral("pixlane-check-version-%1").arg(counter.fetchAndAddRelaxed(1));
    QString version;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(QStringLiteral(":memory:"));
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("select sqlite_version()")) && q.next())
                version = q.value(0).toString();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return version;
}

bool DriverCheck::versionIsSufficient(const QString &version)
{
    return QString::compare(version, QStringLiteral("2.5"), Qt::CaseSensitive) >= 0;
}

bool DriverCheck::tryOpen(const QString &file, bool keepOpen)
{
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE")))
        return false;
    const QString name = QStringLiteral("pixlane-check-%1").arg(counter.fetchAndAddRelaxed(1));
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        // Read-only: a missing file is not created and nothing is ever written.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=0"));
        if (db.open()) {
            // Opening is lazy; reading the catalogue finds a damaged or locked file.
            QSqlQuery q(db);
            ok = q.exec(QStringLiteral("select count(*) from sqlite_master")) && q.next();
        }
        if (!ok || !keepOpen)
            db.close();
    }
    if (ok && keepOpen)
        m_keptName = name;
    else
        QSqlDatabase::removeDatabase(name);
    return ok;
}

DriverCheck::DriverCheck(const QString &homeFolder)
{
    const QString home = withTrailingSeparator(homeFolder);
    const QString version = databaseLayerVersion();
    const bool versionGood = !version.isEmpty() && versionIsSufficient(version);
    m_rows.append({QStringLiteral("MDAC"), version.isEmpty() ? QStringLiteral("NENALEZENO") : version, versionGood});

    const QString master = home + QStringLiteral("Master.mdb");
    const QString user = home + QStringLiteral("User.mdb");
    const bool masterFound = QFileInfo(master).isFile();
    const bool userFound = QFileInfo(user).isFile();
    m_rows.append({QStringLiteral("Master databáze "),
                   masterFound ? QStringLiteral("nalezena") : QStringLiteral("NENALEZENA"), masterFound});
    m_rows.append({QStringLiteral("User databáze"),
                   userFound ? QStringLiteral("nalezena") : QStringLiteral("NENALEZENA"), userFound});

    const bool masterOpens = tryOpen(master, false);
    m_rows.append({QStringLiteral("Připojení master"),
                   masterOpens ? QStringLiteral("v pořádku") : QStringLiteral("CHYBA"), masterOpens});
    const bool userOpens = tryOpen(user, true);
    m_rows.append({QStringLiteral("Připojení user"),
                   userOpens ? QStringLiteral("v pořádku") : QStringLiteral("CHYBA"), userOpens});
}

DriverCheck::~DriverCheck()
{
    if (!m_keptName.isEmpty()) {
        QSqlDatabase::database(m_keptName, false).close();
        QSqlDatabase::removeDatabase(m_keptName);
    }
}

bool DriverCheck::allGood() const
{
    for (const Row &r : m_rows)
        if (!r.good)
            return false;
    return true;
}
