#pragma once

#include "ConnectionSettings.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

typedef void CURL;
typedef void CURLM;

// Limits of every connection to the laboratory: a server that cannot be reached
// or a transfer that stalls ends as an error like any other.
constexpr long kConnectTimeoutSeconds = 30;
constexpr long kLowSpeedLimitBytesPerSecond = 1;
constexpr long kLowSpeedTimeSeconds = 60;

// The exact header values the laboratory's service expects.
inline constexpr const char *kLabAccept = "text/html, */*";
inline constexpr const char *kLabUserAgent = "Mozilla/3.0 (compatible; Indy Library)";

// A request or transfer that failed. The text never carries a password.
class LabNetError : public std::exception
{
public:
    LabNetError(QString message, bool aborted = false)
        : m_message(std::move(message)), m_utf8(m_message.toUtf8()), m_aborted(aborted) {}
    const QString &message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }
    // Ended on purpose by abort(), not by a fault.
    bool aborted() const noexcept { return m_aborted; }

private:
    QString m_message;
    QByteArray m_utf8;
    bool m_aborted;
};

// One control request at a time to the laboratory's HTTP service. Redirects are
// never followed, and proxy variables of the environment never apply.
class LabHttp
{
public:
    struct Reply {
        long status = 0;
        QByteArray body;
        QString text() const; // the body as text
        bool success() const { return status >= 200 && status < 300; }
    };
    using Query = QList<QPair<QString, QString>>;

    explicit LabHttp(const ConnectionSettings &settings);
    ~LabHttp();
    LabHttp(const LabHttp &) = delete;
    LabHttp &operator=(const LabHttp &) = delete;

    // GET base address + path + "?" + the query with its values percent-encoded.
    // Returns whatever status came; throws LabNetError when no reply came.
    // freshConnection opens a new connection and closes it after, so that a
    // request that must not be sent twice never rides on a stale kept-alive one.
    Reply get(const QString &path, const Query &query = {}, bool freshConnection = false);

    static QString target(const QString &path, const Query &query);

private:
    ConnectionSettings m_settings;
    CURL *m_curl = nullptr;
};

// The FTP session with the laboratory: one libcurl handle whose connection is
// reused by every operation of a test or run. Passive unless told otherwise,
// binary, never creating directories; SOCKS from the settings for the control
// and the data connections.
class LabFtp
{
public:
    // Bytes moved so far in the current transfer and its size (0 when unknown).
    using Progress = std::function<void(qint64 done, qint64 total)>;

    explicit LabFtp(const ConnectionSettings &settings);
    ~LabFtp();
    LabFtp(const LabFtp &) = delete;
    LabFtp &operator=(const LabFtp &) = delete;

    // Ends any earlier login and logs in anew (the laboratory login, or the
    // anonymous one with the given password). Throws LabNetError.
    void connect(bool passive = true);
    void connectAnonymous(const QString &password, bool passive);
    void disconnect();

    // Absolute ("/…") or relative to the current directory, ".." included; the
    // directory must exist (it is checked at once).
    void changeDir(const QString &dir);
    QString currentDir() const;

    // Uploads the local file under name into the current directory (a file of the
    // same name is replaced).
    void store(const QString &localFile, const QString &name);
    // Downloads name from the current directory into localFile through a
    // temporary name; the file appears complete or not at all.
    void retrieve(const QString &name, const QString &localFile);
    // The size the server reports for name (SIZE), or -1 when it reports none.
    qint64 size(const QString &name);

    void setProgress(Progress progress) { m_progress = std::move(progress); }
    // Safe from any thread: the transfer in flight ends with an aborted LabNetError.
    void abort() { m_abort = true; }

private:
    void login(const QString &user, const QString &password, bool passive);
    QString url(const QString &name) const;
    void prepare();
    void perform(const QString &what);
    int run(); // one operation of m_curl to its end; the CURLcode
    void check(int curlCode, const QString &what);

    ConnectionSettings m_settings;
    CURL *m_curl = nullptr;
    // Drives m_curl and keeps its connection between operations (see perform()).
    CURLM *m_multi = nullptr;
    QString m_user, m_password;
    bool m_passive = true;
    bool m_absolute = false;
    QStringList m_dir; // segments of the current directory
    Progress m_progress;
    qint64 m_lastDone = -1;
    std::atomic<bool> m_abort{false};
    char m_errorBuffer[256] = {};
};
