#pragma once

#include <QString>

// The client's home folder holds the databases, ARCHIVE, TRANSFER, masks and help.
// PIXLANE_HOME wins (tests, the run script, packaged installs); otherwise it is the
// folder of the running executable, which a portable install and the self-update need.
namespace Home {
// Always ends with the platform separator ("/" here).
QString folder();
// folder() + relative
QString path(const QString &relative);
} // namespace Home
