#pragma once

#include <QString>

class TDM;

// The SOCKS protocol in front of the FTP connection; None is a direct connection.
enum class SocksVersion { None, Socks4, Socks4a, Socks5 };

// Everything the client needs to reach the laboratory, read from both settings
// tables. The passwords are held in plain text in memory only: they never go
// into a log, the console or an error text.
struct ConnectionSettings {
    QString url; // base address; request paths are appended directly

    QString ftpHost;
    int ftpPort = 0;
    QString ftpUser;
    QString ftpPassword;
    QString ftpDir; // ends with "/"

    QString httpUser;
    QString httpPassword;

    // Cleared (port 0) unless HTTPUSEPROXY is exactly "True".
    QString httpProxyServer;
    int httpProxyPort = 0;
    QString httpProxyUser;
    QString httpProxyPassword;

    int ftpConnection = 0; // 0 direct, 1 SOCKS 4, 2 SOCKS 4a, 3 SOCKS 5
    bool socksAuthentication = false;
    QString socksServer;
    int socksPort = 0;
    QString socksUser;
    QString socksPassword;
    SocksVersion socksVersion = SocksVersion::None;

    bool httpProxyOn() const { return !httpProxyServer.isEmpty(); }
    bool socksOn() const { return ftpConnection != 0 && socksVersion != SocksVersion::None; }
};

// Reads the connection settings. An unknown connection type keeps the SOCKS
// version of previous. A SOCKS port that is not a number is stored back as "0".
// Throws PixlaneError with the conversion message when the FTP port, or the
// proxy port while the proxy is on, is not a whole number.
ConnectionSettings LoadConnectionSettings(TDM &dm, const ConnectionSettings &previous = {});

// "'x' není platná celočíselná hodnota" unless text is a whole number.
int settingsNumber(const QString &text);
