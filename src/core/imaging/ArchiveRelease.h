#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class QLockFile;

class TDM;

// Archive files whose rows are being deleted. Before the rows go, the files are
// noted in a hidden journal in the home folder; after the commit they are
// removed and the journal with them. A run cut short between the two leaves the
// journal, from which the next start removes exactly the noted files whose rows
// are gone. The archive folder may hold the user's own pictures, so a file no
// journal names is never removed. A lock beside each journal keeps another
// client's start-up away from a deletion that is still running.
class ArchiveRelease
{
public:
    explicit ArchiveRelease(const TDM &dm);
    // A journal never finished belongs to a transaction that did not commit: the
    // rows are still there, so it goes without touching the files.
    ~ArchiveRelease();
    ArchiveRelease(const ArchiveRelease &) = delete;
    ArchiveRelease &operator=(const ArchiveRelease &) = delete;

    // Before the commit. Throws PixlaneError when the journal cannot be written.
    void note(const QStringList &files);
    // After the commit: removes the noted files (never through a link, never a
    // folder). Returns the failures, "path: reason" each; the journal then stays,
    // so the next start tries again.
    QStringList finish();

    // At start: finishes the journals of runs that were cut short. Returns the
    // files that still could not be removed.
    static QStringList finishLeftovers(const TDM &dm);

private:
    const TDM &m_dm;
    std::unique_ptr<QLockFile> m_lock;
    QString m_journal;
    QStringList m_files;
};
