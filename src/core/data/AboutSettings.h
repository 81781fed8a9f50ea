#pragma once

#include <QString>

class TDM;

// What the about box shows of the service's settings (Master.mdb): the maker's name
// with the address of the maker's web page, and the service's own web address.
struct AboutSettings {
    QString makerName;  // MAKERNAME
    QString makerUrl;   // MAKERURL
    QString webAddress; // WEBURL

    static AboutSettings read(const TDM &dm);
    // From the file itself, read-only, for the splash shown before the databases are
    // opened: nothing is written or created, and a file that cannot be read gives
    // empty values (the start-up check reports it moments later).
    static AboutSettings readFile(const QString &masterFile);
};
