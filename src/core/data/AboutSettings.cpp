/*
 * Reads three master-configuration values, the maker name, the maker URL and the web address,
 * either through the TDM data module or straight from a master database file. readFile opens the
 * file read-only under a connection name unique to the call and queries the konfigurace table.
 * Fields stay empty when the file, the driver, the open or the query is unavailable or fails.
 */
#include "AboutSettings.h"

#include "DM.h"
#include "DriverCheck.h"

#include <QAtomicInt>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>

namespace
{

const QString kMakerName = QStringLiteral("MAKERNAME");
const QString kMakerUrl = QStringLiteral("MAKERURL");
const QString kWebAddress = QStringLiteral("WEBURL");

// Numbers the temporary connection names so that separate calls do not share one.
QAtomicInt counter;

} // namespace

AboutSettings AboutSettings::read(const TDM &dm)
{
    return {dm.GetMasterConfig(kMakerName), dm.GetMasterConfig(kMakerUrl), dm.GetMasterConfig(kWebAddress)};
}

AboutSettings AboutSettings::readFile(const QString &masterFile)
{
    AboutSettings settings;
    if (!QFileInfo(masterFile).isFile() || !QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE")))
        return settings;
    const QString name = QStringLiteral("pixlane-about-%1").arg(counter.fetchAndAddRelaxed(1));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(DriverCheck::readOnlyUri(masterFile));
        // BUSY_TIMEOUT=0 makes a locked database fail at once instead of waiting.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=0"));
        if (db.open()) {
            QSqlQuery q(db);
            // Keys are found whatever their case, as the client reads its settings.
            if (q.prepare(QStringLiteral("select KOD, HODNOTA from konfigurace where KOD in (:a, :b, :c)"))) {
                q.bindValue(QStringLiteral(":a"), kMakerName);
                q.bindValue(QStringLiteral(":b"), kMakerUrl);
                q.bindValue(QStringLiteral(":c"), kWebAddress);
                if (q.exec()) {
                    while (q.next()) {
                        // Uppercasing lets a stored "makername" match kMakerName; a later row with
                        // the same key overwrites an earlier one.
                        const QString key = q.value(0).toString().toUpper();
                        // A NULL value becomes an empty string.
                        const QString value = q.value(1).isNull() ? QString() : q.value(1).toString();
                        if (key == kMakerName)
                            settings.makerName = value;
                        else if (key == kMakerUrl)
                            settings.makerUrl = value;
                        else if (key == kWebAddress)
                            settings.webAddress = value;
                    }
                }
            }
        }
        db.close();
    }
    // Called after the inner scope has ended, so no QSqlDatabase handle to this connection is
    // alive when it is removed.
    QSqlDatabase::removeDatabase(name);
    return settings;
}
