#include "DM.h"
#include "Pictures.h"
#include "ScriptedInteraction.h"
#include "Sql.h"
#include "TArchiv.h"
#include "TestHome.h"

#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class Archive : public ::testing::Test
{
protected:
    TestHome home;
    ScriptedInteraction ui;
    std::unique_ptr<TDM> dm = home.startDm(ui);
    TArchiv archiv{*dm};
    QTemporaryDir pictures;

    QString picture(const QString &name, int w = 64, int h = 48) { return Pictures::write(pictures.filePath(name), w, h); }
    QVariant column(int id, const char *name)
    {
        return Sql::scalar(dm->userDb(), QStringLiteral("select %1 from archiv where ArchivID=:id").arg(QLatin1String(name)),
                           {{"id", id}});
    }
    int archiveRows() { return Sql::scalar(dm->userDb(), QStringLiteral("select count(*) from archiv")).toInt(); }
    void addItems(int archivId, int count)
    {
        for (int i = 0; i < count; ++i)
            Sql::run(dm->userDb(), QStringLiteral("insert into soubor (ZakazkaID, Poradi, Mnozstvi, ArchivID, Prace, Modifikator) "
                                                  "values (NULL, 1, 1, :a, 102, 0)"),
                     {{"a", archivId}});
    }
};

TEST_F(Archive, ImportKeepsNameCaseAndCopiesTheFile)
{
    const QString source = picture(QStringLiteral("dovolena.JPEG"), 120, 80);
    const QByteArray before = Pictures::read(source);
    const int id = archiv.ImportPicture(source);
    ASSERT_EQ(id, 1);
    EXPECT_EQ(column(id, "Nazev").toString(), QStringLiteral("dovolena.JPEG"));
    EXPECT_EQ(column(id, "Popis").toString(), QStringLiteral("dovolena.JPEG"));
    EXPECT_EQ(column(id, "Pripona").toString(), QStringLiteral(".JPEG"));
    EXPECT_EQ(column(id, "Sirka").toInt(), 120);
    EXPECT_EQ(column(id, "Vyska").toInt(), 80);
    EXPECT_EQ(column(id, "Velikost").toLongLong(), QFileInfo(source).size());
    EXPECT_EQ(archiv.GetArchiveFile(id), dm->ArchivePath + QStringLiteral("1.JPEG"));
    EXPECT_EQ(Pictures::read(archiv.GetArchiveFile(id)), before);
    EXPECT_EQ(Pictures::read(source), before); // the user's own file stays as it was
    EXPECT_EQ(archiv.ExportFileName(QStringLiteral("/media/usb"), id), QStringLiteral("/media/usb/dovolena.JPEG"));
    EXPECT_EQ(archiv.ExportFileName(QString(), id), QStringLiteral("dovolena.JPEG"));
    EXPECT_EQ(archiv.ExportFileName(QString(), 999), QString());
}

TEST_F(Archive, InvalidPicturesAreRefusedWithThePath)
{
    const QString text = pictures.filePath(QStringLiteral("dopis.jpg"));
    Pictures::writeText(text, "Toto není obrázek, jen text.");
    const QString jpegAsPng = pictures.filePath(QStringLiteral("jpeg.png"));
    QFile::copy(picture(QStringLiteral("jpeg.jpg")), jpegAsPng);
    const QString noExt = pictures.filePath(QStringLiteral("bezpripony"));
    QFile::copy(picture(QStringLiteral("x.jpg")), noExt);

    for (const QString &path : {text, jpegAsPng, noExt, pictures.filePath(QStringLiteral("chybi.jpg"))}) {
        ui.clear();
        EXPECT_EQ(archiv.ImportPicture(path), -1) << path.toStdString();
        EXPECT_EQ(ui.texts(QStringLiteral("error")),
                  QStringList{QStringLiteral("Soubor nemá platný grafický formát, nebo je poškozen ! ") + path});
    }
    EXPECT_EQ(archiveRows(), 0);
}

TEST_F(Archive, CopyOfAnArchivePictureGetsItsOwnRowAndFile)
{
    const int first = archiv.ImportPicture(picture(QStringLiteral("Leto.JPG")));
    archiv.SetDescription(first, QStringLiteral("Můj popis"));
    const int copy = archiv.ImportPicture(QString(), first);
    ASSERT_EQ(copy, first + 1);
    EXPECT_EQ(column(copy, "Nazev").toString(), QStringLiteral("Leto.JPG"));
    EXPECT_EQ(column(copy, "Popis").toString(), QStringLiteral("Leto.JPG"));
    EXPECT_EQ(Pictures::read(archiv.GetArchiveFile(copy)), Pictures::read(archiv.GetArchiveFile(first)));
    EXPECT_EQ(QFileInfo(archiv.GetArchiveFile(copy)).fileName(), QStringLiteral("2.JPG"));
}

TEST_F(Archive, ReleaseKeepsPicturesWithTwoUsers)
{
    struct Case {
        int users;
        bool kept;
    } cases[] = {{0, false}, {1, false}, {2, true}, {3, true}};
    for (const Case &c : cases) {
        const int id = archiv.ImportPicture(picture(QStringLiteral("p.jpg")));
        addItems(id, c.users);
        const QString file = archiv.GetArchiveFile(id);
        archiv.ReleasePicture(id);
        EXPECT_EQ(QFileInfo::exists(file), c.kept) << c.users;
        EXPECT_EQ(column(id, "ArchivID").isValid(), c.kept) << c.users;
    }
    archiv.ReleasePicture(12345); // nothing there: no error
}

TEST_F(Archive, DescriptionAndInfoUpdates)
{
    const int id = archiv.ImportPicture(picture(QStringLiteral("a.jpg"), 40, 30));
    archiv.SetDescription(id, QStringLiteral("Babička's \"zahrada\""));
    EXPECT_EQ(column(id, "Popis").toString(), QStringLiteral("Babička's \"zahrada\""));
    archiv.SetDescription(id, QString());
    EXPECT_TRUE(column(id, "Popis").isNull());

    // The editor saved a bigger picture over the archive file.
    Pictures::write(archiv.GetArchiveFile(id), 400, 300);
    archiv.UpdatePictureInfo(id);
    EXPECT_EQ(column(id, "Sirka").toInt(), 400);
    EXPECT_EQ(column(id, "Velikost").toLongLong(), QFileInfo(archiv.GetArchiveFile(id)).size());

    // A file that went missing: reported, row unchanged, and the path is empty.
    QFile::remove(archiv.GetArchiveFile(id));
    EXPECT_EQ(archiv.GetArchiveFile(id), QString());
    ui.clear();
    archiv.UpdatePictureInfo(id);
    EXPECT_EQ(ui.texts(QStringLiteral("error")).size(), 1);
    EXPECT_EQ(column(id, "Sirka").toInt(), 400);
}

TEST_F(Archive, FailedCopyLeavesNoRow)
{
    // A stale file under the next number: replacing it is declined.
    const QString source = picture(QStringLiteral("b.jpg"));
    Pictures::writeText(dm->ArchivePath + QStringLiteral("1.jpg"), "stale");
    ui.defaultReplace = false;
    EXPECT_EQ(archiv.ImportPicture(source), -1);
    EXPECT_EQ(archiveRows(), 0);
    EXPECT_EQ(Pictures::read(dm->ArchivePath + QStringLiteral("1.jpg")), QByteArray("stale"));
}

TEST_F(Archive, FolderIsReadOnceAtStart)
{
    dm->SetConfig(QStringLiteral("ARCHIVPATH"), home.file(QStringLiteral("jinde/")));
    const int id = archiv.ImportPicture(picture(QStringLiteral("c.jpg")));
    EXPECT_TRUE(archiv.GetArchiveFile(id).startsWith(dm->ArchivePath));
}

} // namespace
