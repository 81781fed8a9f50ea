/*
 * Copies confirmed orders' packages from the transfer folder onto a removable medium, and later
 * marks orders already on a medium as sent. CopyToMedia and ConfirmMedia both take the run lock
 * and check every requested order in the database through checkOrders before anything changes,
 * then act on one order at a time. CopyOrderToMedia validates the source package and any earlier
 * copy on the medium. It copies each file into a fresh hidden folder, flushes it through m_flush,
 * swaps it into the order's name and only then sets IDCentra to -1. The file-level helpers return
 * std::error_code, so the failing path and its reason can be shown together.
 */
#include "MediaHandover.h"

#include "DM.h"
#include "FileNames.h"
#include "Interaction.h"
#include "OrderPackage.h"
#include "Orders.h"
#include "PixlaneError.h"
#include "RunLock.h"
#include "Sql.h"
#include "TransferEngine.h"
#include "Utils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>
#include <QSqlQuery>

#include <cerrno>
#include <filesystem>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif
#ifdef Q_OS_WIN
#include <io.h>
#endif

namespace fs = std::filesystem;

namespace
{

// IDCentra is read to tell the cases apart: a positive value means the laboratory already knows
// the order, and -1 means it is on a medium.
const QString qrOrder = QStringLiteral("select Status, IDCentra from zakazka where ZakazkaID=:z");
// Rows come in Poradi order, so the package's file list follows the order's item sequence.
const QString qrItems = QStringLiteral("select soubor.SouborID, archiv.Pripona from soubor "
                                       "left join archiv on archiv.ArchivID=soubor.ArchivID "
                                       "where soubor.ZakazkaID=:z order by soubor.Poradi");
// The conditions repeat the copy check inside the update itself, so an order that has meanwhile
// gained a positive IDCentra or another status is left untouched; a repeated copy leaves -1 as it
// was.
const QString qrMarkOnMedium = QStringLiteral("update zakazka set IDCentra=-1 "
                                              "where ZakazkaID=:z and Status=1 and IDCentra in (0, -1)");

std::error_code errnoCode(int e)
{
    return {e, std::generic_category()};
}

std::error_code renamePath(const QString &from, const QString &to)
{
    std::error_code ec;
    // The non-throwing overload is used, so a failed rename comes back as an error code instead of
    // an exception.
    fs::rename(fs::path(fileNameToBytes(from).toStdString()), fs::path(fileNameToBytes(to).toStdString()), ec);
    return ec;
}

// A name of our own beside the order's folder on the medium: a folder made by
// mkdir under a name nobody else uses is provably the client's.
QString freshName(const QDir &root, int orderId, const char *kind)
{
    // The name starts with a dot and carries the order, the kind and eight zero-padded hex digits;
    // for order 42 and kind "part" it is like ".42.part-0000abcd".
    return root.filePath(QStringLiteral(".%1.%2-%3")
                             .arg(orderId)
                             .arg(QLatin1String(kind))
                             .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
}

std::error_code makeOwnFolder(const QDir &root, int orderId, const char *kind, QString *made)
{
    // create_directory returns false without an error when the name already exists, so another
    // random name is tried. Any real error ends the loop at once, and after 16 taken names the
    // result is EEXIST.
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QString name = freshName(root, orderId, kind);
        std::error_code ec;
        if (fs::create_directory(fs::path(fileNameToBytes(name).toStdString()), ec)) {
            *made = name;
            return {};
        }
        if (ec)
            return ec;
    }
    return errnoCode(EEXIST);
}

bool isFull(const std::error_code &ec)
{
    // These two codes decide whether a failed copy is shown as the milder "probably full medium"
    // information rather than as an error.
    return ec == std::errc::no_space_on_device || ec == std::errc::file_too_large;
}

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

// The default flush ignores the path; only replacements set through setFlush use it.
MediaHandover::MediaHandover(TDM &dm, TArchiv &archiv)
    : m_dm(dm), m_archiv(archiv), m_flush([](int fd, const QString &) { return flushToDevice(fd); })
{
}

int MediaHandover::flushToDevice(int fd)
{
#ifdef Q_OS_WIN
    return ::_commit(fd) == 0 ? 0 : errno;
#else
    return ::fsync(fd) == 0 ? 0 : errno;
#endif
}

QString MediaHandover::noMediumText()
{
    return QCoreApplication::translate("MediaHandover",
                                       "Není zvoleno médium pro přenos. Zvolte jeho složku v okně Nastavení "
                                       "(Médium pro přenos).");
}

QString MediaHandover::mediumNotAbsoluteText(const QString &folder)
{
    return QCoreApplication::translate(
               "MediaHandover", "Médium pro přenos „%1“ není úplná cesta ke složce. Zvolte jeho složku znovu "
                                "v okně Nastavení (Médium pro přenos).")
        .arg(native(folder));
}

QString MediaHandover::mediumMissingText(const QString &folder)
{
    return QCoreApplication::translate(
               "MediaHandover",
               "Médium pro přenos %1 není připojeno nebo jeho složka neexistuje. Vložte médium, "
               "případně opravte jeho složku v okně Nastavení (Médium pro přenos).")
        .arg(native(folder));
}

QString MediaHandover::packageMissingText(int orderId, const QString &folder)
{
    return QCoreApplication::translate(
               "MediaHandover",
               "Zakázku %1 nelze zkopírovat na médium: její balíček %2 v přenosové složce chybí.")
        .arg(orderId)
        .arg(native(folder));
}

QString MediaHandover::mediumFolder() const
{
    const QString folder = m_dm.MediaPath;
    // A value of only spaces counts as no medium at all.
    if (folder.trimmed().isEmpty())
        throw PixlaneError(noMediumText());
    // A relative folder would land wherever the program happens to be started.
    if (!QDir::isAbsolutePath(folder))
        throw PixlaneError(mediumNotAbsoluteText(folder));
    // A medium that is not inserted must not become a folder on the system disk.
    if (!QFileInfo(folder).isDir())
        throw PixlaneError(mediumMissingText(folder));
    return folder;
}

void MediaHandover::checkOrders(const QList<int> &orderIds, bool forCopy) const
{
    // Every order is checked before the caller changes anything, and the first one that fails
    // throws, so a mixed list is refused as a whole.
    for (int id : orderIds) {
        QSqlQuery q = Sql::run(m_dm.userDb(), qrOrder, {{"z", id}});
        if (!q.next())
            throw PixlaneError(
                QCoreApplication::translate("MediaHandover", "Zakázka %1 neexistuje.").arg(id));
        const int status = Sql::toInt(q.value(0));
        const int idCentra = Sql::toInt(q.value(1));
        // For copying, IDCentra 0 or -1 is accepted, so an order already on a medium may be copied
        // again. Confirming accepts exactly -1.
        if (forCopy) {
            if (idCentra > 0)
                throw PixlaneError(knownToServerText());
            if (status != Orders::Confirmed)
                throw PixlaneError(
                    QCoreApplication::translate("MediaHandover", "Zakázka %1 není potvrzena k odeslání.")
                        .arg(id));
        } else if (idCentra != -1 || status != Orders::Confirmed) {
            throw PixlaneError(notOnMediumText());
        }
    }
}

QList<int> MediaHandover::CopyToMedia(const QList<int> &orderIds)
{
    QList<int> copied;
    // An empty list returns before the lock is taken or the medium is checked.
    if (orderIds.isEmpty())
        return copied;
    RunLock lock(m_dm.homeFolder());
    lock.acquire();
    // Orders are checked before the medium, so a refused order is reported even when no medium is
    // set. A single order failing later does not throw; it is only missing from the result.
    checkOrders(orderIds, true);
    const QString medium = mediumFolder();
    for (int id : orderIds)
        if (CopyOrderToMedia(id, medium))
            copied << id;
    return copied;
}

void MediaHandover::ConfirmMedia(const QList<int> &orderIds)
{
    if (orderIds.isEmpty())
        return;
    RunLock lock(m_dm.homeFolder());
    lock.acquire();
    checkOrders(orderIds, false);
    // One engine is created only after all orders have passed the check, so either every order is
    // marked or no change is made.
    TransferEngine engine(m_dm, m_archiv);
    for (int id : orderIds)
        engine.MarkOrderSent(id);
}

std::error_code MediaHandover::copyFile(const QString &from, const QString &to)
{
    // A negative result means the source could not be opened as a regular file, and errno holds
    // the reason.
    const int in = openRegularFile(from);
    if (in < 0)
        return errnoCode(errno);
#ifdef Q_OS_UNIX
    // A new name in a folder of our own: nothing there to overwrite or to follow.
    const int out = ::open(fileNameToBytes(to).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (out < 0) {
        const int e = errno;
        closeFile(in);
        return errnoCode(e);
    }
    // A single 1 MiB buffer is reused for every read.
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    int err = 0;
    for (;;) {
        const ssize_t n = ::read(in, buffer.data(), size_t(buffer.size()));
        // A read interrupted by a signal is retried. A result of 0 is the end of the file and ends
        // the loop without an error.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            err = n < 0 ? errno : 0;
            break;
        }
        // write may take fewer bytes than offered, so the rest of the chunk is written until all n
        // bytes are out or an error stops it.
        for (ssize_t done = 0; done < n && !err;) {
            const ssize_t w = ::write(out, buffer.constData() + done, size_t(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            if (w < 0)
                err = errno;
            else
                done += w;
        }
        if (err)
            break;
    }
    // The device flush runs only when every byte was written. A close failure is reported only
    // when nothing failed earlier, so the first error is the one returned.
    if (!err)
        err = m_flush(out, to);
    if (::close(out) != 0 && !err)
        err = errno;
    closeFile(in);
    return err ? errnoCode(err) : std::error_code();
#else
    // On this branch the descriptor from openRegularFile only checks the source and is closed at
    // once. QFile failures are mapped to errno values: an open failure to EACCES, a short write to
    // ENOSPC on ResourceError and otherwise to EIO. NewOnly refuses an existing target.
    closeFile(in);
    QFile source(from);
    QFile target(to);
    if (!source.open(QIODevice::ReadOnly))
        return errnoCode(EACCES);
    if (!target.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return errnoCode(EACCES);
    while (!source.atEnd()) {
        const QByteArray chunk = source.read(1 << 20);
        if (chunk.isEmpty() && source.error() != QFileDevice::NoError)
            return errnoCode(EIO);
        if (target.write(chunk) != chunk.size())
            return errnoCode(target.error() == QFileDevice::ResourceError ? ENOSPC : EIO);
    }
    // Qt's own buffer must reach the file before the descriptor is flushed to the device.
    if (!target.flush())
        return errnoCode(ENOSPC);
    if (const int err = m_flush(target.handle(), to))
        return errnoCode(err);
    return {};
#endif
}

std::error_code MediaHandover::flushFolder(const QString &folder)
{
#ifdef Q_OS_UNIX
    // The new names are on the device only once their folder is.
    const int fd = ::open(fileNameToBytes(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errnoCode(errno);
    const int err = m_flush(fd, folder);
    ::close(fd);
    // Some file systems cannot flush a folder; their names went with the files.
    if (err == EINVAL || err == ENOTSUP)
        return {};
    return err ? errnoCode(err) : std::error_code();
#else
    Q_UNUSED(folder)
    return {};
#endif
}

bool MediaHandover::CopyOrderToMedia(int orderId, const QString &medium)
{
    Interaction &ui = m_dm.ui();
    const QString number = QString::number(orderId);
    // The source is <TransferPath>/<order id> and the target is <medium>/<order id>.
    const QString source = QDir(m_dm.TransferPath).filePath(number);
    const QDir root(medium);
    const QString target = root.filePath(number);

    const QFileInfo sourceInfo(source);
    // A symbolic link is refused even when it points to a folder.
    if (sourceInfo.isSymLink() || !sourceInfo.isDir()) {
        ui.error(packageMissingText(orderId, source));
        return false;
    }
    // Only a package as the client wrote it goes to the laboratory, with every picture.
    if (!OrderPackage::IsOwnPackage(m_dm, source, orderId)) {
        ui.error(QCoreApplication::translate(
                     "MediaHandover",
                     "Zakázku %1 nelze zkopírovat na médium: složka %2 neobsahuje balíček zakázky "
                     "v podobě, v jaké jej program zapsal.")
                     .arg(orderId)
                     .arg(native(source)));
        return false;
    }
    // The package holds order.xml plus one file per item, named "o" followed by SouborID and the
    // archive's extension; for example, SouborID 17 with ".jpg" gives "o17.jpg".
    QStringList files{QStringLiteral("order.xml")};
    {
        QSqlQuery q = Sql::run(m_dm.userDb(), qrItems, {{"z", orderId}});
        while (q.next())
            files << QLatin1Char('o') + QString::number(Sql::toInt(q.value(0))) + Sql::toText(q.value(1));
        Sql::checkFinished(q);
    }
    // Every file must be present in the source before the medium is touched at all.
    for (const QString &file : files) {
        if (!QFileInfo(QDir(source).filePath(file)).isFile()) {
            ui.error(QCoreApplication::translate(
                         "MediaHandover",
                         "Zakázku %1 nelze zkopírovat na médium: v jejím balíčku chybí soubor %2.")
                         .arg(orderId)
                         .arg(native(QDir(source).filePath(file))));
            return false;
        }
    }

    // An earlier copy is replaced only when it is provably one the client wrote.
    const QFileInfo targetInfo(target);
    // exists() follows links and reports false for a dangling one, so isSymLink is checked as
    // well.
    const bool earlier = targetInfo.exists() || targetInfo.isSymLink();
    if (earlier) {
        if (targetInfo.isSymLink() || !OrderPackage::IsOwnPackage(m_dm, target, orderId)) {
            ui.error(QCoreApplication::translate(
                         "MediaHandover",
                         "Zakázku %1 nelze zkopírovat na médium: na médiu už je %2, kterou program "
                         "nevytvořil. Přesuňte ji jinam nebo použijte jiné médium.")
                         .arg(orderId)
                         .arg(native(target)));
            return false;
        }
        // The user is asked once for each file that would be replaced; a single refusal gives up
        // the whole order.
        for (const QString &file : files) {
            const QString existing = QDir(target).filePath(file);
            if (QFileInfo::exists(existing) && !ui.confirmReplace(native(existing))) {
                // The earlier copy stays as it was: the user chose to keep it.
                ui.information(copyFailedText());
                return false;
            }
        }
    }

    // The copy is made under a name of our own and takes the order's name only
    // when it is complete and on the device, so a full or pulled medium never
    // leaves half an order that the office could take for the whole.
    QString work;
    std::error_code ec = makeOwnFolder(root, orderId, "part", &work);
    // failedAt follows each step so that the message names the path where the step failed; it
    // starts as the medium because creating the work folder comes first.
    QString failedAt = medium;
    if (!ec) {
        for (const QString &file : files) {
            failedAt = QDir(work).filePath(file);
            ec = copyFile(QDir(source).filePath(file), failedAt);
            if (ec)
                break;
        }
    }
    if (!ec) {
        failedAt = work;
        ec = flushFolder(work);
    }
    QString aside;
    if (!ec && earlier) {
        failedAt = target;
        ec = makeOwnFolder(root, orderId, "old", &aside);
        if (!ec) {
            // The fresh empty folder only reserves the name; the earlier copy takes its place.
            RemoveTreeNoFollow(aside);
            // On failure aside is cleared, so the later cleanup never deletes a reserved name the
            // earlier copy never reached.
            ec = renamePath(target, aside);
            if (ec)
                aside.clear();
        }
    }
    if (!ec) {
        failedAt = target;
        // When the new copy cannot take the name, the earlier copy is renamed back; the result of
        // that rename is not checked.
        ec = renamePath(work, target);
        if (ec && !aside.isEmpty())
            renamePath(aside, target);
    }
    if (!ec) {
        failedAt = medium;
        // The renames reach the device only once the medium's folder itself is flushed.
        ec = flushFolder(medium);
    }
    if (ec) {
        if (!work.isEmpty())
            RemoveTreeNoFollow(work);
        const QString reason = QStringLiteral("%1: %2").arg(native(failedAt), FileErrorReason(ec));
        // A full medium is reported as information, with the standard text and the exact reason on
        // a second line.
        if (isFull(ec))
            ui.information(copyFailedText() + QLatin1Char('\n') + reason);
        else
            ui.error(QCoreApplication::translate("MediaHandover",
                                                 "Zakázku %1 se nepodařilo zkopírovat na médium.\n%2")
                         .arg(orderId)
                         .arg(reason));
        return false;
    }
    // The earlier copy is deleted only after the new one holds the name. Failing to delete it is
    // only a warning, and the order still counts as copied.
    if (!aside.isEmpty()) {
        QString problem;
        if (!RemoveTreeNoFollow(aside, &problem))
            ui.warning(QCoreApplication::translate(
                           "MediaHandover", "Předchozí kopii zakázky na médiu se nepodařilo smazat:\n%1")
                           .arg(problem));
    }

    // Marked only now that every byte is on the medium.
    Sql::run(m_dm.userDb(), qrMarkOnMedium, {{"z", orderId}});
    return true;
}
