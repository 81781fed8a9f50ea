#pragma once

#include "Home.h"

#include <QString>

#include <atomic>
#include <memory>
#include <utility>

class TDM;
class LabFtp;
class TransferObserver;
struct ConnectionSettings;

// What "offline/test_connection" says is current. The body is "a=VERSION;b=STAMP":
// everything up to the first "=" goes, the version runs to the first ";" (empty
// without one), then everything up to the next "=" goes and the stamp is the rest,
// a trailing line break included.
struct ServerVersions {
    QString clientVersion;
    QString masterStamp;
};
ServerVersions ParseTestConnectionBody(const QString &body);

// The master update proper, given a downloaded master.zip: the swap is atomic.
// The ZIP must read to its end without error; only its entry "Master.mdb" (any
// letter case) is taken, into a staging file beside Master.mdb; it must open, pass
// SQLite's quick check, hold the client's master tables and a DATUMDB. Only then is
// the master connection closed, Master.mdb moved to Master.mdb.bak, the new file
// moved in and the connection opened again. Any failure leaves the old file open
// and in place and throws PixlaneError with the reason. User.mdb is never touched.
void InstallMasterPackage(TDM &dm, const QString &zipFile);

// The update check of the connection test and the two downloads it offers.
//
// Wiring (the transfer window, pixlane-cli): TransferEngine::enableUpdates()
// creates one for the engine and hands it the engine's settings and observer;
// the engine calls check() with the body of every successful test_connection.
// Questions and messages go through the data module's Interaction, from the
// thread that runs the engine.
//
// After a test, clientMustEnd() (also TransferEngine::clientMustEnd()) tells the
// caller that the user accepted the client update and the updater has been
// started: the client must end as soon as the test has finished (the window
// closes the main window; no further question is asked meanwhile).
class Updates
{
public:
    struct Options {
        // The program folder (where the updater lives and the package lands) and the
        // client's own executable. Empty: the running program's folder and file.
        QString programFolder;
        QString clientFile;
        // The client's own version; empty: the version compiled in.
        QString ownVersion;
    };

    Updates(TDM &dm, const ConnectionSettings &settings, TransferObserver *observer, Options options = {});
    ~Updates();
    Updates(const Updates &) = delete;
    Updates &operator=(const Updates &) = delete;

    // The update check. Never throws and never fails the test: a failed download
    // is shown as an error and the test goes on.
    void check(const QString &body);

    // Download master.zip anonymously and install it (InstallMasterPackage).
    // Throws LabNetError or PixlaneError; the old catalogue then stays in use.
    void DownloadMasterDatabase();
    // Download the client package and its signature, verify it, start the updater
    // with it and mark the client for ending. Throws LabNetError or PixlaneError;
    // a package with a bad signature is deleted first.
    void DownloadClientPackage();

    bool clientMustEnd() const { return m_clientMustEnd; }
    // True once after a master update was installed: other connections to
    // Master.mdb (the window's) must be reopened to see the new catalogue.
    bool takeMasterReplaced() { return std::exchange(m_masterReplaced, false); }
    // Whether this client may update itself: a portable program folder (the marker
    // file written by scripts/make-portable, the updater beside the client, the
    // folder writable). A client installed by the package manager is updated by it.
    bool selfUpdatePossible() const;

    // Safe from any thread: the download in flight ends.
    void abort();

    const Options &options() const { return m_options; }

    // The local file names, one spelling each.
    static QString packageName() { return QStringLiteral("Pixlane.zip"); }
    static QString serverPackageName() { return QStringLiteral("Pixlane.ZIP"); }
    static QString updaterName();
    static QString portableMarkerName() { return Home::portableMarkerName(); }
    // The anonymous password: a fixed e-mail form, never the laboratory's password.
    static QString anonymousPassword() { return QStringLiteral("offline-client@pixlane.invalid"); }

    static QString clientQuestion(const QString &own, const QString &current);
    static QString masterQuestion(const QString &stamp);
    static QString systemInstallText(const QString &own, const QString &current);
    static QString packageManagerText();
    static QString cannotStartText(const QString &commandLine);

private:
    LabFtp &anonymousLogin(const QString &object);
    void reportProgress(qint64 done);

    TDM &m_dm;
    const ConnectionSettings &m_settings;
    TransferObserver *m_observer;
    Options m_options;
    std::unique_ptr<TransferObserver> m_silent;
    std::unique_ptr<LabFtp> m_ftp;
    bool m_clientMustEnd = false;
    bool m_masterReplaced = false;
    std::atomic<bool> m_abort{false};
    qint64 m_maximum = 0;
    qint64 m_startMs = 0;
};
