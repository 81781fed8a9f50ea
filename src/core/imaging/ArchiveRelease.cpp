#include "ArchiveRelease.h"

#include "DM.h"
#include "PixlaneError.h"
#include "Sql.h"
#include "Utils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QTemporaryFile>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace
{

const QString journalPrefix = QStringLiteral(".pixlane-release-");

// Archive files are named by their row's number: "12.jpg" belongs to row 12.
int archiveIdOf(const QString &path)
{
    bool ok = false;
    const int id = QFileInfo(path).fileName().section(QLatin1Char('.'), 0, 0).toInt(&ok);
    return ok ? id : 0;
}

bool rowExists(const TDM &dm, int id)
{
    return Sql::scalar(dm.userDb(), QStringLiteral("select count(*) from archiv where ArchivID=:A"),
                       {{"A", id}})
               .toInt() != 0;
}

// Removes the noted files whose rows are gone; false when some could not go.
bool finishJournal(const TDM &dm, const QString &journal, QStringList *failures)
{
    QFile file(journal);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    bool done = true;
    while (!file.atEnd()) {
        QByteArray line = file.readLine();
        if (line.endsWith('\n'))
            line.chop(1);
        const qsizetype tab = line.indexOf('\t');
        if (tab <= 0)
            continue;
        const int id = line.left(tab).toInt();
        const QString path = QString::fromUtf8(line.mid(tab + 1));
        // Only a row that is gone for good frees its file; the number is never given again.
        if (id <= 0 || archiveIdOf(path) != id || rowExists(dm, id))
            continue;
        QString problem;
        if (!RemoveFileNoFollow(path, &problem)) {
            *failures << problem;
            done = false;
        }
    }
    return done;
}

} // namespace

ArchiveRelease::ArchiveRelease(const TDM &dm) : m_dm(dm) {}

ArchiveRelease::~ArchiveRelease()
{
    if (!m_journal.isEmpty())
        QFile::remove(m_journal);
}

void ArchiveRelease::note(const QStringList &files)
{
    m_files = files;
    if (files.isEmpty())
        return;
    // Written under a name the start-up ignores and given its journal name only
    // once the lock is held, so no other start ever sees it unlocked.
    QTemporaryFile journal(withTrailingSeparator(m_dm.homeFolder()) + journalPrefix +
                           QStringLiteral("XXXXXX.new"));
    journal.setAutoRemove(false);
    QByteArray text;
    for (const QString &file : files)
        text += QByteArray::number(archiveIdOf(file)) + '\t' + file.toUtf8() + '\n';
    bool written = journal.open() && journal.write(text) == text.size() && journal.flush();
#ifdef Q_OS_UNIX
    // The note must be on the disk before the rows go.
    written = written && ::fsync(journal.handle()) == 0;
#endif
    journal.close();
    const QString name = journal.fileName().chopped(4);
    if (written) {
        m_lock = std::make_unique<QLockFile>(name + QStringLiteral(".lock"));
        m_lock->setStaleLockTime(0);
        written = m_lock->tryLock(0) && QFile::rename(journal.fileName(), name);
    }
    if (!written) {
        const QString reason = journal.errorString();
        journal.remove();
        m_lock.reset();
        throw PixlaneError(QCoreApplication::translate("ArchiveRelease", "Nelze zapsat soubor %1: %2")
                               .arg(QDir::toNativeSeparators(journal.fileName()), reason));
    }
    m_journal = name;
}

QStringList ArchiveRelease::finish()
{
    QStringList failures;
    for (qsizetype i = 0; i < m_files.size(); ++i) {
        if (i == m_files.size() / 2)
            TestKillPoint("release-half-files");
        QString problem;
        if (!RemoveFileNoFollow(m_files.at(i), &problem))
            failures << problem;
    }
    if (failures.isEmpty() && !m_journal.isEmpty())
        QFile::remove(m_journal);
    m_journal.clear();
    m_files.clear();
    m_lock.reset();
    return failures;
}

QStringList ArchiveRelease::finishLeftovers(const TDM &dm)
{
    QStringList failures;
    const QDir home(dm.homeFolder());
    const QFileInfoList entries =
        home.entryInfoList({journalPrefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo &entry : entries) {
        if (entry.isSymLink())
            continue;
        const QString path = entry.filePath();
        const bool lockFile = path.endsWith(QLatin1String(".lock"));
        const bool unfinished = path.endsWith(QLatin1String(".new"));
        // A journal not yet under its name belongs to a deletion that has not
        // committed; without it that deletion stops before its rows go.
        if (unfinished) {
            QFile::remove(path);
            continue;
        }
        const QString journal = lockFile ? path.chopped(5) : path;
        if (lockFile && QFileInfo::exists(journal))
            continue; // handled with its journal
        // A lock still held belongs to a deletion that is running now.
        QLockFile lock(journal + QStringLiteral(".lock"));
        lock.setStaleLockTime(0);
        if (!lock.tryLock(0))
            continue;
        if (!lockFile && !finishJournal(dm, journal, &failures))
            continue; // kept for the next start; the lock goes
        QFile::remove(journal);
    }
    return failures;
}
