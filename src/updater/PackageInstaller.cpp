/*
 * Installs a signed update package into the program folder. install checks the signature and
 * extract unpacks the zip with libarchive into a staging folder inside the program folder.
 * moveIntoPlace then renames each staged file over its target and keeps each old file under a
 * backup name until all files are placed, so a failure can be rolled back. refusalOf screens every
 * entry name before anything is written, and extract also refuses links and special files and
 * enforces the limits on entry count and unpacked size. Each error goes to m_fileError with the
 * file it concerns, and progress goes to m_progress.
 */
#include "PackageInstaller.h"

#include "PackageSignature.h"
#include "PixlaneError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <archive.h>
#include <archive_entry.h>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString systemText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

QByteArray encoded(const QString &path) { return QFile::encodeName(path); }

// lstat does not follow symlinks, so a symlink to a folder exists but is not a real folder;
// moveIntoPlace relies on this to refuse such a link.
bool isRealFolder(const QString &path)
{
    struct stat st {};
    return ::lstat(encoded(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool exists(const QString &path)
{
    struct stat st {};
    return ::lstat(encoded(path).constData(), &st) == 0;
}

QString entryName(archive_entry *e)
{
    const char *utf8 = archive_entry_pathname_utf8(e);
    QString name = utf8 ? QString::fromUtf8(utf8) : QString::fromLocal8Bit(archive_entry_pathname(e));
    // Leading "./" segments are stripped, so "././bin/x" is checked and placed as "bin/x".
    while (name.startsWith(QLatin1String("./")))
        name.remove(0, 2);
    return name;
}

QString backupOf(const QString &target) { return target + QStringLiteral(".pixlane-backup"); }

} // namespace

PackageInstaller::PackageInstaller(const QString &programFolder, const QString &homeFolder)
    : m_folder(QDir::cleanPath(programFolder) + QLatin1Char('/')), m_home(homeFolder)
{
}

const QStringList &PackageInstaller::programNames()
{
    static const QStringList names = {QStringLiteral("Pixlane"), QStringLiteral("PixlaneUpdater"),
                                      QStringLiteral("PixlaneCheck"), QStringLiteral("pixlane-cli")};
    return names;
}

QString PackageInstaller::refusalOf(const QString &name)
{
    if (name.isEmpty())
        return QCoreApplication::translate("PackageInstaller", "prázdný název souboru");
    // A backslash and a drive form such as "C:x" are refused too, which covers Windows-style
    // absolute names.
    if (name.startsWith(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        (name.size() >= 2 && name[1] == QLatin1Char(':')))
        return QCoreApplication::translate("PackageInstaller", "absolutní cesta není v balíčku povolena");
    const QStringList parts = name.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &part : parts)
        if (part == QLatin1String(".."))
            return QCoreApplication::translate("PackageInstaller",
                                               "cesta mimo složku programu (..) není v balíčku povolena");
    if (parts.isEmpty())
        return QCoreApplication::translate("PackageInstaller", "prázdný název souboru");
    // The user's own data and settings, and the client's lock and work files.
    const QString first = parts.first().toLower();
    static const QStringList userData = {QStringLiteral("archive"), QStringLiteral("transfer"),
                                         QStringLiteral("masky"), QStringLiteral("pixlane.ini"),
                                         QStringLiteral("pixlane.zip"), QStringLiteral("pixlane.zip.sig")};
    if (userData.contains(first) || first.startsWith(QLatin1String("user.mdb")) ||
        first.startsWith(QLatin1String(".pixlane")))
        return QCoreApplication::translate("PackageInstaller",
                                           "soubor s daty uživatele nelze aktualizací přepsat");
    // This keeps an entry from colliding with the backups that moveIntoPlace creates and then
    // deletes.
    if (parts.last().endsWith(QLatin1String(".pixlane-backup")))
        return QCoreApplication::translate("PackageInstaller", "neplatný název souboru");
    return {};
}

void PackageInstaller::fail(const QString &file, const QString &reason)
{
    if (m_fileError)
        m_fileError(file, reason);
}

bool PackageInstaller::install(const QString &packageFile, const QString &clientFile)
{
    const QString packageName = QFileInfo(packageFile).fileName();
    try {
        // Nothing is unpacked until the signature check passes; its message is reported against
        // the package name.
        PackageSignature::verify(packageFile, PackageSignature::publicKey(m_home));
    } catch (const PixlaneError &e) {
        fail(packageName, e.message());
        return false;
    }
    // Inside the program folder, so every file moves into place by a rename.
    QTemporaryDir staging(m_folder + QStringLiteral(".pixlane-update-XXXXXX"));
    if (!staging.isValid()) {
        fail(packageName, QCoreApplication::translate("PackageInstaller",
                                                      "ve složce programu nelze vytvořit pracovní složku: %1")
                              .arg(staging.errorString()));
        return false;
    }
    QList<Staged> files;
    if (!extract(packageFile, QFileInfo(staging.path()).canonicalFilePath(), files))
        return false;
    // Only these names, together with the client's own file, get execute permission after the
    // move.
    QStringList programs = programNames();
    programs << clientFile;
    return moveIntoPlace(files, programs);
}

bool PackageInstaller::extract(const QString &packageFile, const QString &stagingFolder, QList<Staged> &files)
{
    const QString packageName = QFileInfo(packageFile).fileName();
    archive *in = archive_read_new();
    archive_read_support_format_zip(in);
    archive *out = archive_write_disk_new();
    // The secure flags guard the writing side as well; absolute target names are
    // ours (the staging folder), so absolute entry names are refused above instead.
    archive_write_disk_set_options(out, ARCHIVE_EXTRACT_SECURE_NODOTDOT | ARCHIVE_EXTRACT_SECURE_SYMLINKS |
                                            ARCHIVE_EXTRACT_NO_OVERWRITE);
    // Frees both handles; every return path after this point calls it.
    auto finish = [&] {
        archive_write_free(out);
        archive_read_free(in);
    };
    const qint64 packageSize = QFileInfo(packageFile).size();
    if (archive_read_open_filename(in, encoded(packageFile).constData(), 64 * 1024) != ARCHIVE_OK) {
        fail(packageName, QString::fromLocal8Bit(archive_error_string(in)));
        finish();
        return false;
    }
    bool ok = true;
    int count = 0;
    qint64 total = 0;
    archive_entry *entry = nullptr;
    int rc;
    // Headers that come with a warning are still processed; any other code ends the loop and is
    // examined after it.
    while ((rc = archive_read_next_header(in, &entry)) == ARCHIVE_OK || rc == ARCHIVE_WARN) {
        const QString name = entryName(entry);
        // The count goes up before the check, so with a limit of 3 the fourth header fails and
        // stops the whole extraction.
        if (++count > m_limits.maxEntries) {
            fail(name, QCoreApplication::translate("PackageInstaller",
                                                   "balíček obsahuje příliš mnoho souborů (nejvýše %1)")
                           .arg(m_limits.maxEntries));
            ok = false;
            break;
        }
        const auto type = archive_entry_filetype(entry);
        QString refusal = refusalOf(name);
        // Only plain files and folders pass: an entry that carries a hard-link or symlink target
        // is refused even when its type says regular.
        if (refusal.isEmpty() && (archive_entry_hardlink(entry) || archive_entry_symlink(entry) ||
                                  (type != AE_IFREG && type != AE_IFDIR)))
            refusal = QCoreApplication::translate("PackageInstaller",
                                                  "odkazy a zařízení nejsou v balíčku povoleny");
        if (!refusal.isEmpty()) {
            fail(name, refusal);
            ok = false;
            // A refused entry fails the package, but the loop goes on so every bad name is
            // reported; reading the next header skips this entry's data.
            continue;
        }
        const QString clean = QDir::cleanPath(name);
        const QString target = stagingFolder + QLatin1Char('/') + clean;
        // The entry's own name is replaced by an absolute path inside the staging folder and its
        // mode is forced, so the package decides neither where its files land nor their
        // permissions.
        archive_entry_copy_pathname(entry, encoded(target).constData());
        archive_entry_set_perm(entry, type == AE_IFDIR ? 0755 : 0644);
        // Only a result below ARCHIVE_WARN stops the entry; warnings are accepted.
        if (archive_write_header(out, entry) < ARCHIVE_WARN) {
            fail(name, QString::fromLocal8Bit(archive_error_string(out)));
            ok = false;
            continue;
        }
        bool entryOk = true;
        if (type == AE_IFREG) {
            const void *block = nullptr;
            size_t size = 0;
            la_int64_t offset = 0;
            int r;
            while ((r = archive_read_data_block(in, &block, &size, &offset)) == ARCHIVE_OK) {
                total += qint64(size);
                // The limit counts unpacked bytes across all entries and is checked per block:
                // with a 100 MB limit, a third 40 MB file fails partway through.
                if (total > m_limits.maxTotalBytes) {
                    fail(name,
                         QCoreApplication::translate(
                             "PackageInstaller", "balíček je po rozbalení příliš velký (nejvýše %1 bajtů)")
                             .arg(m_limits.maxTotalBytes));
                    entryOk = false;
                    break;
                }
                if (archive_write_data_block(out, block, size, offset) < ARCHIVE_OK) {
                    fail(name, QString::fromLocal8Bit(archive_error_string(out)));
                    entryOk = false;
                    break;
                }
            }
            // A data loop that ended on anything but EOF is a read error, reported only if nothing
            // was reported for this entry yet.
            if (entryOk && r != ARCHIVE_EOF) {
                fail(name, QString::fromLocal8Bit(archive_error_string(in)));
                entryOk = false;
            }
        }
        // The entry is finished even after a failure, so the writer closes the partly written
        // file; its own error is reported only if none was reported yet.
        if (archive_write_finish_entry(out) < ARCHIVE_WARN && entryOk) {
            fail(name, QString::fromLocal8Bit(archive_error_string(out)));
            entryOk = false;
        }
        if (!entryOk) {
            ok = false;
            // Going over the size limit stops the whole extraction; any other failed entry only
            // moves on to the next one.
            if (total > m_limits.maxTotalBytes)
                break;
            continue;
        }
        // Only regular files are staged for the move; moveIntoPlace recreates the folders from the
        // file names.
        if (type == AE_IFREG)
            files.append({clean, target});
        if (m_progress && packageSize > 0)
            m_progress(int(std::min<qint64>(100, archive_filter_bytes(in, -1) * 100 / packageSize)));
    }
    if (ok && rc != ARCHIVE_EOF) {
        fail(packageName, QString::fromLocal8Bit(archive_error_string(in)));
        ok = false;
    }
    finish();
    return ok;
}

bool PackageInstaller::moveIntoPlace(const QList<Staged> &files, const QStringList &programs)
{
    struct Done {
        QString target;
        bool hadOld;
    };
    QList<Done> done;
    QStringList createdFolders;
    // Works in reverse order: it puts each backup back over its new file or deletes a file that
    // had no old one, then removes the created folders deepest first.
    auto rollBack = [&] {
        for (auto it = done.crbegin(); it != done.crend(); ++it) {
            if (it->hadOld)
                ::rename(encoded(backupOf(it->target)).constData(), encoded(it->target).constData());
            else
                ::unlink(encoded(it->target).constData());
        }
        for (auto it = createdFolders.crbegin(); it != createdFolders.crend(); ++it)
            ::rmdir(encoded(*it).constData());
    };
    for (const Staged &file : files) {
        // Every folder on the way must be a real folder inside the program folder.
        const QStringList parts = file.name.split(QLatin1Char('/'));
        QString folder = m_folder;
        for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
            folder += parts[i] + QLatin1Char('/');
            if (isRealFolder(folder))
                continue;
            // Anything that exists here but is not a real folder, such as a file or a symlink,
            // blocks the path instead of being followed.
            if (exists(folder) || ::mkdir(encoded(folder).constData(), 0755) != 0) {
                fail(file.name, QCoreApplication::translate("PackageInstaller", "složku %1 nelze vytvořit")
                                    .arg(QDir::toNativeSeparators(folder)));
                rollBack();
                return false;
            }
            createdFolders << folder;
        }
        const QString target = m_folder + file.name;
        const bool hadOld = exists(target);
        // A folder of the same name cannot be replaced by renaming a file over it.
        if (hadOld && isRealFolder(target)) {
            fail(file.name,
                 QCoreApplication::translate("PackageInstaller", "v cestě stojí složka stejného jména"));
            rollBack();
            return false;
        }
        // The old file is moved to its backup name first, so rollBack can restore it.
        if (hadOld && ::rename(encoded(target).constData(), encoded(backupOf(target)).constData()) != 0) {
            fail(file.name, systemText(errno));
            rollBack();
            return false;
        }
        if (::rename(encoded(file.file).constData(), encoded(target).constData()) != 0) {
            const int error = errno;
            // This file is not in done yet, so its own backup is restored here before the earlier
            // files are rolled back.
            if (hadOld)
                ::rename(encoded(backupOf(target)).constData(), encoded(target).constData());
            fail(file.name, systemText(error));
            rollBack();
            return false;
        }
        done.append({target, hadOld});
        // Only top-level files named in the program list get 0755; every other file keeps the 0644
        // set during extraction.
        if (parts.size() == 1 && programs.contains(file.name))
            ::chmod(encoded(target).constData(), 0755);
    }
    ::sync();
    for (const Done &d : done)
        if (d.hadOld)
            ::unlink(encoded(backupOf(d.target)).constData());
    return true;
}
