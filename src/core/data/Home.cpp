/*
 * Works out where the client's home folder lives and, when that is the user's data folder, fills
 * it with the installed seed files. facts() gathers the inputs for a program folder: the
 * environment variable, the portable marker, whether the folder is writable, and whether installed
 * data sits beside it. resolve() turns these into a Location by a fixed order of precedence, and
 * prepare() chains the two before calling seed() for a user-data home. seed() walks the seed tree
 * and hands each missing file to copyNew(), which writes a synced temporary file and renames it
 * into place. Failures throw PixlaneError with a translated message.
 */
#include "Home.h"

#include "PixlaneError.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <algorithm>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

namespace Home {

namespace {

// Makes the path absolute against the working folder, resolves ".." and adds one trailing slash;
// "bin/../share" run from /opt becomes "/opt/share/". An empty input would become the working
// folder, which is why resolve() never passes an empty user data folder here.
QString withSlash(QString dir)
{
    dir = QDir::cleanPath(QDir(dir).absolutePath());
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}

// A name taken by anything, a dangling link included, is not ours to fill.
bool taken(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// True only for a directory whose own name is neither a symlink nor a junction; seed() treats
// anything else under a folder's name as occupied.
bool realFolder(const QString &path)
{
    const QFileInfo info(path);
    return info.isDir() && !info.isSymLink() && !info.isJunction();
}

QString cannotCreateFolder(const QString &path)
{
    return QCoreApplication::translate("Home", "Nelze vytvořit složku %1").arg(QDir::toNativeSeparators(path));
}

QString cannotCreateFile(const QString &path, const QString &reason)
{
    return QCoreApplication::translate("Home", "Soubor %1 nelze vytvořit: %2")
        .arg(QDir::toNativeSeparators(path), reason);
}

// Flushes Qt's buffer first, then asks the system to commit the descriptor to storage; false if
// either step fails.
bool syncToDisk(QFile &file)
{
    if (!file.flush())
        return false;
#ifdef Q_OS_WIN
    return _commit(file.handle()) == 0;
#else
    return ::fsync(file.handle()) == 0;
#endif
}

// Copies source to target unless target appears first. True when the copy is in place.
bool copyNew(const QString &source, const QString &target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        throw PixlaneError(cannotCreateFile(target, in.errorString()));
    const QFileInfo targetInfo(target);
    // The temporary file sits in the target's own folder, hidden by a leading dot, so the rename
    // never crosses file systems: ".../db.sqlite" is written as ".../.db.sqlite." plus six
    // characters Qt fills in.
    QTemporaryFile out(targetInfo.absolutePath() + QStringLiteral("/.") + targetInfo.fileName() +
                       QStringLiteral(".XXXXXX"));
    if (!out.open())
        throw PixlaneError(cannotCreateFile(target, out.errorString()));
    // One MiB, left uninitialised because only the n bytes each read returns are written on.
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 n = in.read(buffer.data(), buffer.size());
        if (n < 0)
            throw PixlaneError(cannotCreateFile(target, in.errorString()));
        if (n == 0)
            break;
        if (out.write(buffer.constData(), n) != n)
            throw PixlaneError(cannotCreateFile(target, out.errorString()));
    }
    // A power cut after the rename must not leave an empty database that the next
    // start would take for a seeded one.
    if (!syncToDisk(out))
        throw PixlaneError(cannotCreateFile(target, out.errorString()));
    // The rename refuses an existing name, so a home filled meanwhile by a second
    // start keeps what that start wrote.
    out.setAutoRemove(false);
    if (out.rename(target))
        return true;
    // The rename's reason is kept before the leftover temporary file is deleted, so the error can
    // still be reported.
    const QString reason = out.errorString();
    QFile::remove(out.fileName());
    // If the name is now occupied, another start won the race: the file is not counted as made and
    // is not an error.
    if (taken(target))
        return false;
    throw PixlaneError(cannotCreateFile(target, reason));
}

} // namespace

Location resolve(const Facts &facts)
{
    // First match wins. A relative PIXLANE_HOME is made absolute against the working folder.
    if (!facts.environment.isEmpty())
        return {Kind::Environment, withSlash(facts.environment)};
    if (facts.portableMarker)
        return {Kind::Portable, withSlash(facts.programFolder)};
    // A writable program folder is used only when no installed data sits beside it, so a system
    // install never keeps its home among the programs.
    if (facts.programFolderWritable && !facts.installedData)
        return {Kind::ProgramFolder, withSlash(facts.programFolder)};
    // No data folder to be had (no user profile): an empty folder that prepare() refuses,
    // rather than the working folder a relative path would mean.
    if (facts.userDataFolder.isEmpty())
        return {Kind::UserData, QString()};
    return {Kind::UserData, withSlash(facts.userDataFolder)};
}

Facts facts(const QString &programFolder)
{
    Facts f;
    f.environment = qEnvironmentVariable("PIXLANE_HOME");
    f.programFolder = programFolder;
    const QString dir = withSlash(programFolder);
    f.portableMarker = QFileInfo(dir + portableMarkerName()).isFile();
    f.programFolderWritable = QFileInfo(dir).isWritable();
    // Checked relative to the program folder: "<prefix>/bin/../share/pixlane".
    f.installedData = QFileInfo(dir + QStringLiteral("../share/pixlane")).isDir();
    f.userDataFolder = userDataFolder();
    return f;
}

Location locate() { return resolve(facts(QCoreApplication::applicationDirPath())); }

QString folder() { return locate().folder; }

QString path(const QString &relative) { return folder() + relative; }

QString userDataFolder()
{
    // AppDataLocation ends with "/<organisation>/<application>" of the asking program.
    QString base = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (base.isEmpty())
        return {};
    // Strips the application name first and then the organisation name, each only when it is the
    // last path component, so "<base>/Org/App" becomes "<base>". An empty name or a component that
    // does not match is left alone.
    for (const QString &name : {QCoreApplication::applicationName(), QCoreApplication::organizationName()}) {
        const QString tail = QLatin1Char('/') + name;
        if (!name.isEmpty() && base.endsWith(tail))
            base.chop(tail.size());
    }
    return base + QStringLiteral("/ORVANE/Pixlane");
}

QString sharedDataFolder(const QString &programFolder)
{
    // The inner call supplies the trailing slash to append to, and the outer call resolves the
    // "..".
    const QString beside = withSlash(withSlash(programFolder) + QStringLiteral("../share/pixlane"));
    if (QFileInfo(beside).isDir())
        return beside;
#ifdef PIXLANE_INSTALL_DATADIR
    const QString configured = withSlash(QStringLiteral(PIXLANE_INSTALL_DATADIR));
    if (QFileInfo(configured).isDir())
        return configured;
#endif
    return {};
}

QStringList seed(const QString &home, const QString &seedFolder)
{
    const QString target = withSlash(home);
    // Home is created even when there is nothing to seed.
    if (!QDir().mkpath(target))
        throw PixlaneError(cannotCreateFolder(target));
    QStringList made;
    if (seedFolder.isEmpty() || !QFileInfo(seedFolder).isDir())
        return made;

    const QDir source(seedFolder);
    QStringList entries;
    // Hidden entries are included so dot files are seeded too, and the walk goes into subfolders.
    QDirIterator it(seedFolder, QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        entries << source.relativeFilePath(it.next());
    // Sorted, a folder comes before its content.
    std::sort(entries.begin(), entries.end());

    // Entries are stored with a trailing slash, so skipping "a/" does not also skip "ab".
    QStringList skipped; // folders of the home that are not real folders: nothing goes through them
    for (const QString &relative : entries) {
        if (std::any_of(skipped.cbegin(), skipped.cend(),
                        [&](const QString &dir) { return relative.startsWith(dir); }))
            continue;
        const QFileInfo from(source.filePath(relative));
        const QString to = target + relative;
        // Symlinks in the seed are never followed or copied.
        if (from.isSymLink())
            continue;
        if (from.isDir()) {
            if (realFolder(to))
                continue;
            // A file or link already holding the folder's name keeps it, and the whole subtree is
            // skipped.
            if (taken(to)) {
                skipped << relative + QLatin1Char('/');
                continue;
            }
            if (!QDir().mkpath(to))
                throw PixlaneError(cannotCreateFolder(to));
            continue;
        }
        // Entries that are not regular files, and names already present in the home, are left
        // untouched.
        if (!from.isFile() || taken(to))
            continue;
        if (copyNew(from.filePath(), to))
            made << relative;
    }
    return made;
}

QString prepare()
{
    const QString program = QCoreApplication::applicationDirPath();
    const Location home = resolve(facts(program));
    // Only a user-data home is seeded. Every other kind is used exactly as it is found.
    if (home.kind == Kind::UserData) {
        if (home.folder.isEmpty())
            throw PixlaneError(QCoreApplication::translate(
                "Home", "Nelze určit složku pro data uživatele: nastavte proměnnou PIXLANE_HOME."));
        const QString shared = sharedDataFolder(program);
        // Without shared data, seed() gets an empty seed folder and only creates home.
        seed(home.folder, shared.isEmpty() ? QString() : shared + seedFolderName());
    }
    return home.folder;
}

} // namespace Home
