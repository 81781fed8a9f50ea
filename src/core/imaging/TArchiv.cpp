#include "TArchiv.h"

#include "DM.h"
#include "ImageHeader.h"
#include "Interaction.h"
#include "OutputRender.h"
#include "Sql.h"
#include "Utils.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>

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
}

QString TArchiv::invalidPictureMessage(const QString &path)
{
    return QStringLiteral("Soubor nemá platný grafický formát, nebo je poškozen !") + QLatin1Char(' ') + path;
}

int TArchiv::ImportPicture(const QString &fileName, int sourceId)
{
    Interaction &ui = m_dm.ui();
    ui.progressText(sourceId != 0 ? QString() : fileName, QStringLiteral("Načítám obrázek"));

    QString source = fileName;
    QString name = fileName;
    if (sourceId != 0) {
        QSqlQuery row = Sql::run(m_dm.userDb(), qrArchiv, {{"ArchivID", sourceId}});
        name = row.next() ? Sql::toText(row.value(QStringLiteral("Nazev"))) : QString();
        source = m_folder + QString::number(sourceId) + extensionOf(name);
    }

    const std::optional<PictureHeader> header = readPictureHeader(source);
    if (!header) {
        ui.error(invalidPictureMessage(source));
        return -1;
    }
    const qint64 size = QFileInfo(source).size();
    const QString nazev = QFileInfo(name).fileName();
    const QString ext = extensionOf(name);

    // Insert and read-back in one transaction: no other writer can slip a row
    // in between, so the largest number is ours.
    Sql::Transaction tx(m_dm.userDb());
    Sql::run(m_dm.userDb(), qrInsertArchiv,
             {{"Nazev", nazev}, {"pripona", Sql::textOrNull(ext)}, {"velikost", qint32(size)},
              {"sirka", header->width}, {"vyska", header->height}});
    const int id = Sql::toInt(Sql::scalar(m_dm.userDb(), qrArchivID));
    const QString target = m_folder + QString::number(id) + ext;
    // A picture whose copy failed would be an order item without a file; keep no row for it.
    if (ShellCopyFiles(source, target, true, false, &ui) != ShellOk)
        return -1;
    tx.commit();
    return id;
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
