#include "DriverCheck.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

#include "DM.h"
#include "PixlaneError.h"
#include "Sql.h"

namespace {
QAtomicInt counter;

// Bytes 18 and 19 of the header are 2 for a file in write-ahead-log mode.
// Read before this process opens any connection to the file: closing another
// descriptor of it would drop the locks SQLite holds through its own.
bool headerSaysWal(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray header = f.read(20);
    return header.size() == 20 && header.at(18) == 2 && header.at(19) == 2;
}

} // namespace

QString DriverCheck::readOnlyUri(const QString &file)
{
    QString uri = QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded) + QStringLiteral("?mode=ro");
    // A reader of a write-ahead-log file creates the log and its index beside it, and
    // cannot remove them again. Without a log no program has the file open (a running
    // client keeps one) and every committed change is in the file itself: it can be
    // read as unchangeable, which takes no locks and creates nothing. With a log, a
    // running or killed client's changes are in it and must be read through it.
    if (!QFileInfo::exists(file + QStringLiteral("-wal")) && headerSaysWal(file))
        uri += QStringLiteral("&immutable=1");
    return uri;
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

bool DriverCheck::tryOpen(const QString &file, const QStringList &tables, bool keepOpen)
{
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE")))
        return false;
    const QString name = QStringLiteral("pixlane-check-%1").arg(counter.fetchAndAddRelaxed(1));
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(readOnlyUri(file));
        // Read-only: a missing file is not created and nothing is ever written.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=0"));
        if (db.open()) {
            // Opening is lazy; the client's own check finds a damaged, foreign or locked file.
            try {
                Sql::checkDatabase(db, tables);
                ok = true;
            } catch (const PixlaneError &) {
                ok = false;
            }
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
    m_rows.append({QStringLiteral("MDAC"),
                   version.isEmpty() ? QCoreApplication::translate("DriverCheck", "NENALEZENO") : version,
                   versionGood});

    const QString master = home + QStringLiteral("Master.mdb");
    const QString user = home + QStringLiteral("User.mdb");
    const bool masterFound = QFileInfo(master).isFile();
    const bool userFound = QFileInfo(user).isFile();
    m_rows.append({QCoreApplication::translate("DriverCheck", "Master databáze "),
                   masterFound ? QCoreApplication::translate("DriverCheck", "nalezena")
                               : QCoreApplication::translate("DriverCheck", "NENALEZENA"),
                   masterFound});
    m_rows.append({QCoreApplication::translate("DriverCheck", "User databáze"),
                   userFound ? QCoreApplication::translate("DriverCheck", "nalezena")
                             : QCoreApplication::translate("DriverCheck", "NENALEZENA"),
                   userFound});

    const bool masterOpens = tryOpen(master, TDM::masterTables(), false);
    m_rows.append({QCoreApplication::translate("DriverCheck", "Připojení master"),
                   masterOpens ? QCoreApplication::translate("DriverCheck", "v pořádku")
                               : QCoreApplication::translate("DriverCheck", "CHYBA"),
                   masterOpens});
    const bool userOpens = tryOpen(user, TDM::userTables(), true);
    m_rows.append({QCoreApplication::translate("DriverCheck", "Připojení user"),
                   userOpens ? QCoreApplication::translate("DriverCheck", "v pořádku")
                             : QCoreApplication::translate("DriverCheck", "CHYBA"),
                   userOpens});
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
