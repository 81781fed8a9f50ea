/*
 * Tests SetupSettings, which loads the settings window's folder, proxy and FTP/SOCKS values from
 * the user konfigurace table and saves them back. Each test writes or reads konfigurace rows
 * directly, then compares the loaded fields or the rows after save. They expect save to write all
 * keys in keys() order inside one transaction. Stored passwords that load cannot show must be kept
 * until edited, and new ones scrambled so LoadConnectionSettings reads them. The transfer folder
 * may not move while confirmed orders still have packages in it.
 */
#include "SetupSettings.h"
#include "ConnectionSettings.h"
#include "Crypt32.h"
#include "DM.h"
#include "PixlaneError.h"
#include "ScriptedInteraction.h"
#include "Sql.h"
#include "TestHome.h"
#include "Utils.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QSqlQuery>

#include <gtest/gtest.h>

namespace
{

// Converts to std::string so gtest can print both sides of a failing comparison as text.
std::string u8(const QString &s)
{
    return s.toStdString();
}

class SetupSettingsTest : public ::testing::Test
{
protected:
    TestHome home;
    ScriptedInteraction ui;
    std::unique_ptr<TDM> dm = home.startDm(ui);

    // Snapshots every KOD/HODNOTA pair, so a test can check that a save changed nothing at all.
    QMap<QString, QString> allRows()
    {
        QMap<QString, QString> rows;
        QSqlQuery q = Sql::run(dm->userDb(), QStringLiteral("select KOD, HODNOTA from konfigurace"));
        while (q.next())
            rows.insert(q.value(0).toString(), q.value(1).toString());
        return rows;
    }
    // The form a password is expected to take in the table, scrambled with the same keys the code
    // under test uses.
    QString scrambled(const QString &password) { return ScramblePassword(password, dm->scramblerKeys()); }
    // The stored form of bytes as they come out of Decrypt.
    QString storedBytes(const QByteArray &plain)
    {
        const ScramblerKeys &k = dm->scramblerKeys();
        return StrToByteList(Encrypt(plain, k.startKey, k.multiplier, k.addend));
    }
    // Creates an order with Status 1 and Typ 0 and a folder named by its id under the transfer
    // path; the last test treats it as a confirmed order whose package waits there.
    int confirmedOrderWithPackage()
    {
        const int id = insertRow(dm->userDb(), QStringLiteral("zakazka"),
                                 {{QStringLiteral("Status"), 1}, {QStringLiteral("Typ"), 0}});
        EXPECT_TRUE(QDir().mkpath(dm->TransferPath + QString::number(id)));
        return id;
    }
};

// Load must decode both scrambled passwords, keep an unvalidated port and an empty port as text,
// and read QUALITYWARNING NE as false. Saving the loaded values unchanged must leave every row
// equal.
TEST_F(SetupSettingsTest, LoadShowsTheStoredValuesAndSavingThemUnchangedChangesNothing)
{
    const QString socksStored = storedBytes("socks-heslo");
    const std::pair<const char *, QString> stored[] = {
        {"MOPPATH", QStringLiteral("/media/usb/")},
        {"HTTPUSEPROXY", QStringLiteral("True")},
        {"HTTPPROXYSERVER", QStringLiteral("proxy.example.cz")},
        {"HTTPPROXYPORT", QStringLiteral("31x28")}, // not validated: kept as typed
        {"HTTPPROXYUSER", QStringLiteral("jana")},
        {"HTTPPROXYPASSWORD", scrambled(QStringLiteral("Žluťoučký kůň; 0"))},
        {"FTPCONNECTION", QStringLiteral("3")},
        {"FTPSOCKSSERVER", QStringLiteral("socks.example.cz")},
        {"FTPSOCKSPORT", QString()},
        {"FTPSOCKSUSER", QStringLiteral("petr")},
        // Written by hand with blanks: still the stored form, and kept byte for byte.
        {"FTPSOCKSPASSWORD",
         QStringLiteral(" ") +
             QString(socksStored).replace(QLatin1Char(';'), QStringLiteral(" ; ")).trimmed()},
    };
    for (const auto &[key, value] : stored)
        dm->SetConfig(QLatin1String(key), value);
    dm->SetConfig(QStringLiteral("QUALITYWARNING"), QStringLiteral("NE"));
    // Run before load so the archive and transfer paths have values; load is then expected to give
    // the test home's ARCHIVE/ and TRANSFER/ folders.
    dm->CheckPaths();

    SetupSettings s = SetupSettings::load(*dm);
    EXPECT_EQ(u8(s.archivePath), u8(home.file(QStringLiteral("ARCHIVE/"))));
    EXPECT_EQ(u8(s.transferPath), u8(home.file(QStringLiteral("TRANSFER/"))));
    EXPECT_EQ(u8(s.mediaPath), "/media/usb/");
    EXPECT_FALSE(s.qualityWarning);
    EXPECT_TRUE(s.httpUseProxy);
    EXPECT_EQ(u8(s.httpProxyServer), "proxy.example.cz");
    EXPECT_EQ(u8(s.httpProxyPort), "31x28");
    EXPECT_EQ(u8(s.httpProxyUser), "jana");
    EXPECT_EQ(u8(s.httpProxyPassword.text), u8(QStringLiteral("Žluťoučký kůň; 0")));
    EXPECT_EQ(s.ftpConnection, 3);
    EXPECT_EQ(u8(s.ftpSocksServer), "socks.example.cz");
    EXPECT_EQ(u8(s.ftpSocksPort), "");
    EXPECT_EQ(u8(s.ftpSocksUser), "petr");
    EXPECT_EQ(u8(s.ftpSocksPassword.text), "socks-heslo");

    const QMap<QString, QString> before = allRows();
    SetupSettings::save(*dm, s);
    EXPECT_EQ(allRows(), before);
}

TEST_F(SetupSettingsTest, EveryKeyIsWrittenInItsOrderInOneTransaction)
{
    // Temporary triggers log every insert and update on konfigurace into a temp table, so the
    // order of the writes can be read back by rowid.
    Sql::run(dm->userDb(), QStringLiteral("create temp table written (KOD text)"));
    for (const char *event : {"insert", "update"})
        Sql::run(dm->userDb(), QStringLiteral("create temp trigger log_%1 after %1 on main.konfigurace "
                                              "begin insert into written values (new.KOD); end")
                                   .arg(QLatin1String(event)));
    // A key missing from the table is created in its place in the order.
    Sql::run(dm->userDb(), QStringLiteral("delete from konfigurace where KOD='HTTPPROXYUSER'"));

    SetupSettings s = SetupSettings::load(*dm);
    SetupSettings::save(*dm, s);
    QStringList written;
    QSqlQuery q = Sql::run(dm->userDb(), QStringLiteral("select KOD from written order by rowid"));
    while (q.next())
        written << q.value(0).toString();
    // Each key is written once in keys() order, including HTTPPROXYUSER, which save had to create
    // again.
    EXPECT_EQ(written, SetupSettings::keys());
    EXPECT_EQ(SetupSettings::keys().first(), QStringLiteral("ARCHIVPATH"));
    EXPECT_EQ(SetupSettings::keys().last(), QStringLiteral("FTPSOCKSPASSWORD"));
    EXPECT_EQ(SetupSettings::keys().size(), 14);

    // A failure at the tenth key leaves the nine before it unwritten as well.
    Sql::run(dm->userDb(),
             QStringLiteral("create temp trigger refuse before update on main.konfigurace "
                            "when new.KOD='FTPCONNECTION' begin select raise(abort, 'odmítnuto'); end"));
    const QMap<QString, QString> before = allRows();
    s.mediaPath = home.file(QStringLiteral("medium"));
    s.httpProxyServer = QStringLiteral("jiny.example.cz");
    s.httpProxyPassword.edit(QStringLiteral("nové"));
    // The edited values would change rows, so an equal snapshot afterwards shows that the abort
    // kept none of the writes.
    EXPECT_THROW(SetupSettings::save(*dm, s), PixlaneError);
    EXPECT_EQ(allRows(), before);
    // Nothing is left open: the next write goes through.
    dm->SetConfig(QStringLiteral("KOOPERANT"), QStringLiteral("X"));
    EXPECT_EQ(dm->GetConfig(QStringLiteral("KOOPERANT")), QStringLiteral("X"));
}

// Save normalises the folders in the settings object as well as in the table. A missing separator
// is appended, and an empty transfer path is stored empty, which CheckPaths later fills with the
// default TRANSFER/ folder. The new archive folder exists afterwards.
TEST_F(SetupSettingsTest, FoldersGetTheirSeparatorAndAnEmptyOneItsDefault)
{
    SetupSettings s = SetupSettings::load(*dm);
    s.archivePath = home.file(QStringLiteral("Data"));
    s.transferPath = QString();
    s.mediaPath = home.file(QStringLiteral("medium"));
    SetupSettings::save(*dm, s);
    EXPECT_EQ(u8(s.archivePath), u8(home.file(QStringLiteral("Data/"))));
    EXPECT_EQ(u8(dm->GetConfig(QStringLiteral("ARCHIVPATH"))), u8(home.file(QStringLiteral("Data/"))));
    EXPECT_EQ(u8(dm->GetConfig(QStringLiteral("OUTPATH"))), "");
    EXPECT_EQ(u8(dm->GetConfig(QStringLiteral("MOPPATH"))), u8(home.file(QStringLiteral("medium/"))));
    dm->CheckPaths();
    EXPECT_EQ(u8(dm->GetConfig(QStringLiteral("OUTPATH"))), u8(home.file(QStringLiteral("TRANSFER/"))));
    EXPECT_TRUE(QDir(home.file(QStringLiteral("Data"))).exists());
}

// After save, LoadConnectionSettings must read back the plain server, numeric ports and decoded
// passwords, and connection type 2 must come out as SOCKS 4a.
TEST_F(SetupSettingsTest, PasswordsAreStoredScrambledAsTheTransferReadsThem)
{
    SetupSettings s = SetupSettings::load(*dm);
    s.httpUseProxy = true;
    s.httpProxyServer = QStringLiteral("127.0.0.1");
    s.httpProxyPort = QStringLiteral("3128");
    s.httpProxyUser = QStringLiteral("jana");
    s.httpProxyPassword.edit(QStringLiteral("Heslo; s 0 a ěščř"));
    s.ftpConnection = 2;
    s.ftpSocksServer = QStringLiteral("socks.example.cz");
    s.ftpSocksPort = QStringLiteral("1080");
    s.ftpSocksUser = QStringLiteral("petr");
    s.ftpSocksPassword.edit(QStringLiteral("tajné;heslo"));
    SetupSettings::save(*dm, s);

    const QString stored = dm->GetConfig(QStringLiteral("HTTPPROXYPASSWORD"));
    EXPECT_EQ(u8(stored), u8(scrambled(QStringLiteral("Heslo; s 0 a ěščř"))));
    EXPECT_FALSE(stored.contains(QStringLiteral("Heslo")));
    const ConnectionSettings c = LoadConnectionSettings(*dm);
    EXPECT_EQ(u8(c.httpProxyServer), "127.0.0.1");
    EXPECT_EQ(c.httpProxyPort, 3128);
    EXPECT_EQ(u8(c.httpProxyPassword), u8(QStringLiteral("Heslo; s 0 a ěščř")));
    EXPECT_EQ(c.socksVersion, SocksVersion::Socks4a);
    EXPECT_EQ(c.socksPort, 1080);
    EXPECT_EQ(u8(c.socksPassword), u8(QStringLiteral("tajné;heslo")));

    // Cleared passwords are stored empty.
    s.httpProxyPassword.edit(QString());
    s.ftpSocksPassword.edit(QString());
    SetupSettings::save(*dm, s);
    EXPECT_EQ(u8(dm->GetConfig(QStringLiteral("HTTPPROXYPASSWORD"))), "");
    EXPECT_EQ(u8(dm->GetConfig(QStringLiteral("FTPSOCKSPASSWORD"))), "");
}

// A stored password the window cannot show: the field is empty, and the value
// stays as it was until the user types a new password.
struct PasswordCase {
    const char *name;
    const char *key;
    QString stored;
    const char *shown;
    bool kept; // written back unchanged at an OK without editing
};

TEST_F(SetupSettingsTest, PasswordsThatCannotBeShownAreKeptUntilEdited)
{
    // For the HTTP proxy, any value that is not a readable scrambled list shows empty and is
    // written back byte for byte. For SOCKS, only a well-formed list that decodes to unshowable
    // bytes is kept; other text is taken as the password itself and scrambled at save.
    const PasswordCase cases[] = {
        {"DamagedList", "HTTPPROXYPASSWORD", QStringLiteral("12;x;40;"), "", true},
        {"NotAListForTheProxy", "HTTPPROXYPASSWORD", QStringLiteral("heslo"), "", true},
        {"ControlCharacters", "HTTPPROXYPASSWORD", storedBytes(QByteArray("\x01\x02\x1b", 3)), "", true},
        {"UndefinedInCodePage", "HTTPPROXYPASSWORD", storedBytes("ab\x81"), "", true},
        {"SocksControlCharacters", "FTPSOCKSPASSWORD", storedBytes("\x05x"), "", true},
        // Not the stored form: for SOCKS that is the password itself, scrambled at the next OK.
        {"SocksPlainText", "FTPSOCKSPASSWORD", QStringLiteral("heslo"), "heslo", false},
        {"SocksNotQuiteAList", "FTPSOCKSPASSWORD", QStringLiteral("65;66;abc;"), "65;66;abc;", false},
        {"Readable", "HTTPPROXYPASSWORD", scrambled(QStringLiteral("čte se")), "čte se", true},
    };
    for (const PasswordCase &c : cases) {
        SCOPED_TRACE(c.name);
        const QString key = QLatin1String(c.key);
        dm->SetConfig(key, c.stored);
        SetupSettings s = SetupSettings::load(*dm);
        // Picks the field that the case's key maps to, so the edit below lands on the right
        // password.
        SetupPassword &p =
            key == QLatin1String("HTTPPROXYPASSWORD") ? s.httpProxyPassword : s.ftpSocksPassword;
        EXPECT_EQ(u8(p.text), c.shown);

        SetupSettings::save(*dm, s);
        const QString after = dm->GetConfig(key);
        if (c.kept)
            EXPECT_EQ(u8(after), u8(c.stored));
        else
            EXPECT_EQ(u8(after), u8(scrambled(QLatin1String(c.shown))));

        // Editing replaces even a kept value: the next save stores the new password scrambled.
        p.edit(QStringLiteral("nové"));
        SetupSettings::save(*dm, s);
        EXPECT_EQ(u8(dm->GetConfig(key)), u8(scrambled(QStringLiteral("nové"))));
    }
}

// Values 0 to 3 load as they are, a leading blank ignored. Anything else, including 4, negatives,
// text and empty, loads as 0 and is written back as 0, with SOCKS then off.
TEST_F(SetupSettingsTest, ConnectionTypeOutsideTheListCountsAsDirect)
{
    const std::pair<const char *, int> cases[] = {{"0", 0}, {"1", 1},  {"2", 2}, {" 3", 3},
                                                  {"4", 0}, {"-1", 0}, {"x", 0}, {"", 0}};
    for (const auto &[stored, shown] : cases) {
        SCOPED_TRACE(stored);
        dm->SetConfig(QStringLiteral("FTPCONNECTION"), QString::fromUtf8(stored));
        SetupSettings s = SetupSettings::load(*dm);
        EXPECT_EQ(s.ftpConnection, shown);
        SetupSettings::save(*dm, s);
        EXPECT_EQ(u8(dm->GetConfig(QStringLiteral("FTPCONNECTION"))), u8(QString::number(shown)));
        if (shown == 0) {
            EXPECT_FALSE(LoadConnectionSettings(*dm).socksOn());
        }
    }
}

// Save must throw PixlaneError naming the waiting order and the current transfer folder. No row
// may change, and the package folder must stay where it is.
TEST_F(SetupSettingsTest, TransferFolderStaysWhileConfirmedPackagesWaitInIt)
{
    const int waiting = confirmedOrderWithPackage();
    // An order in progress has no package to lose.
    const int inProgress =
        insertRow(dm->userDb(), QStringLiteral("zakazka"), {{QStringLiteral("Status"), 0}});
    ASSERT_TRUE(QDir().mkpath(dm->TransferPath + QString::number(inProgress)));

    const QMap<QString, QString> before = allRows();
    SetupSettings s = SetupSettings::load(*dm);
    s.archivePath = home.file(QStringLiteral("JinyArchiv"));
    s.transferPath = home.file(QStringLiteral("JinyPrenos"));
    try {
        SetupSettings::save(*dm, s);
        ADD_FAILURE() << "changed";
    } catch (const PixlaneError &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Složku pro přenos nelze změnit")))
            << u8(e.message());
        EXPECT_TRUE(e.message().contains(QStringLiteral("(%1)").arg(waiting))) << u8(e.message());
        EXPECT_TRUE(e.message().contains(QDir::toNativeSeparators(dm->TransferPath))) << u8(e.message());
    }
    EXPECT_EQ(allRows(), before);
    EXPECT_TRUE(QDir(dm->TransferPath + QString::number(waiting)).exists());

    // The same folder written another way is no change.
    for (const QString &same :
         {home.file(QStringLiteral("TRANSFER")), home.file(QStringLiteral("./TRANSFER/"))}) {
        s.transferPath = same;
        EXPECT_NO_THROW(SetupSettings::save(*dm, s)) << u8(same);
    }
    ASSERT_TRUE(QFile::link(home.file(QStringLiteral("TRANSFER")), home.file(QStringLiteral("odkaz"))));
    s.transferPath = home.file(QStringLiteral("odkaz"));
    EXPECT_NO_THROW(SetupSettings::save(*dm, s));
    // Empty means the default folder, which is where the packages are.
    s.transferPath = QString();
    EXPECT_NO_THROW(SetupSettings::save(*dm, s));

    // Once the user has moved the package himself, the folder may follow it.
    ASSERT_TRUE(QDir().mkpath(home.file(QStringLiteral("JinyPrenos"))));
    // Once the package folder has moved into the new folder, nothing waits in the old one, so the
    // save succeeds and OUTPATH gets its separator.
    ASSERT_TRUE(QDir().rename(dm->TransferPath + QString::number(waiting),
                              home.file(QStringLiteral("JinyPrenos/%1").arg(waiting))));
    s.transferPath = home.file(QStringLiteral("JinyPrenos"));
    SetupSettings::save(*dm, s);
    EXPECT_EQ(u8(dm->GetConfig(QStringLiteral("OUTPATH"))), u8(home.file(QStringLiteral("JinyPrenos/"))));
}

} // namespace
