#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Unpacks a signed client package over the program folder so that a broken,
// truncated, forged or hostile package can never leave a half-replaced program:
// the signature is checked again; every entry is first extracted into a staging
// folder inside the program folder (same file system) with libarchive's secure
// flags, refusing ".." and absolute names, links and devices, and anything aimed
// at the user's data; entry count and total size are capped. Only when all of it
// extracted cleanly is each file renamed into place, the old one kept as a backup
// until the last file is in; a failure on the way renames every backup back.
// A running program's file is thus replaced, never rewritten in place.
class PackageInstaller
{
public:
    struct Limits {
        int maxEntries = 20000;
        qint64 maxTotalBytes = qint64(2) << 30;
    };
    // One call per failed file (name in the package, reason) and the percentage
    // of the package read so far.
    using FileError = std::function<void(const QString &file, const QString &reason)>;
    using Progress = std::function<void(int percent)>;

    PackageInstaller(const QString &programFolder, const QString &homeFolder);

    void setLimits(const Limits &limits) { m_limits = limits; }
    void setFileError(FileError f) { m_fileError = std::move(f); }
    void setProgress(Progress p) { m_progress = std::move(p); }

    // True when the whole package is in place; otherwise every failure has been
    // reported and the program folder is as it was. clientFile (a name in the
    // program folder) is made executable with the suite's programs.
    bool install(const QString &packageFile, const QString &clientFile);

    // The programs of the suite, which get their executable bits.
    static const QStringList &programNames();
    // Why an entry name is refused, or an empty text when it may be extracted.
    static QString refusalOf(const QString &name);

private:
    struct Staged {
        QString name;  // relative, "/"-separated
        QString file;  // in the staging folder
    };
    bool extract(const QString &packageFile, const QString &stagingFolder, QList<Staged> &files);
    bool moveIntoPlace(const QList<Staged> &files, const QStringList &programs);
    void fail(const QString &file, const QString &reason);

    QString m_folder; // ends with "/"
    QString m_home;
    Limits m_limits;
    FileError m_fileError;
    Progress m_progress;
};
