/*
 * Builds a ConnectionSettings from the two settings tables of TDM: the master table gives the
 * laboratory URL and the FTP and HTTP logins, and the user table gives the HTTP proxy and the
 * SOCKS choice for FTP. Stored passwords go through unscramble, and port texts go through
 * settingsNumber or a lenient toInt. The FTP connection type decides how far reading goes: type 0
 * returns early with no SOCKS fields read. Types 1 to 3 set the SOCKS version, and any other type
 * keeps the version passed in as previous.
 */
#include "ConnectionSettings.h"

#include "Crypt32.h"
#include "DM.h"
#include "PixlaneError.h"
#include "Text1250.h"
#include "Utils.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace {

// ByteListToStr names the damaged part in its message; a password must not be
// shown even scrambled, so the key is named instead.
QString unscramble(const TDM &dm, const QString &key, const QString &stored)
{
    // The same three scrambler keys from dm serve every stored password.
    const ScramblerKeys &k = dm.scramblerKeys();
    try {
        return Text1250::decode(Decrypt(ByteListToStr(stored), k.startKey, k.multiplier, k.addend));
    } catch (const PixlaneError &) {
        // The caught message is dropped and only the setting's key is named, so no part of the
        // stored text reaches the error.
        throw PixlaneError(
            QCoreApplication::translate("ConnectionSettings", "Heslo v nastavení %1 není platně uložené.")
                .arg(key));
    }
}

} // namespace

// Surrounding whitespace is trimmed first, so " 21 " gives 21; an empty text or "21a" throws,
// quoting the text as it was stored.
int settingsNumber(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok)
        throw PixlaneError(
            QCoreApplication::translate("ConnectionSettings", "'%1' není platná celočíselná hodnota")
                .arg(text));
    return value;
}

ConnectionSettings LoadConnectionSettings(TDM &dm, const ConnectionSettings &previous)
{
    ConnectionSettings s;
    auto master = [&](const char *key) { return dm.GetMasterConfig(QLatin1String(key)); };
    auto user = [&](const char *key) { return dm.GetConfig(QLatin1String(key)); };

    s.url = master("URL");
    s.ftpHost = master("FTPHOST");
    // An FTP port that does not parse throws, and nothing after it is read.
    s.ftpPort = settingsNumber(master("FTPPORT"));
    s.ftpUser = master("FTPUSER");
    s.ftpPassword = unscramble(dm, QStringLiteral("FTPPASSWORD"), master("FTPPASSWORD"));
    s.ftpDir = master("FTPDBDIR");
    // Request paths are appended to ftpDir, so "db" becomes "db/" and an empty value becomes "/".
    if (!s.ftpDir.endsWith(QLatin1Char('/')))
        s.ftpDir += QLatin1Char('/');
    s.httpUser = master("HTTPUSER");
    s.httpPassword = unscramble(dm, QStringLiteral("HTTPPASSWORD"), master("HTTPPASSWORD"));

    // The comparison is exact and case-sensitive; any other value leaves all four proxy fields at
    // their defaults, so httpProxyOn() is false.
    if (user("HTTPUSEPROXY") == QLatin1String("True")) {
        s.httpProxyServer = user("HTTPPROXYSERVER");
        s.httpProxyPort = settingsNumber(user("HTTPPROXYPORT"));
        s.httpProxyUser = user("HTTPPROXYUSER");
        s.httpProxyPassword =
            unscramble(dm, QStringLiteral("HTTPPROXYPASSWORD"), user("HTTPPROXYPASSWORD"));
    }

    bool ok = false;
    // A connection type that is not a number counts as a direct connection.
    s.ftpConnection = user("FTPCONNECTION").trimmed().toInt(&ok);
    if (!ok)
        s.ftpConnection = 0;
    // Copied before the type is looked at, so a type outside 0 to 3 keeps the caller's version.
    s.socksVersion = previous.socksVersion;
    if (s.ftpConnection == 0) {
        s.socksVersion = SocksVersion::None;
        return s;
    }
    // Set for every SOCKS type, so LabFtp always sends the SOCKS user and password, even when they
    // are empty.
    s.socksAuthentication = true;
    s.socksServer = user("FTPSOCKSSERVER");
    s.socksUser = user("FTPSOCKSUSER");
    const QString storedPassword = user("FTPSOCKSPASSWORD");
    // The settings window stores it scrambled; a value not in that form is the password itself.
    static const QRegularExpression byteList(QStringLiteral("^(\\s*\\d{1,3}\\s*;)+$"));
    // For example, "12; 34;" matches and is unscrambled, while a plain text such as "abc" is used
    // as it stands.
    s.socksPassword = byteList.match(storedPassword).hasMatch()
                          ? unscramble(dm, QStringLiteral("FTPSOCKSPASSWORD"), storedPassword)
                          : storedPassword;
    s.socksPort = user("FTPSOCKSPORT").trimmed().toInt(&ok);
    // ok is reused from the connection type above; it is rewritten here by this toInt.
    if (!ok) {
        s.socksPort = 0;
        // Writing "0" back means the next read finds a number in this setting.
        dm.SetConfig(QStringLiteral("FTPSOCKSPORT"), QStringLiteral("0"));
    }
    switch (s.ftpConnection) {
    case 1: s.socksVersion = SocksVersion::Socks4; break;
    case 2: s.socksVersion = SocksVersion::Socks4a; break;
    case 3: s.socksVersion = SocksVersion::Socks5; break;
    default: break; // the version stays as it was
    }
    return s;
}
