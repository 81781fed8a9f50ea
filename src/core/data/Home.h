#pragma once

#include <QString>
#include <QStringList>

// The client's home folder holds the databases, ARCHIVE, TRANSFER, masks and help.
// All programs of the suite resolve it the same way, first match wins:
//   1. PIXLANE_HOME (tests, the run script, a home chosen by hand);
//   2. the program's folder when it holds the marker "portable" (scripts/make-portable):
//      the self-update unpacks over that folder, so its data must live there;
//   3. the program's folder when it is writable and not a system install (a build tree,
//      a folder the user unpacked the programs into);
//   4. otherwise the user's data folder (QStandardPaths::AppDataLocation of ORVANE/Pixlane),
//      which the client creates and seeds from the installed data on its first start.
// A system install is recognised by its shipped data beside the program
// (<prefix>/bin next to <prefix>/share/pixlane) as well as by a folder the user cannot
// write: root may write /usr/bin, yet the home must not end up among the programs.
namespace Home {

enum class Kind { Environment, Portable, ProgramFolder, UserData };

// What the choice depends on; gathered by facts(), decided by resolve().
struct Facts {
    QString environment;        // PIXLANE_HOME, empty when unset
    QString programFolder;      // the running executable's folder
    bool portableMarker = false; // programFolder holds portableMarkerName()
    bool programFolderWritable = false;
    bool installedData = false; // programFolder/../share/pixlane exists
    QString userDataFolder;
};

struct Location {
    Kind kind = Kind::ProgramFolder;
    QString folder; // ends with "/"
};

Location resolve(const Facts &facts);
Facts facts(const QString &programFolder);
// resolve(facts(the running executable's folder))
Location locate();

// Always ends with the platform separator ("/" here).
QString folder();
// folder() + relative
QString path(const QString &relative);

// The marker file of a portable program folder.
inline QString portableMarkerName() { return QStringLiteral("portable"); }

// The client's AppDataLocation, whichever program of the suite asks (the updater and
// pixlane-cli carry other application names). Without a trailing separator.
QString userDataFolder();

// The installed read-only data (schemas, the new home's files, translations):
// <programFolder>/../share/pixlane, else the data folder of the configured install
// prefix. Ends with "/"; empty when neither exists.
QString sharedDataFolder(const QString &programFolder);
// The files a new home starts with, inside the shared data folder.
inline QString seedFolderName() { return QStringLiteral("home"); }

// Creates the folder home and copies into it every file of seedFolder (recursively)
// that home does not have yet. Each copy is written under a temporary name and renamed
// into place only if nothing has appeared under the final name meanwhile: an existing
// file, a symlink included, is never replaced. Returns the files it made (relative
// names). An empty or missing seedFolder only creates home. Throws PixlaneError.
QStringList seed(const QString &home, const QString &seedFolder);

// The home folder for a starting client or pixlane-cli: locate(), and when that is
// the user's data folder, seed() it from the shared data. Throws PixlaneError.
QString prepare();

} // namespace Home
