#include "ArchiveRelease.h"

#include "DM.h"
#include "PixlaneError.h"
#include "Sql.h"
#include "Utils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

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
    return Sql::scalar(dm.userDb(), QStringLiteral("select count(*) from archiv where ArchivID=:A"), {{"A", id}}).toInt()
           != 0;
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
    QTemporaryFile journal(withTrailingSeparator(m_dm.homeFolder()) + journalPrefix + QStringLiteral("XXXXXX"));
    journal.setAutoRemove(false);
    QByteArray text;
    for (const QString &file : files)
        text += QByteArray::number(archiveIdOf(file)) + '\t' + file.toUtf8() + '\n';
    bool written = journal.open() && journal.write(text) == text.size() && journal.flush();
#ifdef Q_OS_UNIX
    // The note must be on the disk before the rows go.
    written = written && ::fsync(journal.handle()) == 0;
#endif
    if (!written) {
        const QString reason = journal.errorString();
        journal.remove();
        throw PixlaneError(QStringLiteral("Nelze zapsat soubor %1: %2")
                               .arg(QDir::toNativeSeparators(journal.fileName()), reason));
    }
    m_journal = journal.fileName();
}

QStringList ArchiveRelease::finish()
{
    TestKillPoint("release-before-files");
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
    return failures;
}

QStringList ArchiveRelease::finishLeftovers(const TDM &dm)
{
    QStringList failures;
    const QDir home(dm.homeFolder());
    const QFileInfoList journals =
        home.entryInfoList({journalPrefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo &journal : journals) {
        if (journal.isSymLink())
            continue;
        QFile file(journal.filePath());
        if (!file.open(QIODevice::ReadOnly))
            continue;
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
                failures << problem;
                done = false;
            }
        }
        file.close();
        if (done)
            QFile::remove(journal.filePath());
    }
    return failures;
}
