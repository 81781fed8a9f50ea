/*
 * Decides whether the Qt SQL SQLite driver is usable. check() asks Qt whether the QSQLITE driver
 * exists, and only then reads DriverCheck's version text. judge() turns that text into a verdict,
 * using versionNumber, which keeps only the first two dot-separated parts.
 */
#include "DatabaseLayer.h"

#include "DriverCheck.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QStringList>

namespace DatabaseLayer
{

QString requiredMessage()
{
    return QCoreApplication::translate("DatabaseLayer", "Je potřeba nainstalovat ADO 2.1, nebo vyšší!");
}

std::optional<double> versionNumber(const QString &text)
{
    const QStringList parts = text.trimmed().split(QLatin1Char('.'));
    // No dot leaves "3" as 3; "3.40.1" becomes "3.40", read as 3.4.
    QString number = parts.value(0);
    if (parts.size() > 1)
        number += QLatin1Char('.') + parts.at(1);
    bool ok = false;
    // QString::toDouble always reads the C form, never the user's decimal comma.
    const double value = number.toDouble(&ok);
    if (!ok || number.isEmpty())
        return std::nullopt;
    return value;
}

Verdict judge(bool driverAvailable, const QString &versionText)
{
    if (!driverAvailable)
        return Verdict::Missing;
    const std::optional<double> version = versionNumber(versionText);
    if (!version)
        return Verdict::Missing;
    // "2.1.0" and "2.10" read as 2.1 and are Usable; "2.09" is TooOld.
    return *version < 2.1 ? Verdict::TooOld : Verdict::Usable;
}

Verdict check()
{
    const bool available = QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE"));
    return judge(available, available ? DriverCheck::databaseLayerVersion() : QString());
}

} // namespace DatabaseLayer
