#pragma once

#include <QString>

#include <optional>

// The start-up check of the database access layer (SQLite through Qt SQL): the
// client refuses to start without it or with one older than 2.1.
namespace DatabaseLayer
{

enum class Verdict { Usable, Missing, TooOld };

QString requiredMessage();
// "major.minor" of a version text as a number, read with '.' whatever the regional
// settings say ("3.40.1" gives 3.4); nothing when the text is not a version.
std::optional<double> versionNumber(const QString &text);
// An unreadable version counts as a missing layer.
Verdict judge(bool driverAvailable, const QString &versionText);
// Asks Qt SQL and SQLite themselves.
Verdict check();

} // namespace DatabaseLayer
