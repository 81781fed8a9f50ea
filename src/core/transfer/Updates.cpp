/*
 * Downloads and installs the updates that a passed connection test reveals. A newer master
 * catalogue arrives as a ZIP over anonymous FTP. It is extracted into a staging file beside the
 * current catalogue, checked as a standalone SQLite database, and swapped in by renames that keep
 * the old one as a backup. A newer client arrives as a signed package, which is verified and
 * handed to a detached updater program. check() parses the test body, asks through the data
 * module's interaction and runs each step guarded, so that failures are shown rather than thrown.
 * Progress goes to the observer, and abort() stops a download in flight.
 */
#include "Updates.h"

#include "ConnectionSettings.h"
#include "DM.h"
#include "Interaction.h"
#include "LabNet.h"
#include "MaskInstall.h"
#include "PackageSignature.h"
#include "PixlaneError.h"
#include "PixlaneVersion.h"
#include "Sql.h"
#include "TransferEngine.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlError>
#include <QTemporaryFile>

#include <archive.h>
#include <archive_entry.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Gives each catalogue check its own SQL connection name, so repeated checks never reuse a name in
// Qt's connection registry; a relaxed increment is enough because only uniqueness matters.
QAtomicInt checkConnectionCounter;

// Largest catalogue taken from a package; a bigger entry is not a catalogue.
constexpr qint64 kMaxMasterBytes = qint64(4) << 30;
// The bars' maximum when the server does not tell the size.
constexpr qint64 kUnknownSize = 1000000;

QString native(const QString &path) { return QDir::toNativeSeparators(path); }

QString damagedPackageText(const QString &reason)
{
    return QCoreApplication::translate(
               "Updates", "Stažená master databáze je poškozená nebo neúplná, proto nebyla použita; "
                          "dosavadní databáze zůstává v platnosti. (%1)")
        .arg(reason);
}

// The staging file goes to disk before it takes the place of the catalogue.
void syncFile(const QString &file)
{
    // A read-only descriptor is enough for fsync on POSIX; if the open fails, the sync is silently
    // skipped, so it is best effort.
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// The same open-and-fsync applied to a directory makes the renames done in it durable.
void syncFolder(const QString &folder) { syncFile(folder); }

bool renameFile(const QString &from, const QString &to)
{
    // ::rename replaces an existing target in one step, whereas QFile::rename refuses to
    // overwrite; the install depends on that replacement.
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// Owns the libarchive reader, so it is freed on every throw path of the extraction.
struct ReadArchive {
    archive *a = archive_read_new();
    ~ReadArchive() { archive_read_free(a); }
    QString error() const
    {
        // Null when libarchive recorded no message; the translated fallback text is used then.
        const char *text = archive_error_string(a);
        return text ? QString::fromLocal8Bit(text)
                    : QCoreApplication::translate("ReadArchive", "neznámá chyba");
    }
};

QString entryName(archive_entry *e)
{
    const char *utf8 = archive_entry_pathname_utf8(e);
    // Prefers the UTF-8 form of the entry name and falls back to the raw local 8-bit path.
    QString name = utf8 ? QString::fromUtf8(utf8) : QString::fromLocal8Bit(archive_entry_pathname(e));
    // Strips every leading "./", so "././Master.mdb" still matches.
    while (name.startsWith(QLatin1String("./")))
        name.remove(0, 2);
    return name;
}

// Reads the whole ZIP, so that damage anywhere in it (a truncated download, a bad
// checksum) is found; writes the data of its Master.mdb entry into staging.
void extractMasterEntry(const QString &zipFile, QFile &staging)
{
    ReadArchive r;
    archive_read_support_format_zip(r.a);
    if (archive_read_open_filename(r.a, QFile::encodeName(zipFile).constData(), 64 * 1024) != ARCHIVE_OK)
        throw PixlaneError(damagedPackageText(r.error()));
    bool found = false;
    QByteArray buffer(256 * 1024, Qt::Uninitialized);
    archive_entry *entry = nullptr;
    int rc;
    // A warning also enters the loop, but only to throw: any warning counts as damage.
    while ((rc = archive_read_next_header(r.a, &entry)) == ARCHIVE_OK || rc == ARCHIVE_WARN) {
        if (rc == ARCHIVE_WARN)
            throw PixlaneError(damagedPackageText(r.error()));
        // Only a regular file whose whole path equals Master.mdb, ignoring case, is taken; a
        // directory of that name or "sub/Master.mdb" is not.
        const bool take = archive_entry_filetype(entry) == AE_IFREG &&
                          entryName(entry).compare(QLatin1String("Master.mdb"), Qt::CaseInsensitive) == 0;
        // A second matching entry fails the package even though the first one has already been
        // written.
        if (take && found)
            throw PixlaneError(damagedPackageText(
                QCoreApplication::translate("Updates", "soubor Master.mdb je v balíčku dvakrát")));
        found = found || take;
        qint64 written = 0;
        // The data of every entry is read, taken or not, so that a checksum error anywhere in the
        // ZIP surfaces.
        for (;;) {
            const la_ssize_t n = archive_read_data(r.a, buffer.data(), size_t(buffer.size()));
            if (n == 0)
                break;
            if (n < 0)
                throw PixlaneError(damagedPackageText(r.error()));
            if (!take)
                continue;
            written += n;
            // The 4 GiB limit is 4294967296 bytes; the chunk that pushes the count past it throws,
            // and the partial staging file is removed later by its QTemporaryFile.
            if (written > kMaxMasterBytes)
                throw PixlaneError(damagedPackageText(
                    QCoreApplication::translate("Updates", "soubor Master.mdb je příliš velký")));
            // A short write is reported as a disk problem with the staging file's name, not as a
            // damaged package.
            if (staging.write(buffer.constData(), n) != n)
                throw PixlaneError(
                    QCoreApplication::translate("Updates", "Master databázi nelze zapsat do %1: %2")
                        .arg(native(staging.fileName()), staging.errorString()));
        }
    }
    // The loop ends normally only at ARCHIVE_EOF; a fatal read result reports libarchive's error
    // instead.
    if (rc != ARCHIVE_EOF)
        throw PixlaneError(damagedPackageText(r.error()));
    if (!found)
        throw PixlaneError(damagedPackageText(
            QCoreApplication::translate("Updates", "balíček neobsahuje soubor Master.mdb")));
    // Flushing makes buffered write errors surface here, before the file is closed and checked.
    if (!staging.flush())
        throw PixlaneError(QCoreApplication::translate("Updates", "Master databázi nelze zapsat do %1: %2")
                               .arg(native(staging.fileName()), staging.errorString()));
}

// The staged file must be a catalogue the client can run on, standing alone
// (no log file beside it) once it is closed.
void checkStagedMaster(const QString &file)
{
    // Anything else is not even worth opening (SQLite would count it as a damaged database).
    {
        QFile f(file);
        // Compares the first 16 bytes with SQLite's file header; an empty or shorter file fails
        // too.
        if (!f.open(QIODevice::ReadOnly) || f.read(16) != QByteArray("SQLite format 3\0", 16))
            throw PixlaneError(damagedPackageText(
                QCoreApplication::translate("Updates", "soubor Master.mdb není databáze")));
    }
    const QString name = QStringLiteral("pixlane-master-check-%1").arg(checkConnectionCounter.fetchAndAddRelaxed(1));
    {
        // The inner scope ends the QSqlDatabase handle before removeDatabase, which expects no
        // handle to the connection to remain.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        try {
            if (!db.open())
                Sql::fail(db, db.lastError());
            // The staged file must hold the tables the data module needs for its master catalogue.
            Sql::checkDatabase(db, TDM::masterTables());
            // The DATUMDB stamp must be present and non-empty, because check() compares it with
            // the server's stamp.
            const QVariant stamp =
                Sql::scalar(db, QStringLiteral("select HODNOTA from konfigurace where KOD='DATUMDB'"));
            if (!stamp.isValid() || Sql::toText(stamp).isEmpty())
                throw PixlaneError(
                    damagedPackageText(QCoreApplication::translate("Updates", "chybí razítko DATUMDB")));
            // Switching the journal mode to DELETE means no -wal file stays beside the catalogue
            // once it is closed.
            Sql::run(db, QStringLiteral("PRAGMA journal_mode = DELETE"));
        } catch (const Sql::DatabaseError &e) {
            db.close();
            throw PixlaneError(damagedPackageText(e.message()));
        } catch (...) {
            db.close();
            throw;
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// Work files of an update that a crash left behind; the names are the client's own.
void removeStaleWorkFiles(const QString &home)
{
    const QDir dir(home);
    // The patterns match the templates of the two temporary files below. QDir::Hidden is needed
    // because both names start with a dot, and symbolic links are left alone.
    for (const QString &name : dir.entryList({QStringLiteral(".master.zip-*"), QStringLiteral(".Master.mdb.new-*")},
                                             QDir::Files | QDir::Hidden | QDir::NoSymLinks))
        QFile::remove(dir.filePath(name));
}

// A new catalogue brings the service's installed flags, which say nothing about
// this client's masks folder: they are recomputed at once, so that the mask
// chooser never offers a mask whose background is not here. A failure to write
// them is shown and leaves the installed catalogue as it is.
void markInstalledMasks(TDM &dm)
{
    CheckInstalledMasksReported(dm);
}

} // namespace

// For "v=1.4;m=X", the text after the first "=" is "1.4;m=X". The semicolon at index 3 gives
// clientVersion "1.4", and the "=" at index 5 gives masterStamp "X". Without ";", clientVersion is
// not set; without a second "=", masterStamp is the whole rest.
ServerVersions ParseTestConnectionBody(const QString &body)
{
    QString rest = body;
    const qsizetype firstEq = rest.indexOf(QLatin1Char('='));
    rest = rest.mid(firstEq + 1); // without "=" nothing is removed (-1 + 1)
    ServerVersions v;
    const qsizetype semicolon = rest.indexOf(QLatin1Char(';'));
    if (semicolon >= 0)
        v.clientVersion = rest.left(semicolon);
    const qsizetype nextEq = rest.indexOf(QLatin1Char('='));
    v.masterStamp = nextEq >= 0 ? rest.mid(nextEq + 1) : rest;
    return v;
}

// The order is: extract, check, sync, close the catalogue, move the old one to .bak, move the
// staged one in, then reopen. Every failure after the close reopens a catalogue before it throws.
void InstallMasterPackage(TDM &dm, const QString &zipFile)
{
    const QString home = withTrailingSeparator(dm.homeFolder());
    const QString masterFile = home + QStringLiteral("Master.mdb");
    const QString backupFile = home + QStringLiteral("Master.mdb.bak");

    // Staging in the same folder keeps the later rename on one filesystem.
    QTemporaryFile staging(home + QStringLiteral(".Master.mdb.new-XXXXXX"));
    if (!staging.open())
        throw PixlaneError(
            QCoreApplication::translate("Updates", "Ve složce %1 nelze vytvořit dočasný soubor: %2")
                .arg(native(home), staging.errorString()));
    extractMasterEntry(zipFile, staging);
    // Closed before the check, so the SQLite connection sees the complete file.
    staging.close();
    checkStagedMaster(staging.fileName());
    // Synced before the swap, so that a crash after the rename cannot leave a catalogue whose data
    // was never written.
    syncFile(staging.fileName());

    // The catalogue is closed before its side files are checked and before it is renamed.
    dm.CloseMaster();
    // A log file of the old catalogue must not meet the new one.
    for (const char *side : {"-journal", "-wal"})
        if (QFileInfo::exists(masterFile + QLatin1String(side))) {
            dm.ReopenMaster();
            throw PixlaneError(
                QCoreApplication::translate(
                    "Updates", "Master databázi nelze vyměnit: vedle ní leží soubor %1 rozpracované změny. "
                               "Ukončete ostatní programy, které ji používají, a zkuste to znovu.")
                    .arg(native(masterFile + QLatin1String(side))));
        }
    // The current catalogue becomes Master.mdb.bak, replacing any earlier backup.
    if (!renameFile(masterFile, backupFile)) {
        // errno is captured before ReopenMaster can change it.
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        dm.ReopenMaster();
        throw PixlaneError(
            QCoreApplication::translate("Updates", "Master databázi %1 nelze odložit jako zálohu: %2")
                .arg(native(masterFile), reason));
    }
    if (!renameFile(staging.fileName(), masterFile)) {
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        // Puts the old catalogue back; if this rename also fails, only the original reason is
        // reported.
        renameFile(backupFile, masterFile);
        dm.ReopenMaster();
        throw PixlaneError(
            QCoreApplication::translate("Updates", "Novou master databázi nelze uložit jako %1: %2")
                .arg(native(masterFile), reason));
    }
    // The staging path is now the catalogue itself, so the temporary file object must not remove
    // it when it is destroyed.
    staging.setAutoRemove(false);
    syncFolder(home);
    try {
        // The new catalogue passed the check but may still fail to open in the data module; the
        // handler below restores the backup, which opened before.
        dm.ReopenMaster();
    } catch (const PixlaneError &e) {
        // Back to the old catalogue, which opened before.
        dm.CloseMaster();
        renameFile(backupFile, masterFile);
        syncFolder(home);
        dm.ReopenMaster();
        throw PixlaneError(damagedPackageText(e.message()));
    }
    // Runs only after the new catalogue is open.
    markInstalledMasks(dm);
}

// ---------------------------------------------------------------------------

Updates::Updates(TDM &dm, const ConnectionSettings &settings, TransferObserver *observer, Options options)
    : m_dm(dm), m_settings(settings), m_observer(observer), m_options(std::move(options))
{
    // Without an observer, a default one with empty callbacks is owned here, so every report call
    // has a target.
    if (!m_observer) {
        m_silent = std::make_unique<TransferObserver>();
        m_observer = m_silent.get();
    }
    // Empty options take the running executable, its folder and the built-in version.
    if (m_options.clientFile.isEmpty())
        m_options.clientFile = QCoreApplication::applicationFilePath();
    if (m_options.programFolder.isEmpty())
        m_options.programFolder = QFileInfo(m_options.clientFile).absolutePath();
    // The trailing separator lets file names be appended directly, as in selfUpdatePossible.
    m_options.programFolder = withTrailingSeparator(QDir::cleanPath(m_options.programFolder));
    if (m_options.ownVersion.isEmpty())
        m_options.ownVersion = QStringLiteral(PIXLANE_VERSION);
}

Updates::~Updates() = default;

QString Updates::updaterName()
{
#ifdef Q_OS_WIN
    return QStringLiteral("PixlaneUpdater.exe");
#else
    return QStringLiteral("PixlaneUpdater");
#endif
}

QString Updates::clientQuestion(const QString &own, const QString &current)
{
    return QCoreApplication::translate(
               "Updates", "Verze vašeho klienta je %1 a aktuální je %2. Chcete klienta aktualizovat?")
        .arg(own, current);
}

QString Updates::masterQuestion(const QString &stamp)
{
    return QCoreApplication::translate("Updates",
                                       "Existuje aktualnejsi verze master DB = %1. Chcete ji aktualizovat?")
        .arg(stamp);
}

QString Updates::packageManagerText()
{
    return QCoreApplication::translate(
        "Updates", "Tento klient byl nainstalován správcem balíčků systému, a proto se sám neaktualizuje: "
                   "novou verzi získáte aktualizací systému (nebo od správce počítače).");
}

QString Updates::systemInstallText(const QString &own, const QString &current)
{
    return QCoreApplication::translate("Updates", "Verze vašeho klienta je %1 a aktuální je %2. ")
               .arg(own, current) +
           packageManagerText();
}

QString Updates::cannotStartText(const QString &commandLine)
{
    return QCoreApplication::translate("Updates", "Nelze spustit program ") + commandLine + QLatin1Char('!');
}

// Self-update needs the portable marker, an executable updater and a writable program folder;
// otherwise check() only shows systemInstallText.
bool Updates::selfUpdatePossible() const
{
    const QString folder = m_options.programFolder;
    return QFileInfo(folder + portableMarkerName()).isFile() && QFileInfo(folder + updaterName()).isExecutable() &&
           QFileInfo(folder).isWritable();
}

// The flag stops the next login before it connects, and aborting the session ends a transfer in
// flight.
void Updates::abort()
{
    m_abort = true;
    if (m_ftp)
        m_ftp->abort();
}

void Updates::check(const QString &body)
{
    // Once the updater has started, later checks do nothing.
    if (m_clientMustEnd)
        return;
    // Clears a stop left over from an earlier download, so it cannot block this check.
    m_abort = false;
    Interaction &ui = m_dm.ui();
    const ServerVersions current = ParseTestConnectionBody(body);
    // Shows every failure except an aborted network error, then clears the object text and both
    // bars whether the step succeeded or not.
    auto guarded = [&](const std::function<void()> &step) {
        try {
            step();
        } catch (const LabNetError &e) {
            if (!e.aborted())
                ui.error(e.message());
        } catch (const PixlaneError &e) {
            ui.error(e.message());
        }
        m_observer->object(QString());
        m_observer->fileProgress(0, 0);
        m_observer->totalProgress(0, 0);
    };
    // Any difference from the server's version triggers the question, not only a newer server
    // version.
    if (current.clientVersion != m_options.ownVersion) {
        guarded([&] {
            if (!selfUpdatePossible())
                ui.information(systemInstallText(m_options.ownVersion, current.clientVersion));
            else if (ui.askYesNo(clientQuestion(m_options.ownVersion, current.clientVersion)))
                DownloadClientPackage();
        });
        // The client ends after this test: the master question counts as declined.
        if (m_clientMustEnd)
            return;
    }
    // The master question is asked only when the server's stamp differs from the local DATUMDB;
    // declining leaves everything as it is.
    guarded([&] {
        if (current.masterStamp != m_dm.GetMasterConfig(QStringLiteral("DATUMDB")) &&
            ui.askYesNo(masterQuestion(current.masterStamp)))
            DownloadMasterDatabase();
    });
}

LabFtp &Updates::anonymousLogin(const QString &object)
{
    m_observer->operation(QCoreApplication::translate("Updates", "Nastavuji vzdálený FTP adresář"));
    m_observer->object(object);
    if (m_ftp)
        m_ftp->disconnect();
    // Each login builds a fresh session, after disconnecting the previous one.
    m_ftp = std::make_unique<LabFtp>(m_settings);
    // The size the session reports is ignored; m_maximum, set by the caller, is the bars' maximum.
    m_ftp->setProgress([this](qint64 done, qint64) { reportProgress(done); });
    if (m_abort)
        throw LabNetError(QCoreApplication::translate("Updates", "Stažení přerušeno."), true);
    // Passive always: a SOCKS proxy cannot carry an active data connection, and
    // neither can most home routers.
    m_ftp->connectAnonymous(anonymousPassword(), true);
    // The remote folder is named by the ZDROJ entry of the master configuration.
    m_ftp->changeDir(QStringLiteral("/Download/") + m_dm.GetMasterConfig(QStringLiteral("ZDROJ")) + QLatin1Char('/'));
    return *m_ftp;
}

void Updates::reportProgress(qint64 done)
{
    // For 2048000 bytes in 2000 ms: 2048000 / 1024 = 2000 KB over 2 s, so 1000 KB/s. At zero
    // elapsed time no speed is reported, avoiding a division by zero.
    const qint64 elapsed = QDateTime::currentMSecsSinceEpoch() - m_startMs;
    if (elapsed > 0)
        m_observer->speed(double(done) / 1024.0 / (double(elapsed) / 1000.0));
    // A single-file download, so both bars show the same bytes.
    m_observer->fileProgress(done, m_maximum);
    m_observer->totalProgress(done, m_maximum);
}

void Updates::DownloadMasterDatabase()
{
    LabFtp &ftp = anonymousLogin(QStringLiteral("master.mdb"));
    m_observer->operation(QCoreApplication::translate("Updates", "Přijímám soubor"));
    const qint64 size = ftp.size(QStringLiteral("master.zip"));
    // A size of zero or less (unknown) falls back to a maximum of 1000000.
    m_maximum = size > 0 ? size : kUnknownSize;
    m_observer->fileProgress(0, m_maximum);
    m_observer->totalProgress(0, m_maximum);

    // Downloaded under a name of its own beside the catalogue: a master.zip left
    // there by anyone neither blocks the download nor gets overwritten.
    const QString home = withTrailingSeparator(m_dm.homeFolder());
    // Work files from an earlier crash are removed before a new one is created.
    removeStaleWorkFiles(home);
    QTemporaryFile zip(home + QStringLiteral(".master.zip-XXXXXX"));
    if (!zip.open())
        throw PixlaneError(
            QCoreApplication::translate("Updates", "Ve složce %1 nelze vytvořit dočasný soubor: %2")
                .arg(native(home), zip.errorString()));
    // Closed so that retrieve writes it by name; the QTemporaryFile still deletes it when this
    // function returns or throws, including after a failed install.
    zip.close();
    m_startMs = QDateTime::currentMSecsSinceEpoch();
    ftp.retrieve(QStringLiteral("master.zip"), zip.fileName());
    m_observer->transferEnded();

    m_observer->operation(QCoreApplication::translate("Updates", "Instaluji master databázi"));
    InstallMasterPackage(m_dm, zip.fileName());
    m_masterReplaced = true;
    m_observer->operation(QString());
}

void Updates::DownloadClientPackage()
{
    // The same test check() makes, repeated so this download never starts on a system-managed
    // install.
    if (!selfUpdatePossible())
        throw PixlaneError(packageManagerText());
    LabFtp &ftp = anonymousLogin(QStringLiteral("Pixlane.Zip"));
    m_observer->operation(QCoreApplication::translate("Updates", "Přijímám soubor"));
    const qint64 size = ftp.size(serverPackageName());
    m_maximum = size > 0 ? size : kUnknownSize;
    m_observer->fileProgress(0, m_maximum);
    m_observer->totalProgress(0, m_maximum);

    const QString package = m_options.programFolder + packageName();
    const QString signature = PackageSignature::signatureFile(package);
    // Each download replaces the local copy by a rename, never writing into it.
    m_startMs = QDateTime::currentMSecsSinceEpoch();
    ftp.retrieve(serverPackageName(), package);
    m_observer->transferEnded();
    // Removes both files, so an unverified package is never left for the updater.
    auto discard = [&] {
        QFile::remove(package);
        QFile::remove(signature);
    };
    try {
        ftp.retrieve(PackageSignature::signatureFile(serverPackageName()), signature);
    } catch (const LabNetError &e) {
        discard();
        if (e.aborted())
            throw;
        throw PixlaneError(PackageSignature::refusalText());
    }
    try {
        // Verified against the public key kept in the home folder; a failed check discards both
        // files.
        PackageSignature::verify(package, PackageSignature::publicKey(m_dm.homeFolder()));
    } catch (const PixlaneError &) {
        discard();
        throw;
    }
    m_observer->fileProgress(0, 0);
    m_observer->totalProgress(0, 0);

    const QString updater = m_options.programFolder + updaterName();
    // The updater gets the package name and the client's file name, and runs in the program
    // folder.
    const QStringList arguments = {packageName(), QFileInfo(m_options.clientFile).fileName()};
    if (!QProcess::startDetached(updater, arguments, m_options.programFolder))
        throw PixlaneError(cannotStartText(QDir::toNativeSeparators(updater) + QLatin1Char(' ') + arguments.join(QLatin1Char(' '))));
    // Set only once the updater is running; check() and clientMustEnd() follow it.
    m_clientMustEnd = true;
}
