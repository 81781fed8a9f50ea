/*
 * Tests the master catalogue update from start to end. The fixture's connection test finds a newer
 * server stamp and asks a question. On yes, it downloads `master.zip` over FTP, checks the
 * contained `Master.mdb`, and swaps it in. The good path checks that only the matching entry is
 * taken and the old file is kept as `Master.mdb.bak`. It also checks that `User.mdb` and unrelated
 * files stay untouched and that stale hidden work files are removed without following links. The
 * parameterised cases feed broken packages and expect the old catalogue to stay open, no backup,
 * no leftovers, and the question asked again. A last test installs a package directly and checks
 * that mask flags are recomputed from the masks folder.
 */
#include "DriverCheck.h"
#include "UpdateSupport.h"

#include <QCryptographicHash>

namespace {

using MasterUpdate = UpdateFixture;

// SHA-256 of the file's bytes. `readAll` gives an empty array for an unreadable file, so a missing
// file hashes like an empty one.
QByteArray hashOf(const QString &file)
{
    return QCryptographicHash::hash(readAll(file), QCryptographicHash::Sha256);
}

// What a download leaves in the home folder besides the client's own files.
QStringList leftovers(const QString &home)
{
    // The patterns start with a dot, so `QDir::Hidden` is needed or these names would never be
    // listed.
    return QDir(home).entryList({QStringLiteral(".master.zip-*"), QStringLiteral(".Master.mdb.new-*")},
                                QDir::Files | QDir::Hidden);
}

TEST_F(MasterUpdate, TheNewCatalogueIsInUseAtOnce)
{
    // Any letter case of the entry; other entries are not taken, User.mdb least of all.
    QTemporaryDir dir;
    const QString zip = dir.filePath(QStringLiteral("master.zip"));
    writeZip(zip, {{QStringLiteral("readme.txt"), "nic"},
                   {QStringLiteral("MASTER.MDB"), masterDatabase(home.file(QStringLiteral("Master.mdb")), QStringLiteral("2030-01-01"))},
                   {QStringLiteral("User.mdb"), "cizí data"}});
    publishMaster(readAll(zip));
    // A master.zip left in the home folder blocks nothing and is not touched.
    writeAll(home.file(QStringLiteral("master.zip")), "zbytek");
    // Work files a crash left behind go; a link under such a name is not followed or removed.
    writeAll(home.file(QStringLiteral(".master.zip-Ab12Cd")), "přerušené stahování");
    // Both names match `leftovers`, and the test expects them gone afterwards, leaving only the
    // link made below.
    writeAll(home.file(QStringLiteral(".Master.mdb.new-Xy34Zw")), "přerušená kontrola");
    QTemporaryDir elsewhere;
    writeAll(elsewhere.filePath(QStringLiteral("cizi.zip")), "cizí");
    QFile::link(elsewhere.filePath(QStringLiteral("cizi.zip")), home.file(QStringLiteral(".master.zip-odkaz")));
    const QByteArray userBefore = hashOf(home.file(QStringLiteral("User.mdb")));
    const QByteArray masterBefore = readAll(home.file(QStringLiteral("Master.mdb")));

    testConnectionBody = "v=2.0.2.13;d=2030-01-01";
    ui.queue(Interaction::Answer::Yes);
    int progressWhileOpen = 0;
    // Runs on each file progress report during the download. It counts the reports seen while the
    // installed catalogue still answers with the old stamp 2025-06-02.
    observer.onFileProgress = [&](qint64) {
        // The old catalogue stays open and usable while the download runs.
        if (dm->GetMasterConfig(QStringLiteral("DATUMDB")) == QLatin1String("2025-06-02"))
            ++progressWhileOpen;
    };
    auto e = updatingEngine();
    EXPECT_TRUE(e->testConnection());
    EXPECT_TRUE(ui.texts(QStringLiteral("error")).isEmpty()) << ui.texts(QStringLiteral("error")).join(QLatin1Char('\n')).toStdString();

    EXPECT_EQ(dm->GetMasterConfig(QStringLiteral("DATUMDB")), QStringLiteral("2030-01-01"));
    EXPECT_GT(Sql::scalar(dm->masterDb(), QStringLiteral("select count(*) from prace")).toInt(), 0);
    // The backup holds the exact bytes the catalogue had before the update.
    EXPECT_EQ(readAll(home.file(QStringLiteral("Master.mdb.bak"))), masterBefore);
    EXPECT_EQ(hashOf(home.file(QStringLiteral("User.mdb"))), userBefore);
    EXPECT_FALSE(QFileInfo::exists(home.file(QStringLiteral("readme.txt"))));
    EXPECT_EQ(readAll(home.file(QStringLiteral("master.zip"))), QByteArray("zbytek"));
    EXPECT_EQ(leftovers(home.path()), QStringList{QStringLiteral(".master.zip-odkaz")});
    EXPECT_EQ(readAll(elsewhere.filePath(QStringLiteral("cizi.zip"))), QByteArray("cizí"));
    EXPECT_GT(progressWhileOpen, 0);
    EXPECT_TRUE(observer.objects.contains(QStringLiteral("master.mdb")));
    EXPECT_TRUE(observer.operations.contains(QStringLiteral("Přijímám soubor")));
    const QStringList log = ftp.log();
    EXPECT_TRUE(log.contains(QStringLiteral("USER Anonymous")));
    EXPECT_TRUE(log.contains(QStringLiteral("PASS ") + Updates::anonymousPassword()));
    // Either a relative or an absolute `RETR` path is accepted for the package.
    EXPECT_TRUE(log.contains(QStringLiteral("RETR master.zip")) || log.contains(QStringLiteral("RETR /Download/LUMORA/master.zip")))
        << log.join(QLatin1Char('\n')).toStdString();

    // The next test finds the stamps equal and asks nothing.
    ui.clear();
    // Second connection test on the same engine. The installed stamp now equals the server's, so
    // no yes/no question appears.
    EXPECT_TRUE(e->testConnection());
    EXPECT_TRUE(ui.texts(QStringLiteral("yesno")).isEmpty());
    DriverCheck check(home.path());
    EXPECT_TRUE(check.allGood());
}

// One broken-package case. `label` names it in gtest output through `PrintTo`, and `zip` builds
// the package bytes from the current catalogue file.
struct BadMaster {
    const char *label;
    std::function<QByteArray(const QString &masterFile)> zip;
};
void PrintTo(const BadMaster &c, std::ostream *os) { *os << c.label; }

// Writes the entries to a temporary ZIP and returns its bytes. The folder is deleted when the
// function returns, after the read.
QByteArray zipOf(const QList<ZipEntry> &entries)
{
    QTemporaryDir dir;
    writeZip(dir.filePath(QStringLiteral("z.zip")), entries);
    return readAll(dir.filePath(QStringLiteral("z.zip")));
}

// Fixture for the broken-package cases; each case supplies its package builder through
// `GetParam()`.
class BadMasterPackage : public UpdateFixture, public ::testing::WithParamInterface<BadMaster> {};

// Every broken package must end the same way: one error that says the old database stays, the old
// stamp and bytes, no `.bak`, no work files, and the question asked again next time.
TEST_P(BadMasterPackage, LeavesTheOldCatalogueInPlaceAndOpen)
{
    publishMaster(GetParam().zip(home.file(QStringLiteral("Master.mdb"))));
    const QByteArray masterBefore = readAll(home.file(QStringLiteral("Master.mdb")));
    testConnectionBody = "v=2.0.2.13;d=2030-01-01";
    ui.queue(Interaction::Answer::Yes);
    auto e = updatingEngine();
    // The check never fails the test; the failure is shown.
    EXPECT_TRUE(e->testConnection());
    ASSERT_EQ(ui.texts(QStringLiteral("error")).size(), 1);
    EXPECT_TRUE(ui.texts(QStringLiteral("error")).first().contains(QStringLiteral("dosavadní databáze zůstává")))
        << ui.texts(QStringLiteral("error")).first().toStdString();
    EXPECT_EQ(dm->GetMasterConfig(QStringLiteral("DATUMDB")), QStringLiteral("2025-06-02"));
    EXPECT_EQ(readAll(home.file(QStringLiteral("Master.mdb"))), masterBefore);
    // A failed update leaves no backup file at all.
    EXPECT_FALSE(QFileInfo::exists(home.file(QStringLiteral("Master.mdb.bak"))));
    EXPECT_TRUE(leftovers(home.path()).isEmpty());
    DriverCheck check(home.path());
    EXPECT_TRUE(check.allGood());
    // Asked again at the next test.
    ui.clear();
    e->testConnection();
    // The stamp was not advanced, so the next connection test offers the same master update again.
    EXPECT_EQ(ui.texts(QStringLiteral("yesno")), QStringList{Updates::masterQuestion(QStringLiteral("2030-01-01"))});
}

// Each case is named by its index, since labels contain blanks.
INSTANTIATE_TEST_SUITE_P(
    Updates, BadMasterPackage,
    ::testing::Values(
        BadMaster{"truncated download",
                  [](const QString &masterFile) {
                      // Incompressible content, so that the cut falls inside the entry's data.
                      const QByteArray db = masterDatabase(masterFile, QStringLiteral("2030-01-01"),
                                                           [](QSqlDatabase &db) {
                                                               Sql::run(db, QStringLiteral("create table vypln (x blob)"));
                                                               // 400,000 random bytes barely compress, so the
                                                               // database dominates the ZIP. This lets a cut land
                                                               // in the entry's data rather than in the headers.
                                                               Sql::run(db, QStringLiteral("insert into vypln values (randomblob(400000))"));
                                                           });
                      const QByteArray zip = zipOf({{QStringLiteral("Master.mdb"), db}});
                      // Keeps the first 60% of the archive; for example, a 420,000-byte ZIP is cut
                      // to 252,000 bytes, so the central directory is lost too.
                      return zip.left(zip.size() * 6 / 10);
                  }},
        BadMaster{"Master.mdb is not a database",
                  [](const QString &) { return zipOf({{QStringLiteral("Master.mdb"), QByteArray(5000, 'x')}}); }},
        BadMaster{"no DATUMDB",
                  [](const QString &masterFile) {
                      return zipOf({{QStringLiteral("Master.mdb"),
                                     masterDatabase(masterFile, QStringLiteral("2030-01-01"),
                                                    [](QSqlDatabase &db) {
                                                        // The stamp row is removed, so the package has no
                                                        // `DATUMDB` to read.
                                                        Sql::run(db, QStringLiteral("delete from konfigurace where KOD='DATUMDB'"));
                                                    })}});
                  }},
        BadMaster{"a table of the client missing",
                  [](const QString &masterFile) {
                      return zipOf({{QStringLiteral("Master.mdb"),
                                     masterDatabase(masterFile, QStringLiteral("2030-01-01"),
                                                    [](QSqlDatabase &db) {
                                                        // Foreign key checks are switched off so they cannot
                                                        // block dropping `cenik`.
                                                        Sql::run(db, QStringLiteral("PRAGMA foreign_keys = OFF"));
                                                        Sql::run(db, QStringLiteral("drop table cenik"));
                                                    })}});
                  }},
        BadMaster{"no Master.mdb in the package",
                  [](const QString &) { return zipOf({{QStringLiteral("Master.mdb.txt"), "x"}}); }},
        BadMaster{"not a ZIP at all", [](const QString &) { return QByteArray(3000, 'z'); }}),
    [](const auto &info) { return std::to_string(info.index); });

// No `publishMaster` call, so the server has no `master.zip`. Accepting must report one error and
// change nothing.
TEST_F(MasterUpdate, AMissingPackageOnTheServerIsReportedAndChangesNothing)
{
    testConnectionBody = "v=2.0.2.13;d=2030-01-01";
    ui.queue(Interaction::Answer::Yes);
    auto e = updatingEngine();
    EXPECT_TRUE(e->testConnection());
    EXPECT_EQ(ui.texts(QStringLiteral("error")).size(), 1);
    EXPECT_EQ(dm->GetMasterConfig(QStringLiteral("DATUMDB")), QStringLiteral("2025-06-02"));
    EXPECT_TRUE(leftovers(home.path()).isEmpty());
}

} // namespace

namespace {

// A new catalogue's installed flags are the service's; the client's masks folder decides.
TEST_F(MasterUpdate, TheInstalledMasksOfTheNewCatalogueFollowTheMasksFolder)
{
    // Sets the installed flag on masks 1 and 5 and clears it on mask 3 in the packaged catalogue.
    // The expected result at the end reverses this, because the masks folder decides.
    QTemporaryDir dir;
    const QString zip = dir.filePath(QStringLiteral("master.zip"));
    writeZip(zip, {{QStringLiteral("Master.mdb"),
                    masterDatabase(home.file(QStringLiteral("Master.mdb")), QStringLiteral("2030-01-01"),
                                   [](QSqlDatabase &db) {
                                       Sql::run(db, QStringLiteral("update maska set INSTALOVANO=1 where ID in (1, 5)"));
                                       Sql::run(db, QStringLiteral("update maska set INSTALOVANO=0 where ID=3"));
                                   })}});
    // Installs straight from a local ZIP, with no download and no question.
    InstallMasterPackage(*dm, zip);
    QMap<int, int> flags;
    QSqlQuery q = Sql::run(dm->masterDb(), QStringLiteral("select ID, INSTALOVANO from maska"));
    while (q.next())
        flags[q.value(0).toInt()] = q.value(1).toInt();
    // No backgrounds downloaded: only the mask without one is installed.
    EXPECT_EQ(flags, (QMap<int, int>{{1, 0}, {2, 0}, {3, 1}, {4, 0}, {5, 0}}));
    // A direct install shows nothing in the scripted UI.
    EXPECT_TRUE(ui.shown.isEmpty()) << ui.texts().join(QLatin1Char('|')).toStdString();
}

} // namespace
