#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

class TDM;
class TArchiv;

// A picture on its way into the archive. prepareImport has copied it into the
// archive folder under a hidden name that no other program uses, flushed it and
// locked it; insertRow writes its archiv row inside the caller's transaction and
// gives the copy the hidden name of that number; after the commit place() moves
// it to its archive name. Dropped before that, the copy is removed again. A copy
// left by a killed process is finished or removed by the next start or import,
// whichever its row says (see TArchiv::RecoverImports).
class ArchiveImport
{
public:
    ArchiveImport() = default;
    ArchiveImport(ArchiveImport &&other) noexcept;
    ArchiveImport &operator=(ArchiveImport &&other) noexcept;
    ArchiveImport(const ArchiveImport &) = delete;
    ArchiveImport &operator=(const ArchiveImport &) = delete;
    ~ArchiveImport();

    // False when the picture was refused (the message has been shown).
    explicit operator bool() const { return m_fd >= 0; }
    // Inside the caller's write transaction. Returns the new ArchivID.
    int insertRow();
    // After the commit. False (with the message shown) when the file could not
    // take its name; the row stands and the next start tries again.
    bool place();
    int id() const { return m_id; }
    // The picture as the archive will hold it: its name (Nazev), size and the SHA-256
    // of its bytes (read back from the copy on the first call).
    const QString &name() const { return m_nazev; }
    qint64 size() const { return m_size; }
    const QByteArray &contentHash() const;

private:
    friend class TArchiv;
    void drop();

    TArchiv *m_archiv = nullptr;
    int m_fd = -1;     // the copy, locked for as long as this process owns it
    QByteArray m_path; // its hidden name now
    QString m_source;  // for messages
    QString m_nazev, m_ext;
    qint64 m_size = 0;
    int m_width = 0, m_height = 0;
    int m_id = -1;
    mutable QByteArray m_hash;
};

// The picture archive: one file per picture in a flat folder, named by the
// picture's number and the extension it was imported with, and one archiv row.
class TArchiv
{
public:
    // Reads the archive folder from ARCHIVPATH once; a later change of the
    // setting takes effect at the next start.
    explicit TArchiv(TDM &dm);

    // Imports a file (sourceId 0) or copies archive picture sourceId. Returns the
    // new ArchivID, or -1 after the invalid-picture message was shown.
    int ImportPicture(const QString &fileName, int sourceId = 0);
    // The first half of an import, for callers that commit the new row together
    // with rows of their own: checks and copies the picture, outside any transaction.
    ArchiveImport prepareImport(const QString &fileName, int sourceId = 0);
    // Finishes what killed imports left in the archive folder: a hidden copy whose
    // row was committed takes its archive name, one without its row is removed,
    // and so are the copy routine's half-written files. Only the client's own
    // hidden names are looked at, never through a link, never a file in use by a
    // running import. Runs at start and before every import.
    void RecoverImports();
    QString GetArchiveFile(int id) const;
    QString ExportFileName(const QString &folder, int id) const;
    void SetDescription(int id, const QString &text);
    void UpdatePictureInfo(int id);
    void ReleasePicture(int id);
    // The final output of a picture for a work and format, written as a JPEG to
    // outFile (the caller's private temporary folder + "OUT.JPG"); returns outFile.
    QString RenderOutput(int archiveId, int work, int format, const QString &outFile) const;

    const QString &archiveFolder() const { return m_folder; }

    // The release without deleting files: the rows go now (inside the caller's
    // transaction), the returned files are deleted by the caller after commit.
    QStringList releaseRows(int id);

    static QString invalidPictureMessage(const QString &path);

    // Whether the file of archive picture id (stored with extension pripona) holds
    // exactly the bytes of a prepared import. Files of another size are not read, and
    // then neither is the import's copy; the hashes of archive files that are read are
    // kept for as long as the file stays the same.
    bool holdsSameContent(int id, const QString &pripona, const ArchiveImport &picture);

private:
    friend class ArchiveImport;
    QString archiveError(int error, const QString &source) const;

    TDM &m_dm;
    QString m_folder;

    struct HashedFile {
        quint64 device = 0, inode = 0;
        qint64 size = 0, modified = 0, changed = 0; // times in nanoseconds
        QByteArray hash;
    };
    QHash<int, HashedFile> m_hashes;
};
