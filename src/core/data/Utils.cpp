/*
 * Gathers the file, process and formatting helpers. Copying goes through CopyRun: ShellCopyFiles
 * resolves the target, and copyTree or copyFile ask the Interaction before replacing anything.
 * Each file is written to a .pixlane-part sibling by copyFileContents and then renamed into place.
 * Failures come back as Shell codes, with a message that names the target folder when the target
 * refused. Removal goes through removeTree, which never follows links or junctions, keeps going
 * after a failure and reports the first one through FileErrorReason.
 */
#include "Utils.h"

#include "FileNames.h"
#include "Interaction.h"
#include "PixlaneError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <sys/file.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

// Splits the command line with QProcess::splitCommand; the first word is the program. Without
// wait, it starts the program detached in the current folder and returns 0. With wait, it forwards
// the child's output to this process's channels, waits without a timeout, and returns the exit
// code, or -1 when the child did not exit normally.
int RunProgram(const QString &commandLine, bool startMinimized, bool wait)
{
    Q_UNUSED(startMinimized) // window state is the started program's own business here
    const QStringList parts = QProcess::splitCommand(commandLine);
    const QString failed = QCoreApplication::translate("Utils", "Nelze spustit program %1!").arg(commandLine);
    if (parts.isEmpty())
        throw PixlaneError(failed);
    const QString program = parts.first();
    const QStringList args = parts.mid(1);
    if (!wait) {
        if (!QProcess::startDetached(program, args, QDir::currentPath()))
            throw PixlaneError(failed);
        return 0;
    }
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(program, args);
    if (!p.waitForStarted(-1))
        throw PixlaneError(failed);
    p.waitForFinished(-1);
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

QString XmlEscape(const QString &text)
{
    QString out;
    // Reserves an eighth more than the input to make room for the longer entities.
    out.reserve(text.size() + text.size() / 8);
    for (QChar c : text) {
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        case '\'': out += QLatin1String("&apos;"); break;
        default: out += c;
        }
    }
    return out;
}

QString FormatSize(qint32 bytes) { return FormatSize64(bytes, QLocale()); }

QString FormatSize(qint32 bytes, const QLocale &locale) { return FormatSize64(bytes, locale); }

QString FormatSize64(qint64 bytes) { return FormatSize64(bytes, QLocale()); }

// The thresholds use >, so exactly 1024 bytes is shown in bytes and exactly 1048576 in kB.
// Example: 1536 gives 1.5, printed as "1.50". The whole part 1 gets the locale's grouping and "50"
// follows its decimal point, so a Czech locale shows "1,50 kB".
QString FormatSize64(qint64 n, const QLocale &locale)
{
    double value = double(n);
    QString unit = QStringLiteral("   B");
    if (n > 1048576) {
        value = double(n) / 1048576.0;
        unit = QStringLiteral(" MB");
    } else if (n > 1024) {
        value = double(n) / 1024.0;
        unit = QStringLiteral(" kB");
    }
    // At most 8 significant digits first, then exactly two decimals. Formatted with
    // the C library and only the separators taken from the locale: long order lists
    // call this for every row.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.8g", value);
    value = std::strtod(buf, nullptr);
    std::snprintf(buf, sizeof buf, "%.2f", value);
    const char *dot = std::strchr(buf, '.');
    const qlonglong whole = std::strtoll(buf, nullptr, 10);
    QString text = locale.toString(whole);
    // Values between -1 and 0 have a whole part of 0, which would lose the sign that only the C
    // text still shows.
    if (whole == 0 && buf[0] == '-')
        text.prepend(locale.negativeSign());
    return text + locale.decimalPoint() + QLatin1String(dot ? dot + 1 : "00") + unit;
}

namespace {

// Maps error conditions to the Shell result codes; anything not listed is ShellFailed.
int errorCodeOf(const std::error_code &ec)
{
    if (ec == std::errc::no_such_file_or_directory)
        return ShellFileNotFound;
    if (ec == std::errc::permission_denied || ec == std::errc::operation_not_permitted
        || ec == std::errc::read_only_file_system)
        return ShellAccessDenied;
    if (ec == std::errc::no_space_on_device || ec == std::errc::file_too_large)
        return ShellDiskFull;
    return ShellFailed;
}

// Copies one regular file with the kernel doing the work; no byte loop in user space.
// *targetSide tells whether a failure was the target's (full disk, read-only folder).
std::error_code copyFileContents(const fs::path &from, const fs::path &to, bool *targetSide)
{
    *targetSide = false;
#ifdef Q_OS_LINUX
    // Never blocks on a FIFO and never copies a device: only regular files are copied.
    const int in = ::open(from.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    // An open failure belongs to the source, so targetSide stays false.
    if (in < 0)
        return {errno, std::generic_category()};
    struct stat st {};
    // A source that is not a regular file, such as a FIFO or a device, is refused with EINVAL.
    // Blocking mode is then restored for the copy.
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int e = S_ISREG(st.st_mode) ? errno : EINVAL;
        ::close(in);
        return {e, std::generic_category()};
    }
    ::fcntl(in, F_SETFL, ::fcntl(in, F_GETFL) & ~O_NONBLOCK);
    *targetSide = true;
    // From here on, a failure is blamed on the target. O_NOFOLLOW refuses a symbolic link at the
    // target path, and the new file gets the source's permission bits.
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, st.st_mode & 0777);
    if (out < 0) {
        const int e = errno;
        ::close(in);
        return {e, std::generic_category()};
    }
    // Held while the copy runs, so a clean-up in another process leaves it alone.
    ::flock(out, LOCK_EX);
    off_t remaining = st.st_size;
    int err = 0;
    bool useSendfile = false;
    while (remaining > 0) {
        // copy_file_range is tried first; on EXDEV, ENOSYS, EINVAL or EOPNOTSUPP the loop switches
        // to sendfile for good. Both use and advance the files' own offsets, so the switch
        // continues where the last call stopped.
        ssize_t n = useSendfile ? ::sendfile(out, in, nullptr, size_t(remaining))
                                : ::copy_file_range(in, nullptr, out, nullptr, size_t(remaining), 0);
        if (n < 0 && !useSendfile && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)) {
            useSendfile = true;
            continue;
        }
        // EINTR is retried. EIO is taken as a read failure of the source, and any other error as
        // the target's.
        if (n < 0) {
            if (errno == EINTR)
                continue;
            err = errno;
            *targetSide = err != EIO;
            break;
        }
        if (n == 0)
            break; // the file shrank while we copied it
        remaining -= n;
    }
    // A failed close can report a write error that surfaced late, but it never replaces an earlier
    // error.
    if (::close(out) != 0 && err == 0)
        err = errno;
    ::close(in);
    return err ? std::error_code(err, std::generic_category()) : std::error_code();
#else
    // On other systems the library does the copy. Only a full disk or a read-only file system
    // counts as the target's failure.
    std::error_code ec;
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
    *targetSide = ec == std::errc::no_space_on_device || ec == std::errc::read_only_file_system;
    return ec;
#endif
}

// Holds the state of one copy request across folders: the source of replace answers, whether the
// user declined one, and where a target-side failure happened.
struct CopyRun {
    Interaction *ui;
    bool aborted = false;
    fs::path failedTarget; // the target a failure was about, when it was the target's

    // Returns 0 or an error code; aborted is set when a replace was declined.
    int copyFile(const fs::path &from, const fs::path &to)
    {
        std::error_code ec;
        // symlink_status makes a link at the target count as existing, even a dangling one. With
        // no Interaction, the replace is declined.
        if (fs::exists(fs::symlink_status(to, ec))) {
            if (!ui || !ui->confirmReplace(QString::fromStdString(to.string()))) {
                aborted = true;
                return ShellAborted;
            }
        }
        // Write beside the target and rename, so a failed copy never leaves half a file.
        fs::path tmp = to;
        tmp += ".pixlane-part";
        bool targetSide = false;
        ec = copyFileContents(from, tmp, &targetSide);
        if (!ec) {
            // The rename replaces the target only after the whole copy has succeeded. A failed
            // rename counts as the target's failure.
            fs::rename(tmp, to, ec);
            targetSide = true;
        }
        if (ec) {
            std::error_code ignore;
            fs::remove(tmp, ignore);
            // The partial file is deleted. A target-side failure records the target's folder, not
            // the file, for the message.
            if (targetSide)
                failedTarget = to.parent_path();
            return errorCodeOf(ec);
        }
        return ShellOk;
    }

    int copyTree(const fs::path &from, const fs::path &to)
    {
        std::error_code ec;
        // Folders are created without asking; only existing files trigger a replace question.
        fs::create_directories(to, ec);
        if (ec)
            return errorCodeOf(ec);
        for (const fs::directory_entry &e : fs::directory_iterator(from, ec)) {
            const fs::path target = to / e.path().filename();
            // The first result other than ShellOk, ShellAborted included, stops the walk of this
            // folder and of all its parents.
            int r = e.is_directory() ? copyTree(e.path(), target) : copyFile(e.path(), target);
            if (r != ShellOk)
                return r;
        }
        return ec ? errorCodeOf(ec) : ShellOk;
    }
};

QString describe(int code, const QString &path)
{
    switch (code) {
    case ShellFileNotFound:
        return QCoreApplication::translate("Utils", "Soubor nebo složka %1 neexistuje.").arg(path);
    case ShellAccessDenied:
        return QCoreApplication::translate("Utils", "Přístup k %1 byl odepřen.").arg(path);
    case ShellDiskFull:
        return QCoreApplication::translate("Utils", "Na disku není dost místa pro %1.").arg(path);
    default:
        return QCoreApplication::translate("Utils", "Soubor %1 nelze zkopírovat.").arg(path);
    }
}

// A failure on the target's side names the target folder and why it refused.
QString describeTarget(int code, const QString &source, const QString &folder)
{
    switch (code) {
    case ShellAccessDenied:
        return QCoreApplication::translate(
                   "Utils", "Soubor %1 nelze zkopírovat: do složky %2 nelze zapisovat (je jen pro čtení, "
                            "nebo k ní nemáte přístup).")
            .arg(source, folder);
    case ShellDiskFull:
        return QCoreApplication::translate(
                   "Utils", "Soubor %1 nelze zkopírovat: na disku se složkou %2 není dost místa.")
            .arg(source, folder);
    default:
        return QCoreApplication::translate("Utils", "Soubor %1 nelze zkopírovat do složky %2.")
            .arg(source, folder);
    }
}

} // namespace

int ShellCopyFiles(const QString &source, const QString &target, bool filesOnly, bool noErrorUi, Interaction *ui)
{
    const fs::path from = fileNameToBytes(source).toStdString();
    fs::path to = fileNameToBytes(target).toStdString();
    std::error_code ec;
    const fs::file_status st = fs::status(from, ec);
    int result = ShellOk;
    CopyRun run{ui, false, {}};
    // fs::status follows links, so a link to a missing file is reported as not found.
    if (!fs::exists(st)) {
        result = ShellFileNotFound;
    } else {
        // A target ending in a separator or naming an existing folder receives the source by its name.
        if (target.endsWith(QLatin1Char('/')) || fs::is_directory(to, ec))
            to /= from.filename();
        // Example: source /a/b.jpg and target /out/ give /out/b.jpg. A folder source is refused as
        // not found when filesOnly is set.
        if (fs::is_directory(st)) {
            result = filesOnly ? ShellFileNotFound : run.copyTree(from, to);
        } else {
            if (to.has_parent_path())
                fs::create_directories(to.parent_path(), ec); // never ask before creating a folder
            result = run.copyFile(from, to);
        }
    }
    // A declined replace returns ShellAborted with no error message, whatever the copy returned.
    if (run.aborted)
        return ShellAborted;
    // The message names the target folder when the target refused, and the source otherwise.
    if (result != ShellOk && !noErrorUi && ui)
        ui->error(run.failedTarget.empty()
                      ? describe(result, source)
                      : describeTarget(result, source, QString::fromStdString(run.failedTarget.string())));
    return result;
}

namespace
{

// A trailing separator would make the system resolve a link to its target folder.
fs::path withoutTrailingSeparator(const QString &path)
{
    QString p = path;
    while (p.size() > 1 && (p.endsWith(QLatin1Char('/')) || p.endsWith(QLatin1Char('\\'))))
        p.chop(1);
    return fs::path(p.toStdString());
}

bool isLinkLike(const fs::path &p, const fs::file_status &st)
{
    if (fs::is_symlink(st))
        return true;
#ifdef Q_OS_WIN
    // Junctions and mount points are not symlinks to std::filesystem but lead elsewhere all the same.
    const DWORD attributes = GetFileAttributesW(p.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
#else
    Q_UNUSED(p)
    return false;
#endif
}

std::error_code removeLink(const fs::path &p)
{
#ifdef Q_OS_WIN
    // A link to a folder goes with RemoveDirectory, which removes the link and not its target.
    const DWORD attributes = GetFileAttributesW(p.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        if (!RemoveDirectoryW(p.c_str()))
            return {int(GetLastError()), std::system_category()};
        return {};
    }
#endif
    std::error_code ec;
    fs::remove(p, ec);
    return ec;
}

// Returns the first failure; goes on with the rest after one.
std::error_code removeTree(const fs::path &p, fs::path *failedAt)
{
    // symlink_status never follows a link. A path that is already gone counts as removed; any
    // other status failure is reported at p.
    std::error_code ec;
    const fs::file_status st = fs::symlink_status(p, ec);
    if (ec || !fs::exists(st)) {
        if (ec == std::errc::no_such_file_or_directory || !ec)
            return {};
        *failedAt = p;
        return ec;
    }
    std::error_code first;
    // A link or junction is removed as an entry and never descended into.
    if (isLinkLike(p, st)) {
        first = removeLink(p);
    } else {
        if (fs::is_directory(st)) {
            // Every child is attempted, and only the first failure and its path are kept. A folder
            // with a child left in it then fails its own removal, but a child's earlier failure is
            // the one reported.
            for (fs::directory_iterator it(p, ec), end; !ec && it != end; it.increment(ec)) {
                fs::path at;
                const std::error_code inner = removeTree(it->path(), &at);
                if (inner && !first) {
                    first = inner;
                    *failedAt = at;
                }
            }
            if (ec && !first) {
                first = ec;
                *failedAt = p;
            }
        }
        fs::remove(p, ec);
        if (ec && !first)
            first = ec;
    }
    // A failure without a more precise place names p.
    if (first && failedAt->empty())
        *failedAt = p;
    return first;
}

} // namespace

// Gives short Czech reasons for common error conditions. Others fall back to the system's message
// in the local 8-bit encoding.
QString FileErrorReason(const std::error_code &ec)
{
    if (ec == std::errc::read_only_file_system)
        return QCoreApplication::translate("Utils", "disk je jen pro čtení");
    if (ec == std::errc::permission_denied || ec == std::errc::operation_not_permitted)
        return QCoreApplication::translate("Utils", "přístup odepřen (jen pro čtení nebo chybí oprávnění)");
    if (ec == std::errc::no_space_on_device || ec == std::errc::file_too_large)
        return QCoreApplication::translate("Utils", "na disku není dost místa");
    if (ec == std::errc::device_or_resource_busy || ec == std::errc::text_file_busy)
        return QCoreApplication::translate("Utils", "soubor používá jiný program");
    if (ec == std::errc::no_such_file_or_directory)
        return QCoreApplication::translate("Utils", "soubor nebo složka neexistuje");
    if (ec == std::errc::directory_not_empty)
        return QCoreApplication::translate("Utils", "složka není prázdná");
    if (ec == std::errc::io_error)
        return QCoreApplication::translate("Utils", "chyba čtení nebo zápisu na disk");
    return QString::fromLocal8Bit(ec.message());
}

bool RemoveTreeNoFollow(const QString &path, QString *error)
{
    fs::path failedAt;
    const std::error_code ec = removeTree(withoutTrailingSeparator(path), &failedAt);
    // The message is the failing path with native separators, a colon, and the reason. A path that
    // did not exist counts as success.
    if (ec && error)
        *error = QStringLiteral("%1: %2").arg(
            QDir::toNativeSeparators(QString::fromStdString(failedAt.string())), FileErrorReason(ec));
    return !ec;
}

bool RemoveFileNoFollow(const QString &path, QString *error)
{
    const fs::path p = withoutTrailingSeparator(path);
    std::error_code ec;
    const fs::file_status st = fs::symlink_status(p, ec);
    // Nothing at the path is success. A real folder is refused, while a link to a folder is
    // removed as a link.
    if (!ec && !fs::exists(st))
        return true;
    if (!ec && fs::is_directory(st) && !isLinkLike(p, st)) {
        if (error)
            *error =
                QCoreApplication::translate("Utils", "%1: na místě souboru je složka, program ji nesmaže")
                    .arg(QDir::toNativeSeparators(path));
        return false;
    }
    if (!ec)
        ec = isLinkLike(p, st) ? removeLink(p) : (fs::remove(p, ec), ec);
    // A file that vanished in the meantime still counts as removed.
    if (ec && ec != std::errc::no_such_file_or_directory) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), FileErrorReason(ec));
        return false;
    }
    return true;
}

int ShellDeleteFiles(const QString &path, bool ask, Interaction *ui)
{
    const fs::path p = withoutTrailingSeparator(path);
    std::error_code ec;
    // A broken link still exists here, since symlink_status is used.
    if (!fs::exists(fs::symlink_status(p, ec)))
        return ShellFileNotFound;
    // With ask set and no Interaction, the deletion is declined.
    if (ask &&
        (!ui || !ui->askYesNo(QCoreApplication::translate("Utils", "Opravdu chcete smazat %1?").arg(path))))
        return ShellAborted;
    fs::path failedAt;
    ec = removeTree(p, &failedAt);
    // Only the kind of the first failure is returned; the place where it happened is dropped.
    return ec ? errorCodeOf(ec) : ShellOk;
}

void TestKillPoint(const char *name)
{
    // Read once per process. When it names this point, the process ends at once, with no
    // unwinding, flushing or exit handlers; SIGKILL cannot be caught.
    static const QByteArray at = qgetenv("PIXLANE_TEST_KILL_AT");
    if (at.isEmpty() || at != name)
        return;
#ifdef Q_OS_WIN
    TerminateProcess(GetCurrentProcess(), 9);
#else
    ::raise(SIGKILL);
#endif
}

// Writes each byte as an unsigned decimal followed by ';'. Example: bytes 0x41 0xFF give
// "65;255;", and no bytes give an empty string.
QString StrToByteList(const QByteArray &bytes)
{
    QString out;
    out.reserve(bytes.size() * 4);
    for (char c : bytes) {
        out += QString::number(uint8_t(c));
        out += QLatin1Char(';');
    }
    return out;
}

QByteArray ByteListToStr(const QString &list)
{
    QByteArray out;
    qsizetype start = 0;
    for (;;) {
        // Only parts that end in ';' are read; any text after the last ';' is ignored.
        const qsizetype semi = list.indexOf(QLatin1Char(';'), start);
        if (semi < 0)
            break;
        const QString part = list.mid(start, semi - start).trimmed();
        bool ok = false;
        const int value = part.toInt(&ok);
        // An empty or non-numeric part, such as the one between ";;", throws a PixlaneError.
        if (!ok)
            throw PixlaneError(
                QCoreApplication::translate("Utils", "'%1' není platná celočíselná hodnota").arg(part));
        // Only the low 8 bits are kept: 256 gives 0, and -1 gives 255.
        out.append(char(value & 0xFF));
        start = semi + 1;
    }
    return out;
}
