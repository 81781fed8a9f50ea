#pragma once

#include <QString>
#include <QStringList>

class TDM;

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

private:
    TDM &m_dm;
    QString m_folder;
};
