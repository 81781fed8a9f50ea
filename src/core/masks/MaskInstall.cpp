/*
 * Keeps the catalogue's INSTALOVANO flags in step with the background files on disk, and downloads
 * missing backgrounds over anonymous FTP. CheckInstalledMasks judges every mask row by
 * MaskInstall::isInstalled and writes back only the flags that differ. CheckInstalledMasksReported
 * turns a database failure into a warning. MaskDownloader::DownloadMasks reads each mask's file
 * name and size from the catalogue, calls DownloadMask for it and gathers failures into one
 * message. DownloadMask fetches into a temporary file inside the mask's folder, checks its size
 * and renames it into place, while abort may stop the transfer from elsewhere.
 */
#include "MaskInstall.h"

#include "DM.h"
#include "Interaction.h"
#include "LabNet.h"
#include "LanguageCode.h"
#include "MaskFolder.h"
#include "PixlaneError.h"
#include "Sql.h"
#include "TransferEngine.h"
#include "Updates.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <filesystem>
#include <system_error>

namespace
{

// The column order is relied on by CheckInstalledMasks, which reads values 0 to 3 by position.
const QString kReadMasks =
    QStringLiteral("select ID, PODKLAD, PODKLAD_VELIKOST, INSTALOVANO from maska order by ID");
const QString kReadMask = QStringLiteral("select PODKLAD, PODKLAD_VELIKOST from maska where ID=:ID");
const QString kSetInstalled = QStringLiteral("update maska set INSTALOVANO=:INSTALOVANO where ID=:ID");
// Empty names are excluded, so an empty translation falls through to kAnyName, whose rows come in
// a fixed language order.
const QString kNameInLanguage =
    QStringLiteral("select NAZEV from maska_preklad where ID_MASKA=:ID and JAZYK=:JAZYK and NAZEV<>''");
const QString kAnyName =
    QStringLiteral("select NAZEV from maska_preklad where ID_MASKA=:ID and NAZEV<>'' order by JAZYK");

// Work files of a download; a crash may leave them, and only they are removed.
const QString kTempPrefix = QStringLiteral(".pixlane-download-");

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// On Windows the wide string is used, elsewhere the file-system encoding, so non-ASCII names reach
// std::filesystem::rename as the file system spells them.
std::filesystem::path fsPath(const QString &path)
{
#ifdef Q_OS_WIN
    return std::filesystem::path(path.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

// The entry of folder whose name equals name without regard to case, links and
// other non-files included (so that they are seen and left alone); an exact
// spelling wins.
QFileInfo entryNamed(const QString &folder, const QString &name)
{
    const QDir dir(folder);
    const QFileInfo exact(dir.filePath(name));
    // exists() is false for a dangling link, so isSymLink is tested too; a link named like the
    // background is then found and refused rather than overwritten.
    if (exact.exists() || exact.isSymLink())
        return exact;
    // Hidden and system entries are listed as well, so no entry of that name is overlooked.
    const QStringList names =
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &n : names)
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return QFileInfo(dir.filePath(n));
    return {};
}

bool isPlainFile(const QFileInfo &info)
{
    return info.isFile() && !info.isSymLink();
}

// Leftovers of downloads a crash cut short: only the client's own work names,
// only regular files.
void removeStaleDownloads(const QString &folder)
{
    const QDir dir(folder);
    // Only names with the download prefix that are regular files are removed; links are neither
    // followed nor deleted.
    const QStringList names = dir.entryList({kTempPrefix + QLatin1Char('*')},
                                            QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    for (const QString &n : names)
        QFile::remove(dir.filePath(n));
}

} // namespace

namespace MaskInstall
{

bool isRefused(const MaskFile &mask)
{
    // An empty name is not refused, because it means a mask without a background.
    return !mask.podklad.isEmpty() && !MaskFolder::isPlainFileName(mask.podklad);
}

bool isInstalled(const QString &home, const MaskFile &mask)
{
    // The checks run in a fixed order: no background means installed, a refused name means not
    // installed, then the file must exist with the catalogue's exact size (a 600-byte leftover of
    // a 1000-byte background is not installed).
    if (mask.podklad.isEmpty())
        return true;
    if (isRefused(mask))
        return false;
    const QString file = MaskFolder::findBackgroundIn(home, mask.id, mask.podklad);
    if (file.isEmpty())
        return false;
    const QFileInfo info(file);
    return isPlainFile(info) && info.size() == mask.size;
}

QString maskName(TDM &dm, int id)
{
    QString name =
        Sql::toText(Sql::scalar(dm.masterDb(), kNameInLanguage, {{"ID", id}, {"JAZYK", languageCode()}}));
    if (name.isEmpty())
        name = Sql::toText(Sql::scalar(dm.masterDb(), kAnyName, {{"ID", id}}));
    return name;
}

QString refusedNameText(int id, const QString &podklad)
{
    return QCoreApplication::translate("MaskInstall", "Maska %1 má v katalogu neplatný název souboru "
                                                      "podkladu „%2“, proto ji nelze stáhnout ani použít.")
        .arg(QString::number(id), podklad);
}

QString batchFailedText(const QStringList &lines)
{
    return QCoreApplication::translate("MaskInstall", "Tyto masky se nepodařilo stáhnout:") +
           QLatin1Char('\n') + lines.join(QLatin1Char('\n'));
}

} // namespace MaskInstall

QList<MaskState> CheckInstalledMasks(TDM &dm)
{
    const QString home = dm.homeFolder();
    QList<MaskState> states;
    QList<MaskState> changed;
    QSqlQuery q = Sql::run(dm.masterDb(), kReadMasks);
    while (q.next()) {
        // A NULL size is read as 0, so such a mask counts as installed only when its file is
        // empty.
        const MaskFile mask{Sql::toInt(q.value(0)), Sql::toText(q.value(1)),
                            q.value(2).isNull() ? 0 : q.value(2).toLongLong()};
        const MaskState state{mask.id, MaskInstall::isInstalled(home, mask), MaskInstall::isRefused(mask)};
        states.append(state);
        // A flag from elsewhere (NULL, or -1 for yes) is written as the client writes it.
        const QVariant stored = q.value(3);
        // A stored -1 for an installed mask differs from 1 and is rewritten as 1; NULL is always
        // rewritten.
        if (stored.isNull() || stored.toInt() != (state.installed ? 1 : 0))
            changed.append(state);
    }
    Sql::checkFinished(q);
    // The read query is released before the updates to the same table begin.
    q.finish();
    if (changed.isEmpty())
        return states;
    // All changed rows are written in one transaction; if Sql::run throws, commit is never
    // reached.
    Sql::Transaction tx(dm.masterDb());
    for (const MaskState &s : changed)
        Sql::run(dm.masterDb(), kSetInstalled, {{"INSTALOVANO", s.installed ? 1 : 0}, {"ID", s.id}});
    tx.commit();
    return states;
}

bool CheckInstalledMasksReported(TDM &dm)
{
    // Only PixlaneError is caught, and the returned states are discarded here.
    try {
        CheckInstalledMasks(dm);
        return true;
    } catch (const PixlaneError &e) {
        dm.ui().warning(
            QCoreApplication::translate(
                "MaskInstall",
                "Příznaky nainstalovaných masek nelze uložit, nabídka masek proto nemusí odpovídat "
                "staženým souborům.") +
            QLatin1Char('\n') + e.message());
    }
    return false;
}

// ---------------------------------------------------------------------------

MaskDownloader::MaskDownloader(TDM &dm, const ConnectionSettings &settings, TransferObserver *observer)
    : m_dm(dm), m_settings(settings), m_observer(observer), m_ftp(std::make_unique<LabFtp>(m_settings))
{
    // Without an observer, a private silent one owned by m_silent is used, so m_observer is never
    // null.
    if (!m_observer) {
        m_silent = std::make_unique<TransferObserver>();
        m_observer = m_silent.get();
    }
    // The bars' maximum is the catalogue's size, whatever the server says.
    m_ftp->setProgress([this](qint64 done, qint64) { reportProgress(done, m_expected); });
}

MaskDownloader::~MaskDownloader() = default;

QString MaskDownloader::settingFolderText()
{
    return QCoreApplication::translate("MaskInstall", "Nastavuji vzdálený FTP adresář");
}
QString MaskDownloader::receivingText()
{
    return QCoreApplication::translate("MaskInstall", "Přijímám soubor");
}

void MaskDownloader::abort()
{
    // The flag is set first, so DownloadMasks stops at its next check even if the FTP abort
    // returns at once.
    m_abort = true;
    m_ftp->abort();
}

void MaskDownloader::reportProgress(qint64 done, qint64 maximum)
{
    // Speed is in KiB per second: 2 MiB in 4000 ms gives 2048 / 4 = 512. A zero elapsed time gives
    // 0 instead of dividing by zero.
    const qint64 elapsed = QDateTime::currentMSecsSinceEpoch() - m_startMs;
    const double speed = elapsed > 0 ? double(done) / 1024.0 / (double(elapsed) / 1000.0) : 0.0;
    // The mask is the whole batch step: both bars show its file.
    m_observer->transferProgress(done, maximum, done, maximum, speed);
}

void MaskDownloader::clearView()
{
    // Empties the observer's text and both bars after ending the transfer; it runs from ViewReset
    // on every exit of DownloadMask past the local checks.
    m_observer->transferEnded();
    m_observer->operation(QString());
    m_observer->object(QString());
    m_observer->fileProgress(0, 0);
    m_observer->totalProgress(0, 0);
}

void MaskDownloader::DownloadMask(int id, const QString &podklad, qint64 size)
{
    const MaskFile mask{id, podklad, size};
    // The refusal check comes first, so a bad name throws before anything on disk or the network
    // is touched.
    if (MaskInstall::isRefused(mask))
        throw PixlaneError(MaskInstall::refusedNameText(id, podklad));
    // Nothing to fetch for a mask without a background.
    if (podklad.isEmpty())
        return;

    const QString home = m_dm.homeFolder();
    const QString folder = MaskFolder::forMaskIn(home, id);
    const QFileInfo folderInfo(folder);
    // The mask folder must be a real directory or absent; a link is rejected even when it points
    // to a directory.
    if (folderInfo.isSymLink() || (folderInfo.exists() && !folderInfo.isDir()))
        throw PixlaneError(QCoreApplication::translate(
                               "MaskInstall", "Složka masky %1 není obyčejná složka; maska se nestáhne.")
                               .arg(native(folder)));
    QFileInfo present = folderInfo.isDir() ? entryNamed(folder, podklad) : QFileInfo();
    if (present.exists() || present.isSymLink()) {
        if (!isPlainFile(present))
            throw PixlaneError(
                QCoreApplication::translate(
                    "MaskInstall",
                    "V místě podkladu masky leží %1, který není obyčejný soubor; maska se nestáhne "
                    "a soubor zůstává, jak je.")
                    .arg(native(present.filePath())));
        // A complete file returns before any connection is made.
        if (present.size() == size)
            return; // complete already
    }

    // The destructor of this local clears the view on normal return and on every throw after this
    // point.
    struct ViewReset {
        MaskDownloader *self;
        ~ViewReset() { self->clearView(); }
    } reset{this};

    m_observer->operation(settingFolderText());
    m_observer->object(podklad);
    // An abort raised before this mask's connection ends it here without logging in.
    if (m_abort)
        throw LabNetError(QCoreApplication::translate("MaskInstall", "Stažení přerušeno."), true);
    // The download area is read by the anonymous login, passive always (a SOCKS
    // proxy and most home routers carry no active data connection).
    m_ftp->connectAnonymous(Updates::anonymousPassword(), true);
    m_ftp->changeDir(QStringLiteral("/Download/Masky/") + QString::number(id) + QLatin1Char('/'));

    // m_expected is set before the transfer, because the progress callback uses it as the bars'
    // maximum.
    m_expected = size;
    m_observer->operation(receivingText());
    m_observer->fileProgress(0, size);
    m_observer->totalProgress(0, size);
    const qint64 remote = m_ftp->size(podklad);
    // A negative answer from size() skips the check. A mismatch stops the download before any file
    // is created.
    if (remote >= 0 && remote != size)
        throw PixlaneError(
            QCoreApplication::translate(
                "MaskInstall",
                "Podklad masky %1 má na serveru %2 bajtů, katalog uvádí %3; soubor se nestáhne.")
                .arg(podklad, QString::number(remote), QString::number(size)));

    if (!QDir().mkpath(folder))
        throw PixlaneError(
            QCoreApplication::translate("MaskInstall", "Nelze vytvořit složku %1").arg(native(folder)));
    // The folder is checked again after mkpath, because it may have been created or replaced since
    // the first check.
    if (QFileInfo(folder).isSymLink())
        throw PixlaneError(QCoreApplication::translate(
                               "MaskInstall", "Složka masky %1 není obyčejná složka; maska se nestáhne.")
                               .arg(native(folder)));
    // Stale work files are removed before the new one is made, so only crash leftovers go.
    removeStaleDownloads(folder);

    // QTemporaryFile replaces the XXXXXX with unique characters. Opening creates the file, and
    // closing it lets retrieve write to it by name.
    QTemporaryFile part(QDir(folder).filePath(kTempPrefix + QStringLiteral("XXXXXX")));
    if (!part.open())
        throw PixlaneError(
            QCoreApplication::translate("MaskInstall", "Ve složce %1 nelze vytvořit dočasný soubor: %2")
                .arg(native(folder), part.errorString()));
    part.close();
    // The start time is taken just before the transfer, so reportProgress measures only the
    // transfer.
    m_startMs = QDateTime::currentMSecsSinceEpoch();
    m_ftp->retrieve(podklad, part.fileName());

    const qint64 got = QFileInfo(part.fileName()).size();
    // On a size mismatch the throw leaves autoRemove on, so the temporary file is deleted as part
    // goes out of scope.
    if (got != size)
        throw PixlaneError(
            QCoreApplication::translate("MaskInstall",
                                        "Stažený podklad masky %1 má %2 bajtů místo %3, proto nebyl použit.")
                .arg(podklad, QString::number(got), QString::number(size)));

    // Into the place of a wrong-sized leftover (whatever its case), otherwise under
    // the catalogue's name; never over a link or anything else that is not ours.
    present = entryNamed(folder, podklad);
    QString target = QDir(folder).filePath(podklad);
    if (present.exists() || present.isSymLink()) {
        if (!isPlainFile(present))
            throw PixlaneError(
                QCoreApplication::translate(
                    "MaskInstall",
                    "V místě podkladu masky leží %1, který není obyčejný soubor; maska se nestáhne "
                    "a soubor zůstává, jak je.")
                    .arg(native(present.filePath())));
        // A leftover under another letter case is replaced under its own spelling, rather than a
        // second file being created beside it.
        target = present.filePath();
    }
    // A background is an ordinary file of the home, not a private work file.
    QFile::setPermissions(part.fileName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                               QFileDevice::ReadGroup | QFileDevice::ReadOther);
    std::error_code ec;
    // std::filesystem::rename replaces an existing regular target, so a wrong-sized leftover is
    // overwritten in one step.
    std::filesystem::rename(fsPath(part.fileName()), fsPath(target), ec);
    if (ec)
        throw PixlaneError(
            QCoreApplication::translate("MaskInstall", "Podklad masky nelze uložit jako %1: %2")
                .arg(native(target), QString::fromLocal8Bit(ec.message().c_str())));
    // Auto-removal is switched off only after a successful rename, so the destructor does not act
    // on the moved name.
    part.setAutoRemove(false);
}

QList<int> MaskDownloader::DownloadMasks(const QList<int> &ids)
{
    // The flag is reset so that an abort from an earlier batch does not stop this one.
    m_abort = false;
    QList<int> failed;
    QStringList lines;
    for (const int id : ids) {
        if (m_abort)
            break;
        QString reason;
        try {
            QSqlQuery q = Sql::run(m_dm.masterDb(), kReadMask, {{"ID", id}});
            if (!q.next())
                throw PixlaneError(QCoreApplication::translate("MaskInstall", "Maska není v katalogu."));
            const QString podklad = Sql::toText(q.value(0));
            const qint64 size = q.value(1).isNull() ? 0 : q.value(1).toLongLong();
            // The query is finished before the long download starts.
            q.finish();
            DownloadMask(id, podklad, size);
            // A success skips the failure bookkeeping below.
            continue;
        } catch (const LabNetError &e) {
            reason = e.message();
        } catch (const PixlaneError &e) {
            reason = e.message();
        }
        failed.append(id);
        QString name;
        try {
            // If the name lookup fails, the line shows only the ID and the reason.
            name = MaskInstall::maskName(m_dm, id);
        } catch (const PixlaneError &) {
        }
        lines << (name.isEmpty() ? QCoreApplication::translate("MaskInstall", "maska %1: %2")
                                       .arg(QString::number(id), reason)
                                 : QCoreApplication::translate("MaskInstall", "maska %1 „%2“: %3")
                                       .arg(QString::number(id), name, reason));
    }
    // After an abort no error is shown, but the IDs that failed are still returned.
    if (!lines.isEmpty() && !m_abort)
        m_dm.ui().error(MaskInstall::batchFailedText(lines));
    return failed;
}
