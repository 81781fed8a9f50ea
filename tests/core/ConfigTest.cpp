/*
 * Checks the konfigurace table in the user database and the start-up work around it. This covers
 * seeding the default keys, case-insensitive keys, the rules on whether a write creates or
 * updates, and how CheckPaths derives the folders and QualityWarning. The Config fixture starts a
 * data module on a fresh test home. ConfigStart builds each home itself, so it can begin from
 * missing or damaged database files. It expects Start to throw without writing anything.
 */
#include "DM.h"
#include "PixlaneError.h"
#include "ScriptedInteraction.h"
#include "Sql.h"
#include "TestHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

class Config : public ::testing::Test
{
protected:
    TestHome home;
    ScriptedInteraction ui;
    std::unique_ptr<TDM> dm = home.startDm(ui);

    // Counts konfigurace rows matching a raw SQL condition pasted after where; the default 1=1
    // counts every row.
    int rows(const QString &where = QStringLiteral("1=1"))
    {
        return Sql::scalar(dm->userDb(), QStringLiteral("select count(*) from konfigurace where ") + where).toInt();
    }
};

TEST_F(Config, FirstStartSeedsTheKeysAndFillsTheFolders)
{
    // The delivered file holds ZAKAZNIK, EMAIL and SMS; start-up adds the 21 seeded keys.
    EXPECT_EQ(rows(), 21 + 3);
    // Each seeded key must appear exactly once; the folder settings default to folders under the
    // home, and both folders are created.
    for (const QString &key : TDM::seededKeys())
        EXPECT_EQ(rows(QStringLiteral("KOD='%1'").arg(key)), 1) << key.toStdString();
    EXPECT_EQ(dm->GetConfig(QStringLiteral("LESK")), QStringLiteral("True"));
    EXPECT_EQ(dm->GetConfig(QStringLiteral("FTPTIMEOUT")), QStringLiteral("15"));
    EXPECT_EQ(dm->GetConfig(QStringLiteral("QUALITYWARNING")), QStringLiteral("ANO"));
    EXPECT_EQ(dm->GetConfig(QStringLiteral("ARCHIVPATH")), home.file(QStringLiteral("ARCHIVE/")));
    EXPECT_EQ(dm->GetConfig(QStringLiteral("OUTPATH")), home.file(QStringLiteral("TRANSFER/")));
    EXPECT_EQ(dm->GetConfig(QStringLiteral("MOPPATH")), QString());
    EXPECT_TRUE(QFileInfo(home.file(QStringLiteral("ARCHIVE"))).isDir());
    EXPECT_TRUE(QFileInfo(home.file(QStringLiteral("TRANSFER"))).isDir());
    EXPECT_EQ(dm->ArchivePath, home.file(QStringLiteral("ARCHIVE/")));
    EXPECT_TRUE(dm->QualityWarning);
}

TEST_F(Config, KeysAreCaseInsensitiveAndValuesKeptVerbatim)
{
    EXPECT_EQ(dm->GetConfig(QStringLiteral("archivpath")), dm->GetConfig(QStringLiteral("ARCHIVPATH")));
    // The value is full of quotes and SQL punctuation; it must come back unchanged, and the
    // lower-case key must land on the single ZAKAZNIK row.
    const QString tricky = QStringLiteral("O'Brien \"&\" ; -- ' or 1=1");
    dm->SetConfig(QStringLiteral("zakaznik"), tricky);
    EXPECT_EQ(dm->GetConfig(QStringLiteral("ZAKAZNIK")), tricky);
    EXPECT_EQ(rows(QStringLiteral("KOD='ZAKAZNIK'")), 1);
}

TEST_F(Config, InitNeverOverwritesAndSetCreates)
{
    dm->SetConfig(QStringLiteral("KOOPERANT"), QString());
    // InitConfig writes only when the key is absent; an existing empty value counts as present, so
    // KOOPERANT stays empty.
    dm->InitConfig(QStringLiteral("kooperant"), QStringLiteral("LUM001"));
    EXPECT_EQ(dm->GetConfig(QStringLiteral("KOOPERANT")), QString());

    dm->SetConfig(QStringLiteral("novy_klic"), QStringLiteral("x"));
    EXPECT_EQ(rows(QStringLiteral("KOD='NOVY_KLIC'")), 1);
    EXPECT_EQ(dm->GetConfig(QStringLiteral("NOVY_KLIC")), QStringLiteral("x"));

    // A second start keeps what is there.
    dm->SetConfig(QStringLiteral("FTPTIMEOUT"), QStringLiteral("99"));
    // Seeding again over an existing table must keep the changed FTPTIMEOUT of 99.
    dm->SeedConfig();
    EXPECT_EQ(dm->GetConfig(QStringLiteral("FTPTIMEOUT")), QStringLiteral("99"));
}

TEST_F(Config, UpdateRowNeverCreates)
{
    // UpdateConfigRow changes only existing rows: an unknown key adds nothing. A null QVariant
    // stores SQL NULL, which GetConfig reads back as an empty string.
    dm->UpdateConfigRow(QStringLiteral("NEEXISTUJE"), QStringLiteral("x"));
    EXPECT_EQ(rows(QStringLiteral("KOD='NEEXISTUJE'")), 0);
    dm->UpdateConfigRow(QStringLiteral("EMAIL"), QStringLiteral("jana@example.cz"));
    EXPECT_EQ(dm->GetConfig(QStringLiteral("EMAIL")), QStringLiteral("jana@example.cz"));
    dm->UpdateConfigRow(QStringLiteral("EMAIL"), QVariant());
    EXPECT_EQ(rows(QStringLiteral("KOD='EMAIL' and HODNOTA is null")), 1);
    EXPECT_EQ(dm->GetConfig(QStringLiteral("EMAIL")), QString());
}

TEST_F(Config, MasterReadsAnyCaseAndMissingIsEmpty)
{
    EXPECT_FALSE(dm->GetMasterConfig(QStringLiteral("IDWEBU")).isEmpty());
    EXPECT_EQ(dm->GetMasterConfig(QStringLiteral("idwebu")), dm->GetMasterConfig(QStringLiteral("IDWEBU")));
    EXPECT_EQ(dm->GetMasterConfig(QStringLiteral("NIC_TAKOVEHO")), QString());
}

TEST_F(Config, QualityWarningAndFoldersFromSettings)
{
    struct Case {
        const char *value;
        bool warn;
    } cases[] = {{"ANO", true}, {"", true}, {"NE", false}, {"ano", false}};
    for (const Case &c : cases) {
        dm->SetConfig(QStringLiteral("QUALITYWARNING"), QString::fromLatin1(c.value));
        dm->CheckPaths();
        EXPECT_EQ(dm->QualityWarning, c.warn) << c.value;
    }
    const QString custom = home.file(QStringLiteral("jinde/archiv"));
    dm->SetConfig(QStringLiteral("ARCHIVPATH"), custom);
    dm->SetConfig(QStringLiteral("MOPPATH"), home.file(QStringLiteral("usb")));
    dm->CheckPaths();
    // CheckPaths appends a slash to ARCHIVPATH, writes that back into the setting, and creates the
    // folder.
    EXPECT_EQ(dm->ArchivePath, custom + QLatin1Char('/'));
    EXPECT_EQ(dm->GetConfig(QStringLiteral("ARCHIVPATH")), custom + QLatin1Char('/'));
    EXPECT_TRUE(QFileInfo(custom).isDir());
    // The medium is taken as it is: no separator added, no folder made.
    EXPECT_EQ(dm->MediaPath, home.file(QStringLiteral("usb")));
    EXPECT_FALSE(QFileInfo::exists(home.file(QStringLiteral("usb"))));
}

TEST_F(Config, FolderThatCannotBeMadeStopsTheCheck)
{
    // A regular file sits where the archive folder's parent should be, so creating the folder
    // fails.
    QFile blocker(home.file(QStringLiteral("soubor")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    dm->SetConfig(QStringLiteral("ARCHIVPATH"), home.file(QStringLiteral("soubor/archiv/")));
    dm->SetConfig(QStringLiteral("OUTPATH"), home.file(QStringLiteral("jiny-prenos/")));
    // CheckPaths throws at the archive folder, and the later OUTPATH folder is never made, which
    // shows that the steps run in order and stop at the first failure.
    EXPECT_THROW(dm->CheckPaths(), PixlaneError);
    // The remaining steps are not done.
    EXPECT_FALSE(QFileInfo::exists(home.file(QStringLiteral("jiny-prenos"))));
}

TEST(ConfigStart, MissingOrDamagedDatabasesAreRefusedWithoutWriting)
{
    struct Case {
        const char *name;
        bool user;
        bool master;
        bool damageUser;
        const char *message; // empty: the driver's own text
    } cases[] = {
        {"user missing", false, true, false, "Chybí uživatelská databáze USER.MDB"},
        {"master missing", true, false, false, "Chybí master databáze MASTER.MDB"},
        {"both missing", false, false, false, "Chybí uživatelská databáze USER.MDB"},
        {"user damaged", true, true, true, ""},
    };
    for (const Case &c : cases) {
        TestHome home;
        if (!c.user)
            QFile::remove(home.file(QStringLiteral("User.mdb")));
        if (!c.master)
            QFile::remove(home.file(QStringLiteral("Master.mdb")));
        const QByteArray garbage(8192, '\x5a');
        if (c.damageUser) {
            QFile f(home.file(QStringLiteral("User.mdb")));
            f.open(QIODevice::WriteOnly | QIODevice::Truncate);
            f.write(garbage);
        }
        ScriptedInteraction ui;
        TDM dm(home.path(), ui);
        try {
            dm.Start();
            ADD_FAILURE() << c.name << ": started";
        } catch (const PixlaneError &e) {
            // An empty expected message means the text comes from the driver, so only its presence
            // is checked.
            if (*c.message)
                EXPECT_EQ(e.message(), QString::fromUtf8(c.message)) << c.name;
            else
                EXPECT_FALSE(e.message().isEmpty()) << c.name;
        }
        EXPECT_EQ(QFileInfo::exists(home.file(QStringLiteral("User.mdb"))), c.user) << c.name;
        EXPECT_EQ(QFileInfo::exists(home.file(QStringLiteral("Master.mdb"))), c.master) << c.name;
        EXPECT_FALSE(QFileInfo::exists(home.file(QStringLiteral("ARCHIVE")))) << c.name;
        if (c.damageUser) {
            QFile f(home.file(QStringLiteral("User.mdb")));
            f.open(QIODevice::ReadOnly);
            EXPECT_EQ(f.readAll(), garbage) << c.name;
        }
    }
}

} // namespace
