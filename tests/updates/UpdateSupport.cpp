#include "UpdateSupport.h"

#include <QDirIterator>
#include <QSettings>
#include <QSqlError>
#include <QThread>

#include <archive.h>
#include <archive_entry.h>
#include <sodium.h>

// `sodium_init` must succeed before any other libsodium call. The key pair is libsodium's
// `crypto_sign` pair.
TestKeys TestKeys::generate()
{
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium");
    TestKeys k;
    k.publicKey.resize(crypto_sign_PUBLICKEYBYTES);
    k.secretKey.resize(crypto_sign_SECRETKEYBYTES);
    crypto_sign_keypair(reinterpret_cast<uchar *>(k.publicKey.data()), reinterpret_cast<uchar *>(k.secretKey.data()));
    return k;
}

// A detached signature of `crypto_sign_BYTES` bytes, stored apart from the data.
QByteArray TestKeys::sign(const QByteArray &data) const
{
    QByteArray sig(crypto_sign_BYTES, 0);
    crypto_sign_detached(reinterpret_cast<uchar *>(sig.data()), nullptr, reinterpret_cast<const uchar *>(data.constData()),
                         quint64(data.size()), reinterpret_cast<const uchar *>(secretKey.constData()));
    return sig;
}

void TestKeys::signFile(const QString &file) const { writeAll(file + QStringLiteral(".sig"), sign(readAll(file))); }

// Stores the public key as Base64 under `Update/PublicKey`. `sync` writes it before the installer
// or engine reads the file.
void TestKeys::trustIn(const QString &homeFolder) const
{
    QSettings ini(QDir(homeFolder).filePath(QStringLiteral("Pixlane.ini")), QSettings::IniFormat);
    ini.setValue(QStringLiteral("Update/PublicKey"), QString::fromLatin1(publicKey.toBase64()));
    ini.sync();
}

void writeZip(const QString &file, const QList<ZipEntry> &entries)
{
    archive *a = archive_write_new();
    archive_write_set_format_zip(a);
    if (archive_write_open_filename(a, QFile::encodeName(file).constData()) != ARCHIVE_OK)
        throw std::runtime_error(archive_error_string(a));
    for (const ZipEntry &e : entries) {
        archive_entry *entry = archive_entry_new();
        archive_entry_set_pathname_utf8(entry, e.name.toUtf8().constData());
        switch (e.kind) {
        case ZipEntry::File:
            archive_entry_set_filetype(entry, AE_IFREG);
            // Files always get mode 0644, whatever the entry is for.
            archive_entry_set_perm(entry, 0644);
            archive_entry_set_size(entry, e.data.size());
            break;
        case ZipEntry::Folder:
            archive_entry_set_filetype(entry, AE_IFDIR);
            archive_entry_set_perm(entry, 0755);
            break;
        case ZipEntry::Symlink:
            archive_entry_set_filetype(entry, AE_IFLNK);
            archive_entry_set_perm(entry, 0777);
            archive_entry_set_symlink(entry, e.link.toUtf8().constData());
            break;
        case ZipEntry::Hardlink:
            // Hardlink entries are regular-file headers that name another entry as their target,
            // and they carry no data.
            archive_entry_set_filetype(entry, AE_IFREG);
            archive_entry_set_perm(entry, 0644);
            archive_entry_set_hardlink(entry, e.link.toUtf8().constData());
            break;
        }
        // Only results below `ARCHIVE_WARN` throw; warnings are accepted.
        if (archive_write_header(a, entry) < ARCHIVE_WARN)
            throw std::runtime_error(archive_error_string(a));
        // Data is written only for files, and not at all when empty.
        if (e.kind == ZipEntry::File && !e.data.isEmpty())
            archive_write_data(a, e.data.constData(), size_t(e.data.size()));
        archive_entry_free(entry);
    }
    archive_write_close(a);
    archive_write_free(a);
}

QByteArray readAll(const QString &file)
{
    QFile f(file);
    // An unreadable or missing file gives an empty array, the same as an empty file.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

void writeAll(const QString &file, const QByteArray &data, bool executable)
{
    // Creates parent folders first, so nested entries like "HELP/x" can be written directly.
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile f(file);
    // A short write throws, just as a failed open does.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(data) != data.size())
        throw std::runtime_error("cannot write " + file.toStdString());
    f.close();
    if (executable)
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther);
}

QMap<QString, QByteArray> snapshot(const QString &folder)
{
    QMap<QString, QByteArray> out;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    const QDir base(folder);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        const QString name = base.relativeFilePath(path);
        // Links are recorded by their target, never by content, so a link pointing outside is not
        // followed. Folders get a trailing slash and an empty value.
        if (info.isSymLink())
            out[name] = "-> " + info.symLinkTarget().toUtf8();
        else if (info.isDir())
            out[name + QLatin1Char('/')] = {};
        else
            out[name] = readAll(path);
    }
    return out;
}

QByteArray masterDatabase(const QString &sourceMaster, const QString &stamp, const std::function<void(QSqlDatabase &)> &edit)
{
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("Master.mdb"));
    QFile::copy(sourceMaster, copy);
    // Qt database connections are named process-wide, so each call gets a new name from the
    // counter.
    static int counter = 0;
    const QString name = QStringLiteral("update-test-master-%1").arg(++counter);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(copy);
        if (!db.open())
            throw std::runtime_error(db.lastError().text().toStdString());
        Sql::run(db, QStringLiteral("update konfigurace set HODNOTA=:s where KOD='DATUMDB'"), {{"s", stamp}});
        if (edit)
            edit(db);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    // Reads the changed copy before the temporary folder is deleted at return.
    return readAll(copy);
}

void UpdateFixture::SetUp()
{
    TransferFixture::SetUp();
    // A blank in the path tests quoting when the updater is started.
    programFolder = programParent.path() + QStringLiteral("/Program Pixlane/");
    QDir().mkpath(programFolder);
    QDir().mkpath(downloadDir());
    keys.trustIn(home.path());
    lab.setHandler([this](const LabStandIn::Request &r) -> LabStandIn::Reply {
        if (r.path() == "offline/test_connection")
            return {200, testConnectionBody};
        return laboratory(r);
    });
}

void UpdateFixture::makePortable()
{
    // The marker file makes the program folder portable, which the offer tests need for the client
    // question.
    writeAll(programFolder + Updates::portableMarkerName(), "");
    writeAll(programFolder + QStringLiteral("Pixlane"), "#!/bin/sh\nexit 0\n", true);
    // The updater script writes its working folder and arguments to a temporary file and then
    // renames it, so `updaterArguments` never reads a half-written list.
    writeAll(programFolder + Updates::updaterName(),
             "#!/bin/sh\n{ pwd; for a in \"$@\"; do echo \"$a\"; done; } > \"$(dirname \"$0\")/updater-args.tmp\"\n"
             "mv \"$(dirname \"$0\")/updater-args.tmp\" \"$(dirname \"$0\")/updater-args.txt\"\n",
             true);
}

QStringList UpdateFixture::updaterArguments(int waitMs) const
{
    const QString file = programFolder + QStringLiteral("updater-args.txt");
    QDeadlineTimer deadline(waitMs);
    // Polls every 20 ms until the file appears or the deadline passes.
    while (!QFileInfo::exists(file) && !deadline.hasExpired())
        QThread::msleep(20);
    if (!QFileInfo::exists(file))
        return {};
    // Empty lines are skipped, so an empty argument would not be counted.
    return QString::fromUtf8(readAll(file)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void UpdateFixture::publishClientPackage(const QList<ZipEntry> &entries, bool tamper, bool signature)
{
    const QString package = downloadDir() + Updates::serverPackageName();
    writeZip(package, entries);
    // Signing happens before tampering, so the signature covers the untampered bytes.
    if (signature)
        keys.signFile(package);
    if (tamper) {
        QByteArray bytes = readAll(package);
        // Flips the lowest bit of the middle byte.
        bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x01);
        writeAll(package, bytes);
    }
}

void UpdateFixture::publishMaster(const QByteArray &zipBytes) { writeAll(downloadDir() + QStringLiteral("master.zip"), zipBytes); }

QByteArray UpdateFixture::masterZip(const QString &stamp, const QString &entryName)
{
    QTemporaryDir dir;
    const QString zip = dir.filePath(QStringLiteral("m.zip"));
    // The catalogue is the home folder's current one with `DATUMDB` set to `stamp`.
    writeZip(zip, {{entryName, masterDatabase(home.file(QStringLiteral("Master.mdb")), stamp)}});
    return readAll(zip);
}

Updates::Options UpdateFixture::options() const
{
    Updates::Options o;
    // The program folder ends in a slash, so the client path is a plain append.
    o.programFolder = programFolder;
    o.clientFile = programFolder + QStringLiteral("Pixlane");
    return o;
}

std::unique_ptr<TransferEngine> UpdateFixture::updatingEngine()
{
    auto e = engine();
    // Updates are off on a plain `engine()` until these options are given.
    e->enableUpdates(options());
    return e;
}
