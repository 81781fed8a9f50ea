#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class TDM;

// A password of the settings window: the text its field shows, and the stored
// value that goes back unchanged while the user does not type a new password.
struct SetupPassword {
    QString text;
    // A stored value that cannot be shown (a damaged byte list, or one scrambled
    // with other constants) is kept here and the field stays empty: confirming
    // the window must not replace a working password by an empty one.
    std::optional<QString> keptStored;

    // The user typed into the field: from now on the text is what is stored.
    void edit(const QString &newText)
    {
        text = newText;
        keptStored.reset();
    }
};

// Everything the connection settings window shows and stores, in the user's
// settings table. Loading and storing live here so that they work (and are
// tested) without the window.
struct SetupSettings {
    QString archivePath;  // ARCHIVPATH
    QString transferPath; // OUTPATH
    QString mediaPath;    // MOPPATH
    bool qualityWarning = true;

    bool httpUseProxy = false;
    QString httpProxyServer;
    QString httpProxyPort; // as typed: not validated here
    QString httpProxyUser;
    SetupPassword httpProxyPassword;

    int ftpConnection = 0; // position in connectionTypes()
    QString ftpSocksServer;
    QString ftpSocksPort;
    QString ftpSocksUser;
    SetupPassword ftpSocksPassword;

    // The values as the window opens with them. A connection type that is not a
    // number or not one of the four counts as a direct connection.
    static SetupSettings load(const TDM &dm);

    // Appends the separator to the folders (in values, so the window shows what
    // was stored) and writes every key in keys() order in one transaction:
    // either all of them are written or, on an error, none. Passwords are
    // scrambled. Refuses (PixlaneError, nothing written) to point the transfer
    // folder elsewhere while confirmed orders have their packages in it.
    // CheckPaths is the caller's next step.
    static void save(TDM &dm, SetupSettings &values);

    // The keys in the order in which they are written.
    static const QStringList &keys();
    // "Přímé spojení", "Socks 4", "Socks 4a", "Socks 5".
    static const QStringList &connectionTypes();
    // A folder as it is stored: with a trailing separator unless empty.
    static QString folderText(const QString &folder);
    // Confirmed orders whose package folder is in the current transfer folder.
    static QList<int> packagesInTransferFolder(const TDM &dm);
};
