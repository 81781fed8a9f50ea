#include "TArchiv.h"

#include "ContentHash.h"
#include "DM.h"
#include "FileNames.h"
#include "ImageHeader.h"
#include "ImportConversion.h"
#include "Interaction.h"
#include "OutputRender.h"
#include "PixlaneError.h"
#include "Sql.h"
#include "TestPause.h"
#include "Utils.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSqlQuery>

#include <cctype>
#include <cerrno>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString qrInsertArchiv = QStringLiteral("insert into Archiv\n(Nazev, popis, pripona, velikost, sirka, vyska)\nvalues\n"
                                              "(:Nazev, :Nazev, :pripona, :velikost, :sirka, :vyska)");
const QString qrArchivID = QStringLiteral("select max(ArchivID) from Archiv");
const QString qrOpravPopis = QStringLiteral("update Archiv\nset popis=:Popis\nwhere ArchivID=:ArchivID");
const QString qrArchiv = QStringLiteral("select * \nfrom archiv\nwhere ArchivID=:ArchivID");
const QString qrCountFile = QStringLiteral("select count(*) from soubor where ArchivID=:ArchivID");
const QString qrUpdateInfo =
    QStringLiteral("update Archiv set velikost=:velikost, sirka=:sirka, vyska=:vyska where ArchivID=:ArchivID");
const QString qrDeleteArchiv = QStringLiteral("delete from Archiv where ArchivID=:ArchivID");

// Hidden names of the archive's own work files: a copy still without its row,
// a copy waiting for its row's commit (".N<ext>" + suffix), and the copy
// routine's half-written file.
const char StagingPrefix[] = ".pixlane-import-";
const char NumberedSuffix[] = ".pixlane-import";
const char PartSuffix[] = ".pixlane-part";

// Gives the file at from the name to without ever replacing a file there (it may
// be the user's own). A file already there that is this very file counts as placed.
bool placeFile(const QByteArray &from, const QByteArray &to, const struct stat &file)
{
    if (::link(from.constData(), to.constData()) == 0)
        return true;
    if (errno == EEXIST) {
        struct stat there {};
        if (::lstat(to.constData(), &there) == 0 && there.st_ino == file.st_ino && there.st_dev == file.st_dev)
            return true;
        errno = EEXIST;
        return false;
    }
    // File systems without hard links.
    if (errno == EPERM || errno == EOPNOTSUPP || errno == ENOSYS || errno == EMLINK)
        return ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0;
    return false;
}

// The name and extension of the JPEG that a HEIF picture becomes.
const QString HeifJpegExtension = QStringLiteral(".jpg");

// Writes all of it; false with errno set otherwise.
bool writeAll(int fd, const char *data, size_t length)
{
    while (length > 0) {
        const ssize_t n = ::write(fd, data, length);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        data += n;
        length -= size_t(n);
    }
    return true;
}

// The extension with its dot, as the name has it; empty without one.
QString extensionOf(const QString &name)
{
    const QString file = QFileInfo(name).fileName();
    const qsizetype dot = file.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : file.mid(dot);
}

} // namespace

TArchiv::TArchiv(TDM &dm) : m_dm(dm), m_folder(withTrailingSeparator(dm.GetConfig(QStringLiteral("ARCHIVPATH"))))
{
    try {
        RecoverImports();
    } catch (const PixlaneError &) {
        // Tidying up must not stop the start; the next import tries again.
    }
}

QString TArchiv::invalidPictureMessage(const QString &path)
{
    return QCoreApplication::translate("TArchiv", "Soubor nemá platný grafický formát, nebo je poškozen !") + QLatin1Char(' ')
        + displayFileName(path);
}

QString TArchiv::archiveError(int error, const QString &source) const
{
    const QString folder = displayFileName(m_folder);
    switch (error) {
    case EROFS:
        return QCoreApplication::translate("TArchiv", "Obrázek %1 nelze uložit do archivu: složka archivu %2 je jen pro čtení.")
            .arg(displayFileName(source), folder);
    case EACCES:
    case EPERM:
        return QCoreApplication::translate("TArchiv", "Obrázek %1 nelze uložit do archivu: do složky archivu %2 nemáte právo zapisovat.")
            .arg(displayFileName(source), folder);
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return QCoreApplication::translate("TArchiv", "Obrázek %1 nelze uložit do archivu: na disku se složkou archivu %2 není dost místa.")
            .arg(displayFileName(source), folder);
    case ENOENT:
    case ENOTDIR:
        return QCoreApplication::translate("TArchiv", "Obrázek %1 nelze uložit do archivu: složka archivu %2 neexistuje.")
            .arg(displayFileName(source), folder);
    default:
        return QCoreApplication::translate("TArchiv", "Obrázek %1 nelze uložit do složky archivu %2 (chyba systému %3).")
            .arg(displayFileName(source), folder)
            .arg(error);
    }
}

ArchiveImport TArchiv::prepareImport(const QString &fileName, int sourceId)
{
    Interaction &ui = m_dm.ui();
    ui.progressText(sourceId != 0 ? QString() : displayFileName(fileName), QCoreApplication::translate("TArchiv", "Načítám obrázek"));
    RecoverImports();

    QString source = fileName;
    QString name = fileName;
    if (sourceId != 0) {
        QSqlQuery row = Sql::run(m_dm.userDb(), qrArchiv, {{"ArchivID", sourceId}});
        name = row.next() ? Sql::toText(row.value(QStringLiteral("Nazev"))) : QString();
        source = m_folder + QString::number(sourceId) + extensionOf(name);
    }

    // One descriptor for the check and the copy: what was checked is what is copied.
    const int in = openRegularFile(source);
    std::optional<PictureHeader> header;
    // What the archive stores instead of the file's own bytes: the picture turned
    // upright, or a HEIF picture as a JPEG. An archive picture is copied as it is.
    std::optional<ConvertedPicture> converted;
    bool fromHeif = false;
    struct stat st {};
    if (in >= 0) {
        QFile file;
        if (file.open(in, QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
            header = readPictureHeader(file, QFileInfo(source).suffix());
        if (::fstat(in, &st) != 0) {
            header.reset();
        } else if (sourceId == 0 && header) {
            converted = uprightVersion(in, header->format, st.st_size);
        } else if (sourceId == 0 && isHeifSuffix(QFileInfo(source).suffix())) {
            converted = heifVersion(in, st.st_size);
            fromHeif = converted.has_value();
            if (fromHeif)
                header = PictureHeader{PictureFormat::Jpeg, converted->width, converted->height};
        }
    }
    if (!header) {
        if (in >= 0)
            ::close(in);
        ui.error(invalidPictureMessage(source));
        return {};
    }

    ArchiveImport picture;
    picture.m_archiv = this;
    picture.m_source = source;
    picture.m_nazev = displayFileName(QFileInfo(name).fileName());
    picture.m_ext = extensionOf(name);
    if (fromHeif) {
        // The archive holds the JPEG; its row says so, the laboratory gets a format it knows.
        picture.m_nazev = picture.m_nazev.left(picture.m_nazev.size() - picture.m_ext.size()) + HeifJpegExtension;
        picture.m_ext = HeifJpegExtension;
    }
    picture.m_size = converted ? converted->data.size() : st.st_size;
    picture.m_width = converted ? converted->width : header->width;
    picture.m_height = converted ? converted->height : header->height;

    // A fresh hidden name, locked at once so that no start-up clean-up takes it
    // for a dead process's leftover.
    const QByteArray folder = fileNameToBytes(m_folder);
    int out = -1;
    for (int attempt = 0; attempt < 100 && out < 0; ++attempt) {
        const QByteArray path = folder + StagingPrefix
            + QByteArray::number(QRandomGenerator::global()->generate64(), 16);
        out = ::open(path.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (out < 0 && errno != EEXIST)
            break;
        if (out >= 0) {
            // A clean-up in another process may have taken the file before the lock did.
            struct stat made {};
            ::flock(out, LOCK_EX);
            if (::fstat(out, &made) != 0 || made.st_nlink == 0) {
                ::close(out);
                out = -1;
                continue;
            }
            picture.m_fd = out;
            picture.m_path = path;
        }
    }
    if (out < 0) {
        const int error = errno;
        ::close(in);
        ui.error(archiveError(error, source));
        return {};
    }

    // The kernel copies, in one call where it can; under the kill tests the first
    // chunk is small so that a test can stop the process in the middle of the copy.
    // Explicit offsets: the header check moved the descriptor's own position. A
    // converted picture is written from memory.
    off_t offset = 0;
    off_t remaining = picture.m_size;
    size_t chunk = qEnvironmentVariableIsSet("PIXLANE_TEST_PAUSE_AT") ? size_t(64 * 1024) : size_t(1) << 30;
    bool readFailed = false;
    int error = 0;
    while (remaining > 0 && error == 0) {
        const size_t want = std::min<size_t>(chunk, size_t(remaining));
        ssize_t n = 0;
        if (converted) {
            n = writeAll(out, converted->data.constData() + offset, want) ? ssize_t(want) : -1;
            if (n < 0) {
                error = errno;
                break;
            }
        } else {
            loff_t from = offset;
            n = ::copy_file_range(in, &from, out, nullptr, want, 0);
            if (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)) {
                off_t at = offset;
                n = ::sendfile(out, in, &at, want);
            }
        }
        if (n < 0) {
            if (errno == EINTR)
                continue;
            error = errno;
            // Which side failed: a read error comes back as EIO from the source.
            readFailed = error == EIO;
        } else if (n == 0) {
            error = EIO; // the source shrank while it was copied
            readFailed = true;
        } else {
            offset += n;
            remaining -= n;
            testPausePoint("import-copying");
            chunk = size_t(1) << 30;
        }
    }
    // No flush per picture: like the database's commits (WAL, synchronous NORMAL)
    // the archive is safe against a killed program and a full disk, and a flush
    // of every picture would make an import several times slower than a copy.
    ::close(in);
    if (error != 0) {
        picture.drop();
        ui.error(readFailed ? QCoreApplication::translate("TArchiv", "Soubor %1 nelze přečíst.").arg(displayFileName(source))
                            : archiveError(error, source));
        return {};
    }
    testPausePoint("import-copied");
    return picture;
}

int TArchiv::ImportPicture(const QString &fileName, int sourceId)
{
    ArchiveImport picture = prepareImport(fileName, sourceId);
    if (!picture)
        return -1;
    {
        Sql::Transaction tx(m_dm.userDb());
        picture.insertRow();
        tx.commit();
    }
    picture.place();
    return picture.id();
}

void TArchiv::RecoverImports()
{
    if (m_folder.isEmpty())
        return;
    const QByteArray folder = fileNameToBytes(m_folder);
    QList<QByteArray> names;
    if (DIR *dir = ::opendir(folder.constData())) {
        while (const dirent *e = ::readdir(dir)) {
            const QByteArray name(e->d_name);
            if (name.startsWith(StagingPrefix) || (name.startsWith('.') && name.endsWith(NumberedSuffix))
                || name.endsWith(PartSuffix))
                names << name;
        }
        ::closedir(dir);
    }
    for (const QByteArray &name : names) {
        const QByteArray path = folder + name;
        // Only the client's own kind of file; a link under such a name is not its own.
        struct stat st {};
        if (::lstat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;

        int number = 0;
        QByteArray ext;
        bool ours = name.startsWith(StagingPrefix);
        if (!ours && name.endsWith(NumberedSuffix)) {
            // ".N<ext>.pixlane-import"
            const QByteArray middle = name.mid(1, name.size() - 1 - qsizetype(strlen(NumberedSuffix)));
            qsizetype digits = 0;
            while (digits < middle.size() && std::isdigit(uchar(middle.at(digits))))
                ++digits;
            number = digits > 0 && digits < 10 ? middle.left(digits).toInt() : 0;
            ext = middle.mid(digits);
            ours = number > 0 && (ext.isEmpty() || ext.startsWith('.'));
        } else if (!ours) {
            // The copy routine's "N<ext>.pixlane-part" of an interrupted import.
            const QByteArray stem = name.left(name.size() - qsizetype(strlen(PartSuffix)));
            qsizetype digits = 0;
            while (digits < stem.size() && std::isdigit(uchar(stem.at(digits))))
                ++digits;
            ours = digits > 0 && (digits == stem.size() || stem.at(digits) == '.');
        }
        if (!ours)
            continue;

        const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        // A running import or copy holds its file locked: not a leftover.
        struct stat held {};
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd, &held) != 0 || held.st_nlink == 0
            || held.st_ino != st.st_ino) {
            ::close(fd);
            continue;
        }
        bool keep = false;
        if (number > 0) {
            QSqlQuery row = Sql::run(m_dm.userDb(), qrArchiv, {{"ArchivID", number}});
            if (row.next() && fileNameToBytes(Sql::toText(row.value(QStringLiteral("Pripona")))) == ext) {
                const QByteArray target = folder + QByteArray::number(number) + ext;
                keep = !placeFile(path, target, held);
            }
        }
        if (!keep)
            ::unlink(path.constData());
        ::close(fd);
    }
}

ArchiveImport::ArchiveImport(ArchiveImport &&other) noexcept
{
    *this = std::move(other);
}

ArchiveImport &ArchiveImport::operator=(ArchiveImport &&other) noexcept
{
    if (this != &other) {
        drop();
        m_archiv = other.m_archiv;
        m_fd = std::exchange(other.m_fd, -1);
        m_path = std::move(other.m_path);
        m_source = std::move(other.m_source);
        m_nazev = std::move(other.m_nazev);
        m_ext = std::move(other.m_ext);
        m_size = other.m_size;
        m_width = other.m_width;
        m_height = other.m_height;
        m_id = other.m_id;
        m_hash = std::move(other.m_hash);
    }
    return *this;
}

ArchiveImport::~ArchiveImport()
{
    drop();
}

void ArchiveImport::drop()
{
    if (m_fd < 0)
        return;
    // Removed by name only while the name is still this copy's.
    struct stat mine {}, named {};
    if (::fstat(m_fd, &mine) == 0 && ::lstat(m_path.constData(), &named) == 0 && mine.st_ino == named.st_ino
        && mine.st_dev == named.st_dev)
        ::unlink(m_path.constData());
    ::close(m_fd);
    m_fd = -1;
}

int ArchiveImport::insertRow()
{
    TDM &dm = m_archiv->m_dm;
    const QByteArray folder = fileNameToBytes(m_archiv->m_folder);
    const QByteArray ext = fileNameToBytes(m_ext);
    // The number decides the file name. A file of that name that no row owns may
    // be the user's own (the archive folder is a setting): it is never replaced;
    // the number is given up inside this transaction and the next one taken.
    for (int attempt = 0;; ++attempt) {
        Sql::run(dm.userDb(), qrInsertArchiv,
                 {{"Nazev", m_nazev}, {"pripona", Sql::textOrNull(m_ext)}, {"velikost", qint32(m_size)},
                  {"sirka", m_width}, {"vyska", m_height}});
        m_id = Sql::toInt(Sql::scalar(dm.userDb(), qrArchivID));
        struct stat st {};
        if (::lstat((folder + QByteArray::number(m_id) + ext).constData(), &st) != 0 && errno == ENOENT)
            break;
        Sql::run(dm.userDb(), qrDeleteArchiv, {{"ArchivID", m_id}});
        if (attempt == 10000)
            throw PixlaneError(m_archiv->archiveError(EEXIST, m_source));
    }
    // The hidden name tells a later start which row the copy belongs to. A file
    // already there is a killed import's copy of an uncommitted row: the number
    // is ours now, so is the name.
    const QByteArray hidden = folder + '.' + QByteArray::number(m_id) + ext + NumberedSuffix;
    if (::rename(m_path.constData(), hidden.constData()) != 0)
        throw PixlaneError(m_archiv->archiveError(errno, m_source));
    m_path = hidden;
    testPausePoint("import-row");
    return m_id;
}

bool ArchiveImport::place()
{
    testPausePoint("import-committed");
    const QByteArray folder = fileNameToBytes(m_archiv->m_folder);
    const QByteArray target = folder + QByteArray::number(m_id) + fileNameToBytes(m_ext);
    struct stat mine {};
    ::fstat(m_fd, &mine);
    const bool placed = placeFile(m_path, target, mine);
    if (placed) {
        ::unlink(m_path.constData());
    } else {
        m_archiv->m_dm.ui().error(m_archiv->archiveError(errno, m_source));
    }
    // Placed or not, the copy now belongs to its committed row: no removal.
    ::close(m_fd);
    m_fd = -1;
    return placed;
}

const QByteArray &ArchiveImport::contentHash() const
{
    // Read back from the copy, and only when asked: most pictures have no file of
    // their size in the order to compare with, and a plain import stays a kernel copy.
    if (m_hash.isEmpty() && m_fd >= 0)
        m_hash = ContentHash::ofFile(m_fd);
    return m_hash;
}

bool TArchiv::holdsSameContent(int id, const QString &pripona, const ArchiveImport &picture)
{
    const int fd = openRegularFile(m_folder + QString::number(id) + pripona);
    if (fd < 0)
        return false;
    struct stat st {};
    bool same = false;
    if (::fstat(fd, &st) == 0 && st.st_size == picture.size()) {
        const HashedFile file{quint64(st.st_dev),
                              quint64(st.st_ino),
                              qint64(st.st_size),
                              qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
                              qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec,
                              {}};
        auto known = m_hashes.find(id);
        if (known == m_hashes.end() || known->device != file.device || known->inode != file.inode
            || known->size != file.size || known->modified != file.modified || known->changed != file.changed) {
            known = m_hashes.insert(id, file);
            known->hash = ContentHash::ofFile(fd);
        }
        same = !known->hash.isEmpty() && known->hash == picture.contentHash();
    }
    closeFile(fd);
    return same;
}

QString TArchiv::GetArchiveFile(int id) const
{
    QSqlQuery row = Sql::run(m_dm.userDb(), qrArchiv, {{"ArchivID", id}});
    if (!row.next())
        return {};
    const QString path = m_folder + QString::number(id) + Sql::toText(row.value(QStringLiteral("Pripona")));
    return QFileInfo::exists(path) ? path : QString();
}

QString TArchiv::ExportFileName(const QString &folder, int id) const
{
    QSqlQuery row = Sql::run(m_dm.userDb(), qrArchiv, {{"ArchivID", id}});
    if (!row.next())
        return {};
    return withTrailingSeparator(folder) + Sql::toText(row.value(QStringLiteral("Nazev")));
}

void TArchiv::SetDescription(int id, const QString &text)
{
    Sql::run(m_dm.userDb(), qrOpravPopis, {{"Popis", Sql::textOrNull(text)}, {"ArchivID", id}});
}

void TArchiv::UpdatePictureInfo(int id)
{
    const QString path = GetArchiveFile(id);
    const std::optional<PictureHeader> header = path.isEmpty() ? std::nullopt : readPictureHeader(path);
    if (!header) {
        m_dm.ui().error(invalidPictureMessage(path));
        return;
    }
    Sql::run(m_dm.userDb(), qrUpdateInfo,
             {{"velikost", qint32(QFileInfo(path).size())}, {"sirka", header->width}, {"vyska", header->height},
              {"ArchivID", id}});
}

QStringList TArchiv::releaseRows(int id)
{
    // Two users, not one: a caller that still holds its own item row counts it.
    if (Sql::toInt(Sql::scalar(m_dm.userDb(), qrCountFile, {{"ArchivID", id}})) >= 2)
        return {};
    const QString path = GetArchiveFile(id);
    Sql::run(m_dm.userDb(), qrDeleteArchiv, {{"ArchivID", id}});
    return path.isEmpty() ? QStringList() : QStringList{path};
}

void TArchiv::ReleasePicture(int id)
{
    try {
        // Never through a link and never a folder: only the file the row names.
        for (const QString &file : releaseRows(id))
            RemoveFileNoFollow(file);
    } catch (...) {
        // Releasing is tidying up; a failure must not stop the caller.
    }
}

QString TArchiv::RenderOutput(int archiveId, int work, int format, const QString &outFile) const
{
    return ::RenderOutput(m_dm, *this, archiveId, work, format, outFile);
}
