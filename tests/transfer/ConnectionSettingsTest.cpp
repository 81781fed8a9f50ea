/*
 * Checks how LoadConnectionSettings builds a ConnectionSettings from a fresh test home. It covers
 * the demo master values, the FTP directory's trailing slash, integer parsing of ports, the exact
 * switch that enables the HTTP proxy, the SOCKS connection types, and password handling. The
 * fixture writes master values straight into the konfigurace table and other values through
 * SetConfig. scrambled() turns a plain password into its stored form with the DM's scrambler keys,
 * so tests can check that loading gives the plain text back.
 */
#include "ConnectionSettings.h"
#include "Crypt32.h"
#include "DM.h"
#include "PixlaneError.h"
#include "ScriptedInteraction.h"
#include "Sql.h"
#include "TestHome.h"

#include <gtest/gtest.h>

namespace {

class ConnectionSettingsTest : public ::testing::Test
{
protected:
    TestHome home;
    ScriptedInteraction ui;
    // Members are initialised in declaration order, so home and ui already exist when startDm uses
    // them.
    std::unique_ptr<TDM> dm = home.startDm(ui);

    void master(const QString &key, const QString &value)
    {
        // The old row is deleted before the insert, so each key holds one row and the newest value
        // is the one read.
        Sql::run(dm->masterDb(), QStringLiteral("delete from konfigurace where KOD=:k"), {{"k", key}});
        Sql::run(dm->masterDb(), QStringLiteral("insert into konfigurace (KOD, HODNOTA) values (:k, :v)"),
                 {{"k", key}, {"v", value}});
    }
    QString scrambled(const QString &password) { return ScramblePassword(password, dm->scramblerKeys()); }
};

TEST_F(ConnectionSettingsTest, DemoMasterGivesTheLaboratoryLogin)
{
    const ConnectionSettings s = LoadConnectionSettings(*dm);
    EXPECT_EQ(s.url, QStringLiteral("http://127.0.0.1:18080/lab/"));
    EXPECT_EQ(s.ftpHost, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(s.ftpPort, 2121);
    EXPECT_EQ(s.ftpUser, QStringLiteral("pixlane"));
    EXPECT_EQ(s.ftpPassword, QStringLiteral("ftp-demo-heslo"));
    EXPECT_EQ(s.ftpDir, QStringLiteral("/upload/"));
    EXPECT_EQ(s.httpUser, QStringLiteral("pixlane"));
    EXPECT_EQ(s.httpPassword, QStringLiteral("http-demo-heslo"));
    EXPECT_FALSE(s.httpProxyOn());
    EXPECT_FALSE(s.socksOn());
}

TEST_F(ConnectionSettingsTest, OrderDirectoryAlwaysEndsWithASlash)
{
    // An empty value becomes "/". A value that already ends in a slash is kept. A relative path
    // gets a slash but is not made absolute.
    const std::pair<const char *, const char *> cases[] = {
        {"", "/"}, {"/", "/"}, {"/upload", "/upload/"}, {"/a/b/", "/a/b/"}, {"relative", "relative/"}};
    for (const auto &[stored, expected] : cases) {
        master(QStringLiteral("FTPDBDIR"), QString::fromUtf8(stored));
        EXPECT_EQ(LoadConnectionSettings(*dm).ftpDir, QString::fromUtf8(expected)) << stored;
    }
}

TEST_F(ConnectionSettingsTest, PortsThatAreNotNumbers)
{
    // A port with trailing letters is rejected as a whole with a PixlaneError that quotes the
    // value. The valid "21" is written back afterwards so the loads below get past the FTP port.
    master(QStringLiteral("FTPPORT"), QStringLiteral("21x"));
    try {
        LoadConnectionSettings(*dm);
        FAIL() << "no error";
    } catch (const PixlaneError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("'21x' není platná celočíselná hodnota"));
    }
    master(QStringLiteral("FTPPORT"), QStringLiteral("21"));

    // The proxy port only counts while the proxy is on.
    dm->SetConfig(QStringLiteral("HTTPPROXYPORT"), QStringLiteral("proxy"));
    EXPECT_NO_THROW(LoadConnectionSettings(*dm));
    dm->SetConfig(QStringLiteral("HTTPUSEPROXY"), QStringLiteral("True"));
    try {
        LoadConnectionSettings(*dm);
        FAIL() << "no error";
    } catch (const PixlaneError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("'proxy' není platná celočíselná hodnota"));
    }
}

TEST_F(ConnectionSettingsTest, ProxyOnlyWhenSwitchedOnExactly)
{
    dm->SetConfig(QStringLiteral("HTTPPROXYSERVER"), QStringLiteral("proxy.example"));
    dm->SetConfig(QStringLiteral("HTTPPROXYPORT"), QStringLiteral("3128"));
    dm->SetConfig(QStringLiteral("HTTPPROXYUSER"), QStringLiteral("pepa"));
    dm->SetConfig(QStringLiteral("HTTPPROXYPASSWORD"), scrambled(QStringLiteral("tajné heslo")));
    // Only the exact text "True" counts. Other casing, a leading blank, "False" and an empty value
    // all leave the proxy off. In each of these cases server, user and password come back empty
    // and the port is 0, even though all four are stored.
    for (const char *flag : {"False", "true", "TRUE", " True", ""}) {
        dm->SetConfig(QStringLiteral("HTTPUSEPROXY"), QString::fromUtf8(flag));
        const ConnectionSettings s = LoadConnectionSettings(*dm);
        EXPECT_FALSE(s.httpProxyOn()) << flag;
        EXPECT_TRUE(s.httpProxyServer.isEmpty() && s.httpProxyUser.isEmpty() && s.httpProxyPassword.isEmpty()) << flag;
        EXPECT_EQ(s.httpProxyPort, 0) << flag;
    }
    dm->SetConfig(QStringLiteral("HTTPUSEPROXY"), QStringLiteral("True"));
    const ConnectionSettings s = LoadConnectionSettings(*dm);
    EXPECT_EQ(s.httpProxyServer, QStringLiteral("proxy.example"));
    EXPECT_EQ(s.httpProxyPort, 3128);
    EXPECT_EQ(s.httpProxyUser, QStringLiteral("pepa"));
    // The proxy password loads in its plain form, not in the scrambled form that was stored.
    EXPECT_EQ(s.httpProxyPassword, QStringLiteral("tajné heslo"));
}

TEST_F(ConnectionSettingsTest, SocksTypesAndPort)
{
    dm->SetConfig(QStringLiteral("FTPSOCKSSERVER"), QStringLiteral("socks.example"));
    dm->SetConfig(QStringLiteral("FTPSOCKSUSER"), QStringLiteral("eva"));
    dm->SetConfig(QStringLiteral("FTPSOCKSPASSWORD"), scrambled(QStringLiteral("s0cks")));
    dm->SetConfig(QStringLiteral("FTPSOCKSPORT"), QStringLiteral("1080"));
    struct Case {
        const char *type;
        SocksVersion version;
        bool on;
    } cases[] = {
        {"0", SocksVersion::None, false},   {"1", SocksVersion::Socks4, true}, {"2", SocksVersion::Socks4a, true},
        {"3", SocksVersion::Socks5, true},  {"x", SocksVersion::None, false},  {"", SocksVersion::None, false},
    };
    for (const Case &c : cases) {
        dm->SetConfig(QStringLiteral("FTPCONNECTION"), QString::fromUtf8(c.type));
        const ConnectionSettings s = LoadConnectionSettings(*dm);
        EXPECT_EQ(s.socksVersion, c.version) << c.type;
        EXPECT_EQ(s.socksOn(), c.on) << c.type;
        if (c.on) {
            EXPECT_EQ(s.socksServer, QStringLiteral("socks.example"));
            EXPECT_EQ(s.socksPort, 1080);
            EXPECT_EQ(s.socksUser, QStringLiteral("eva"));
            EXPECT_EQ(s.socksPassword, QStringLiteral("s0cks"));
        } else {
            EXPECT_TRUE(s.socksServer.isEmpty() && s.socksUser.isEmpty() && s.socksPassword.isEmpty());
            EXPECT_EQ(s.socksPort, 0);
        }
    }

    // An unknown type keeps the version loaded before.
    dm->SetConfig(QStringLiteral("FTPCONNECTION"), QStringLiteral("3"));
    const ConnectionSettings five = LoadConnectionSettings(*dm);
    dm->SetConfig(QStringLiteral("FTPCONNECTION"), QStringLiteral("7"));
    // The second argument supplies earlier settings. With "7", which is no known type, the Socks5
    // loaded before survives. Without earlier settings the same value gives None.
    EXPECT_EQ(LoadConnectionSettings(*dm, five).socksVersion, SocksVersion::Socks5);
    EXPECT_EQ(LoadConnectionSettings(*dm).socksVersion, SocksVersion::None);

    // A password stored plain is taken as it is.
    dm->SetConfig(QStringLiteral("FTPCONNECTION"), QStringLiteral("3"));
    // A value that is not in scrambled form, even one containing a semicolon, is used as the
    // password unchanged.
    dm->SetConfig(QStringLiteral("FTPSOCKSPASSWORD"), QStringLiteral("plain;text"));
    EXPECT_EQ(LoadConnectionSettings(*dm).socksPassword, QStringLiteral("plain;text"));

    // A port that is not a number is 0, and "0" is stored.
    dm->SetConfig(QStringLiteral("FTPSOCKSPORT"), QStringLiteral("socks"));
    // A non-numeric SOCKS port does not throw, unlike the FTP and proxy ports. It becomes 0, and
    // loading writes "0" back into the configuration.
    EXPECT_EQ(LoadConnectionSettings(*dm).socksPort, 0);
    EXPECT_EQ(dm->GetConfig(QStringLiteral("FTPSOCKSPORT")), QStringLiteral("0"));
}

TEST_F(ConnectionSettingsTest, DamagedPasswordIsNotShown)
{
    // A malformed stored password must raise an error that names the key FTPPASSWORD but does not
    // repeat any of the stored text.
    master(QStringLiteral("FTPPASSWORD"), QStringLiteral("12;tajne;"));
    try {
        LoadConnectionSettings(*dm);
        FAIL() << "no error";
    } catch (const PixlaneError &e) {
        EXPECT_FALSE(e.message().contains(QStringLiteral("tajne"))) << e.what();
        EXPECT_TRUE(e.message().contains(QStringLiteral("FTPPASSWORD"))) << e.what();
    }
}

} // namespace
