/*
 * Exercises the picture archive against a fresh test home: each Archive test starts the data
 * module with a scripted interaction and opens a TArchiv on it, so the first import gets ArchivID
 * 1 and the file 1.<ext>. Source pictures are written into a temporary folder. Each test checks
 * the archiv row through column(), the stored copy through GetArchiveFile, and any errors or
 * questions recorded by the interaction. The fixture members are built in declaration order, so
 * the data module follows home and ui, and the archive follows the data module. The FileNames
 * round-trip test stands alone without the fixture.
 */
#include "DM.h"
#include "FifoGuard.h"
#include "FileNames.h"
#include "Orders.h"
#include "PictureReader.h"
#include "Pictures.h"
#include "PixlaneError.h"
#include "ScriptedInteraction.h"
#include "Sql.h"
#include "TArchiv.h"
#include "TestHome.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtEndian>

#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class Archive : public ::testing::Test
{
protected:
    TestHome home;
    ScriptedInteraction ui;
    // Initialised after home and ui because it is built from both; moving this member above them
    // would use them before they are constructed.
    std::unique_ptr<TDM> dm = home.startDm(ui);
    // Built on the already started data module; tests that point ARCHIVPATH somewhere else
    // construct their own TArchiv after changing the setting.
    TArchiv archiv{*dm};
    // Holds the source pictures and goes away with the test, so the archive copies must not depend
    // on these files.
    QTemporaryDir pictures;

    // Writes a w x h picture under name in the temporary folder and returns its path; the default
    // size is 64 x 48.
    QString picture(const QString &name, int w = 64, int h = 48) { return Pictures::write(pictures.filePath(name), w, h); }
    QVariant column(int id, const char *name)
    {
        // The column name is pasted into the SQL text and only the id is bound, so pass only
        // literal column names here; a missing row yields an invalid QVariant, which the release
        // test uses to detect a deleted row.
        return Sql::scalar(dm->userDb(), QStringLiteral("select %1 from archiv where ArchivID=:id").arg(QLatin1String(name)),
                           {{"id", id}});
    }
    // Every entry of the archive folder, hidden ones too.
    QStringList archiveFolder() const
    {
        // Hidden and System are included so leftovers such as .N.jpg.pixlane-import files and
        // dangling links are counted; sorting lets the result be compared with a literal list.
        QStringList names =
            QDir(dm->ArchivePath).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        std::sort(names.begin(), names.end());
        return names;
    }
    int archiveRows() { return Sql::scalar(dm->userDb(), QStringLiteral("select count(*) from archiv")).toInt(); }
    // Inserts count soubor rows that point at archivId, each standing for one user of the picture;
    // a count of zero inserts nothing.
    void addItems(int archivId, int count)
    {
        for (int i = 0; i < count; ++i)
            Sql::run(dm->userDb(), QStringLiteral("insert into soubor (ZakazkaID, Poradi, Mnozstvi, ArchivID, Prace, Modifikator) "
                                                  "values (NULL, 1, 1, :a, 102, 0)"),
                     {{"a", archivId}});
    }
};

// The source name has an upper-case extension: the row must keep the name and extension exactly as
// written, take its dimensions and byte size from the file, and store an identical copy as 1.JPEG.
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
    // The export name joins the folder with the stored Nazev; an empty folder gives the bare name,
    // and an unknown id such as 999 gives an empty string.
    EXPECT_EQ(archiv.ExportFileName(QStringLiteral("/media/usb"), id), QStringLiteral("/media/usb/dovolena.JPEG"));
    EXPECT_EQ(archiv.ExportFileName(QString(), id), QStringLiteral("dovolena.JPEG"));
    EXPECT_EQ(archiv.ExportFileName(QString(), 999), QString());
}

// Four bad inputs: a text file named .jpg, a JPEG named .png, a JPEG with no extension, and a path
// that does not exist. Each must return -1 and report exactly one error ending with that path.
TEST_F(Archive, InvalidPicturesAreRefusedWithThePath)
{
    const QString text = pictures.filePath(QStringLiteral("dopis.jpg"));
    Pictures::writeText(text, "Toto není obrázek, jen text.");
    const QString jpegAsPng = pictures.filePath(QStringLiteral("jpeg.png"));
    QFile::copy(picture(QStringLiteral("jpeg.jpg")), jpegAsPng);
    const QString noExt = pictures.filePath(QStringLiteral("bezpripony"));
    QFile::copy(picture(QStringLiteral("x.jpg")), noExt);

    for (const QString &path : {text, jpegAsPng, noExt, pictures.filePath(QStringLiteral("chybi.jpg"))}) {
        // Cleared on each round so the comparison sees only the message for the current path.
        ui.clear();
        EXPECT_EQ(archiv.ImportPicture(path), -1) << path.toStdString();
        EXPECT_EQ(ui.texts(QStringLiteral("error")),
                  QStringList{QStringLiteral("Soubor nemá platný grafický formát, nebo je poškozen ! ") + path});
    }
    EXPECT_EQ(archiveRows(), 0);
}

// An empty path together with an existing ArchivID imports a copy of that archive picture. It gets
// the next id and the original name, its description is reset to the name rather than copying the
// one set on the source, and the file 2.JPG holds the same bytes.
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
        // Each round imports a fresh picture, so ids and file names do not collide between cases.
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
    // Quotes, an apostrophe and Czech letters are stored exactly as given; an empty QString then
    // stores NULL rather than an empty text.
    archiv.SetDescription(id, QStringLiteral("Babička's \"zahrada\""));
    EXPECT_EQ(column(id, "Popis").toString(), QStringLiteral("Babička's \"zahrada\""));
    archiv.SetDescription(id, QString());
    EXPECT_TRUE(column(id, "Popis").isNull());

    // The editor saved a bigger picture over the archive file.
    Pictures::write(archiv.GetArchiveFile(id), 400, 300);
    // UpdatePictureInfo rereads the dimensions and the byte size from the archive file, so after
    // the overwrite the row shows a width of 400 and the new size.
    archiv.UpdatePictureInfo(id);
    EXPECT_EQ(column(id, "Sirka").toInt(), 400);
    EXPECT_EQ(column(id, "Velikost").toLongLong(), QFileInfo(archiv.GetArchiveFile(id)).size());

    // A file that went missing: reported, row unchanged, and the path is empty.
    QFile::remove(archiv.GetArchiveFile(id));
    EXPECT_EQ(archiv.GetArchiveFile(id), QString());
    ui.clear();
    archiv.UpdatePictureInfo(id);
    // Exactly one error is reported, and Sirka keeps the 400 it had before.
    EXPECT_EQ(ui.texts(QStringLiteral("error")).size(), 1);
    EXPECT_EQ(column(id, "Sirka").toInt(), 400);
}

TEST_F(Archive, FilesUnderTheNextNumbersThatNoRowOwnsAreKeptAndSkipped)
{
    // The archive folder is a setting and may hold the user's own pictures: a file
    // under the next number is neither replaced nor asked about; the number is skipped.
    const QString source = picture(QStringLiteral("b.jpg"));
    // 1.jpg is a plain user file and 2.jpg is a symbolic link into the pictures folder. No row
    // owns either of them, so the import takes number 3 while the table holds a single row.
    Pictures::writeText(dm->ArchivePath + QStringLiteral("1.jpg"), "users own");
    ASSERT_TRUE(QFile::link(pictures.filePath(QStringLiteral("b.jpg")), dm->ArchivePath + QStringLiteral("2.jpg")));
    // If a replace question were asked, the scripted answer would refuse it; the test still
    // expects that no question is asked at all.
    ui.defaultReplace = false;
    EXPECT_EQ(archiv.ImportPicture(source), 3);
    EXPECT_TRUE(ui.texts(QStringLiteral("replace")).isEmpty());
    EXPECT_EQ(archiveRows(), 1);
    EXPECT_EQ(Pictures::read(dm->ArchivePath + QStringLiteral("1.jpg")), QByteArray("users own"));
    EXPECT_TRUE(QFileInfo(dm->ArchivePath + QStringLiteral("2.jpg")).isSymLink());
    EXPECT_EQ(Pictures::read(archiv.GetArchiveFile(3)), Pictures::read(source));
    // A file under another extension is no collision.
    EXPECT_EQ(archiv.ImportPicture(picture(QStringLiteral("c.png"))), 4);
}

TEST_F(Archive, FolderIsReadOnceAtStart)
{
    // The setting changes after start without CheckPaths being called; the import must still land
    // under the data module's ArchivePath.
    dm->SetConfig(QStringLiteral("ARCHIVPATH"), home.file(QStringLiteral("jinde/")));
    const int id = archiv.ImportPicture(picture(QStringLiteral("c.jpg")));
    EXPECT_TRUE(archiv.GetArchiveFile(id).startsWith(dm->ArchivePath));
}

// Non-regular sources named .jpg: a FIFO (a plain open for reading would wait for a writer), a
// directory, a link to /dev/zero (endless data), and a dangling link. Each must fail within 2
// seconds with the standard invalid-picture message and leave neither a row nor a file.
TEST_F(Archive, OnlyRegularFilesAreImportedAndNothingBlocks)
{
    const QString fifo = pictures.filePath(QStringLiteral("roura.jpg"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    FifoGuard guard(QFile::encodeName(fifo));
    const QString folder = pictures.filePath(QStringLiteral("slozka.jpg"));
    QDir().mkpath(folder);
    const QString device = pictures.filePath(QStringLiteral("zarizeni.jpg"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), device));
    const QString dangling = pictures.filePath(QStringLiteral("nikam.jpg"));
    ASSERT_TRUE(QFile::link(pictures.filePath(QStringLiteral("chybi.jpg")), dangling));

    for (const QString &path : {fifo, folder, device, dangling}) {
        ui.clear();
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(archiv.ImportPicture(path), -1) << path.toStdString();
        EXPECT_LT(clock.elapsed(), 2000) << path.toStdString();
        EXPECT_EQ(ui.texts(QStringLiteral("error")), QStringList{TArchiv::invalidPictureMessage(path)});
    }
    EXPECT_EQ(archiveRows(), 0);
    // The folder listing includes hidden names, so a temporary copy left behind by a refused
    // import would show up here.
    EXPECT_TRUE(archiveFolder().isEmpty()) << archiveFolder().join(' ').toStdString();

    // A link to a picture is read through: the picture is imported, not the link.
    const QString link = pictures.filePath(QStringLiteral("odkaz.jpg"));
    ASSERT_TRUE(QFile::link(picture(QStringLiteral("skutecny.jpg")), link));
    // The link is followed: the stored archive file is a regular file, yet Nazev records the
    // link's own name rather than its target's name.
    const int id = archiv.ImportPicture(link);
    ASSERT_EQ(id, 1);
    EXPECT_FALSE(QFileInfo(archiv.GetArchiveFile(id)).isSymLink());
    EXPECT_EQ(column(id, "Nazev").toString(), QStringLiteral("odkaz.jpg"));
}

TEST(FileNames, BytesSurviveTheRoundTrip)
{
    struct Case {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"ascii", "dovolena.jpg"},
        {"czechUtf8", "dovolen\xc3\xa1 \xc5\x99\xc3\xad\xc4\x8d" "any.jpg"},
        {"fourByteUtf8", "\xf0\x9f\x93\xb7.png"},
        {"latin2Bytes", "dovolen\xe1.jpg"},
        {"lone", "\xff\xfe.jpg"},
        {"overlongSlash", "a\xc0\xaf.jpg"},
        {"encodedSurrogate", "\xed\xa0\x80.jpg"},
        {"cutSequence", "abc\xe2\x82"},
    };
    for (const Case &c : cases) {
        const QString name = fileNameFromBytes(c.bytes);
        EXPECT_EQ(fileNameToBytes(name), c.bytes) << c.name;
        // Where Qt's decoding is exact, ours is the same text.
        if (QFile::encodeName(QFile::decodeName(c.bytes)) == c.bytes) {
            EXPECT_EQ(name, QFile::decodeName(c.bytes)) << c.name;
        } else {
            EXPECT_TRUE(displayFileName(name).contains(QChar::ReplacementCharacter)) << c.name;
        }
    }
}

TEST_F(Archive, PictureWhoseNameIsNotUtf8IsImported)
{
    const QString made = picture(QStringLiteral("zdroj.jpg"));
    const QByteArray path = QFile::encodeName(pictures.path()) + "/\xff\xfe.jpg";
    // rename(2) takes the raw bytes directly, with no QString conversion in between.
    ASSERT_EQ(::rename(QFile::encodeName(made).constData(), path.constData()), 0);
    const int id = archiv.ImportPicture(fileNameFromBytes(path));
    ASSERT_EQ(id, 1) << ui.texts(QStringLiteral("error")).join(' ').toStdString();
    EXPECT_EQ(column(id, "Nazev").toString(), QStringLiteral("\uFFFD\uFFFD.jpg"));
    EXPECT_EQ(column(id, "Pripona").toString(), QStringLiteral(".jpg"));
    EXPECT_EQ(Pictures::read(archiv.GetArchiveFile(id)).size(), QFileInfo(dm->ArchivePath + "1.jpg").size());
    struct stat st {};
    // stat on the raw bytes confirms that the source still exists and supplies its size for
    // comparison with the copy.
    ASSERT_EQ(::stat(path.constData(), &st), 0); // the user's file stays
    EXPECT_EQ(QFileInfo(archiv.GetArchiveFile(id)).size(), st.st_size);
    ::unlink(path.constData()); // Qt could not remove it with the folder
}

TEST_F(Archive, StartFinishesOrRemovesWhatKilledImportsLeftAndNothingElse)
{
    const QString folder = dm->ArchivePath;
    // Killed after the commit: the row stands, its copy waits under the hidden name.
    const int committed = archiv.ImportPicture(picture(QStringLiteral("hotovo.jpg")));
    const QByteArray bytes = Pictures::read(archiv.GetArchiveFile(committed));
    // Renaming the finished copy back to its hidden name reproduces a kill between the commit and
    // the final rename; row 1 still stands.
    ASSERT_TRUE(QFile::rename(folder + QStringLiteral("%1.jpg").arg(committed),
                              folder + QStringLiteral(".%1.jpg.pixlane-import").arg(committed)));
    // Killed before the commit, before the number, during an old-style copy.
    Pictures::writeText(folder + QStringLiteral(".7.jpg.pixlane-import"), "uncommitted");
    // This has the committed row's number but another extension, so it does not match that row's
    // Pripona and is expected to be removed.
    Pictures::writeText(folder + QStringLiteral(".%1.png.pixlane-import").arg(committed), "other extension");
    Pictures::writeText(folder + QStringLiteral(".pixlane-import-1f2e3d"), "unnumbered");
    Pictures::writeText(folder + QStringLiteral("5.jpg.pixlane-part"), "half");
    // Not the client's: the user's files and links under look-alike names.
    const QString outside = pictures.filePath(QStringLiteral("cizi.jpg"));
    Pictures::writeText(outside, "outside");
    Pictures::writeText(folder + QStringLiteral("9.jpg"), "users 9");
    Pictures::writeText(folder + QStringLiteral(".foto.jpg"), "users hidden");
    Pictures::writeText(folder + QStringLiteral("moje.pixlane-part"), "users part");
    // Links under leftover-style names are kept, and their target is left untouched, as the
    // expected list and the outside check show.
    ASSERT_TRUE(QFile::link(outside, folder + QStringLiteral(".8.jpg.pixlane-import")));
    ASSERT_TRUE(QFile::link(outside, folder + QStringLiteral(".pixlane-import-odkaz")));
    // A running import in another process holds its copy locked.
    Pictures::writeText(folder + QStringLiteral(".pixlane-import-bezi"), "running");
    QFile running(folder + QStringLiteral(".pixlane-import-bezi"));
    ASSERT_TRUE(running.open(QIODevice::ReadOnly));
    // An exclusive flock stands for another process's running import, so the next start must leave
    // this file in place.
    ASSERT_EQ(::flock(running.handle(), LOCK_EX), 0);

    // Constructing the TArchiv runs the start-up clean-up that is checked below.
    TArchiv next(*dm); // the next start
    EXPECT_EQ(Pictures::read(next.GetArchiveFile(committed)), bytes);
    // The expected list is in sorted order: names starting with '.' come before digits and
    // letters.
    EXPECT_EQ(archiveFolder(),
              (QStringList{QStringLiteral(".8.jpg.pixlane-import"), QStringLiteral(".foto.jpg"),
                           QStringLiteral(".pixlane-import-bezi"), QStringLiteral(".pixlane-import-odkaz"),
                           QStringLiteral("1.jpg"), QStringLiteral("9.jpg"), QStringLiteral("moje.pixlane-part")}));
    EXPECT_EQ(Pictures::read(outside), QByteArray("outside"));

    // Before an import too, once the other process is gone.
    running.close();
    // With the lock released, the next import clears leftovers first: both the formerly locked
    // file and this new uncommitted .2 copy must vanish, and the import still gets committed + 1.
    Pictures::writeText(folder + QStringLiteral(".2.jpg.pixlane-import"), "uncommitted");
    EXPECT_EQ(next.ImportPicture(picture(QStringLiteral("dalsi.jpg"))), committed + 1);
    EXPECT_FALSE(archiveFolder().contains(QStringLiteral(".pixlane-import-bezi")));
    EXPECT_FALSE(archiveFolder().contains(QStringLiteral(".2.jpg.pixlane-import")));
    EXPECT_EQ(Pictures::read(next.GetArchiveFile(committed + 1)), Pictures::read(picture(QStringLiteral("dalsi.jpg"))));
}

TEST_F(Archive, FailedCommitLeavesNoFileAndTheNextImportAsksNothing)
{
    // A commit that fails (as on a full disk): a deferred constraint that the import's row breaks.
    QSqlDatabase db = dm->userDb();
    Sql::run(db, QStringLiteral("PRAGMA foreign_keys = ON"));
    Sql::run(db, QStringLiteral("create table rodic (id integer primary key)"));
    Sql::run(db, QStringLiteral("create table dite (ref integer references rodic(id) deferrable initially deferred)"));
    Sql::run(db, QStringLiteral("create trigger selze after insert on archiv begin insert into dite values (-1); end"));
    const QString source = picture(QStringLiteral("a.jpg"));
    EXPECT_THROW(archiv.ImportPicture(source), PixlaneError);
    EXPECT_EQ(archiveRows(), 0);
    EXPECT_TRUE(archiveFolder().isEmpty()) << archiveFolder().join(' ').toStdString();

    Sql::run(db, QStringLiteral("drop trigger selze"));
    // The next import must get a positive id without a replace question, which shows that no stray
    // file was left under its number.
    ui.defaultReplace = false;
    const int id = archiv.ImportPicture(source);
    ASSERT_GT(id, 0);
    EXPECT_TRUE(ui.texts(QStringLiteral("replace")).isEmpty());
    EXPECT_EQ(Pictures::read(archiv.GetArchiveFile(id)), Pictures::read(source));
}

TEST_F(Archive, ItemThatCannotBeStoredTakesItsPictureAlong)
{
    Orders orders(*dm, archiv);
    const int order = insertRow(dm->userDb(), QStringLiteral("zakazka"), {{QStringLiteral("Kooperant"), QStringLiteral("LUM-101")}});
    Sql::run(dm->userDb(), QStringLiteral("create trigger plno before insert on soubor "
                                          "begin select raise(abort, 'database or disk is full'); end"));
    EXPECT_THROW(orders.AddPicture(order, picture(QStringLiteral("a.jpg")), 0, 102, 1, 0), PixlaneError);
    EXPECT_EQ(archiveRows(), 0);
    EXPECT_TRUE(archiveFolder().isEmpty()) << archiveFolder().join(' ').toStdString();

    // The same for a copy of an archive picture.
    Sql::run(dm->userDb(), QStringLiteral("drop trigger plno"));
    const int item = orders.AddPicture(order, picture(QStringLiteral("b.jpg")), 0, 102, 1, 0);
    ASSERT_GT(item, 0);
    const int first = Sql::scalar(dm->userDb(), QStringLiteral("select ArchivID from soubor where SouborID=:s"),
                                  {{"s", item}}).toInt();
    Sql::run(dm->userDb(), QStringLiteral("create trigger plno before insert on soubor "
                                          "begin select raise(abort, 'database or disk is full'); end"));
    // Copy case: an empty path with the existing ArchivID as the source. Only the first picture's
    // row and file may remain afterwards.
    EXPECT_THROW(orders.AddPicture(order, QString(), first, 102, 1, 0), PixlaneError);
    EXPECT_EQ(archiveRows(), 1);
    EXPECT_EQ(archiveFolder(), QStringList{QFileInfo(archiv.GetArchiveFile(first)).fileName()});
}

// A read-only or full archive folder, made with a small tmpfs (needs root).
TEST_F(Archive, ArchiveFolderThatRefusesNamesItselfAndTheReason)
{
    // Two tmpfs mounts: one read-only, and one of 16k that cannot hold the picture of more than 64
    // KiB. The single error must name the archive folder with the mount point and give the Czech
    // reason, and nothing may remain on the mount.
    struct Case {
        const char *name;
        unsigned long flags;
        const char *options;
        QString reason;
    } cases[] = {
        {"readOnly", MS_RDONLY, "size=64k", QStringLiteral("je jen pro čtení")},
        {"full", 0, "size=16k", QStringLiteral("není dost místa")},
    };
    // The pixel pattern has no simple repeats, so PNG compression cannot bring the file under 64
    // KiB, as the assertion below requires.
    QImage noise(300, 300, QImage::Format_RGB32);
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, qRgb((x * 7919 + y * 104729) % 256, (x * y * 31) % 256, (x + y * 13) % 256));
    const QString source = pictures.filePath(QStringLiteral("sum.png"));
    ASSERT_TRUE(noise.save(source));
    ASSERT_GT(QFileInfo(source).size(), 64 * 1024);

    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString mountPoint = home.file(QStringLiteral("maly-%1/").arg(QLatin1String(c.name)));
        QDir().mkpath(mountPoint);
        // Mounting needs privileges; without them the test is skipped rather than failed.
        if (::mount("tmpfs", QFile::encodeName(mountPoint).constData(), "tmpfs", c.flags, c.options) != 0)
            GTEST_SKIP() << "a tmpfs cannot be mounted here (not root?)";
        // Unmounts when the loop body is left, including after a failed ASSERT, so the next case
        // starts with a new mount.
        struct Unmount {
            QByteArray path;
            ~Unmount() { ::umount(path.constData()); }
        } unmount{QFile::encodeName(mountPoint)};
        dm->SetConfig(QStringLiteral("ARCHIVPATH"), mountPoint);
        {
            // A new TArchiv is built after the setting changes, so this one works on the mount
            // point.
            TArchiv small(*dm);
            ui.clear();
            EXPECT_EQ(small.ImportPicture(source), -1);
            const QStringList errors = ui.texts(QStringLiteral("error"));
            ASSERT_EQ(errors.size(), 1);
            // Either of two forms of the folder phrase, directly followed by the mount point, is
            // accepted.
            EXPECT_TRUE(errors.first().contains(QStringLiteral("složka archivu") + QLatin1Char(' ') + mountPoint)
                        || errors.first().contains(QStringLiteral("složkou archivu ") + mountPoint))
                << errors.first().toStdString();
            EXPECT_TRUE(errors.first().contains(c.reason)) << errors.first().toStdString();
            EXPECT_EQ(archiveRows(), 0);
            // The mount is listed with hidden entries so that no temporary copy can escape the
            // check.
            EXPECT_TRUE(QDir(mountPoint).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
        }
    }
}

TEST_F(Archive, PicturesBeyond65535PixelsAreImportedAndOnlyTheirDecodingIsRefused)
{
    // Wide but small: decoded like any other.
    QImage strip(70000, 2, QImage::Format_RGB32);
    strip.fill(Qt::darkGreen);
    const QString wide = pictures.filePath(QStringLiteral("panorama.png"));
    ASSERT_TRUE(strip.save(wide));
    const int id = archiv.ImportPicture(wide);
    ASSERT_GT(id, 0) << ui.texts(QStringLiteral("error")).join(' ').toStdString();
    EXPECT_EQ(column(id, "Sirka").toInt(), 70000);
    EXPECT_EQ(column(id, "Vyska").toInt(), 2);
    EXPECT_EQ(readPicture(archiv.GetArchiveFile(id)).size(), QSize(70000, 2));

    // A header claiming 100000 x 100000: the archive takes it, decoding it would need 40 GB.
    QByteArray png("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    png += QByteArray(8, '\0');
    // Width and height are written big-endian at offsets 16 and 20, into the 8 zero bytes appended
    // after the first 16 bytes.
    qToBigEndian<quint32>(100000, png.data() + 16);
    qToBigEndian<quint32>(100000, png.data() + 20);
    png += QByteArray("\x08\x02\0\0\0", 5) + QByteArray(4, '\0') + QByteArray(64, '\0');
    const QString huge = pictures.filePath(QStringLiteral("obr.png"));
    Pictures::writeText(huge, png);
    const int big = archiv.ImportPicture(huge);
    ASSERT_GT(big, 0) << ui.texts(QStringLiteral("error")).join(' ').toStdString();
    EXPECT_EQ(column(big, "Sirka").toLongLong(), 100000);
    // An empty QSize asks for a full-size read and 200 x 200 asks for a scaled read; both must
    // fail the same way.
    for (const QSize scaled : {QSize(), QSize(200, 200)}) {
        QString error;
        EXPECT_TRUE(readPicture(archiv.GetArchiveFile(big), scaled, &error).isNull());
        EXPECT_TRUE(error.contains(QStringLiteral("100000 × 100000 bodů")) && error.contains(QStringLiteral("příliš velký")))
            << error.toStdString();
    }
}

} // namespace
