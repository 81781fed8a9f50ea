/*
 * Talks to the laboratory over libcurl. LabHttp sends GET requests on one easy handle, created on
 * first use and reset before each request. LabFtp owns an easy handle and a multi handle whose
 * connection cache keeps the FTP login alive between operations. A login must come first. Each
 * later operation calls prepare(), which resets the handle and sets every option again; the
 * operation then adds its own options and calls run() or perform(). The current directory is
 * tracked only on the client side, in m_dir and m_absolute, and is built into each operation's
 * URL.
 */
#include "LabNet.h"

#include "Text1250.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QUrl>

#include <curl/curl.h>

namespace {

// The longest an FTP operation waits for libcurl without asking it again.
constexpr int kMaxPollMs = 10;

// Its constructor runs curl_global_init, and only when the first handle is made, because the
// instance is a function-local static in newHandle.
struct CurlGlobal {
    CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};

CURL *newHandle()
{
    static CurlGlobal global;
    CURL *c = curl_easy_init();
    if (!c)
        throw LabNetError(QCoreApplication::translate("LabNet", "Nelze připravit síťové spojení."));
    return c;
}

// Returning the full count tells libcurl that every byte was taken; any other count would end the
// transfer with a write error.
size_t appendBody(char *data, size_t size, size_t count, void *user)
{
    static_cast<QByteArray *>(user)->append(data, qsizetype(size * count));
    return size * count;
}

// Stands in for the default callback, which would write bodies and headers to standard output.
size_t discard(char *, size_t size, size_t count, void *) { return size * count; }

QByteArray utf8(const QString &s) { return s.toUtf8(); }

// Every setting that must not come from the environment or a former request.
void common(CURL *c)
{
    // With NOSIGNAL, libcurl does not use signals for its timeouts.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, kLowSpeedLimitBytesPerSecond);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, kLowSpeedTimeSeconds);
    // Credentials come only from the settings, never from a .netrc file.
    curl_easy_setopt(c, CURLOPT_NETRC, long(CURL_NETRC_IGNORED));
}

void noProxy(CURL *c)
{
    // An empty proxy switches off http_proxy, ALL_PROXY and the like.
    curl_easy_setopt(c, CURLOPT_PROXY, "");
    // NOPROXY "*" also exempts every host from any proxy the environment might still supply.
    curl_easy_setopt(c, CURLOPT_NOPROXY, "*");
}

QString curlText(CURLcode code, const char *buffer)
{
    // Uses libcurl's detailed error buffer when it holds text, and otherwise the generic text for
    // the code.
    const QString detail = buffer && *buffer ? QString::fromUtf8(buffer) : QString::fromUtf8(curl_easy_strerror(code));
    return detail.trimmed();
}

} // namespace

// ---------------------------------------------------------------------------

QString LabHttp::Reply::text() const
{
    // The whole body is tried as UTF-8. If any sequence is invalid, the whole body is decoded with
    // Text1250 instead, never a mix of the two.
    auto decoder = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString s = decoder.decode(body);
    return decoder.hasError() ? Text1250::decode(body) : s;
}

LabHttp::LabHttp(const ConnectionSettings &settings) : m_settings(settings) {}

// m_curl exists only after the first get().
LabHttp::~LabHttp()
{
    if (m_curl)
        curl_easy_cleanup(m_curl);
}

// For example, the path "/a.php" with the query (("n","1 2"),("m","x")) gives
// "/a.php?n=1%202&m=x". Only the values are percent-encoded; the names are used as given.
QString LabHttp::target(const QString &path, const Query &query)
{
    QString t = path;
    for (qsizetype i = 0; i < query.size(); ++i) {
        t += i == 0 ? QLatin1Char('?') : QLatin1Char('&');
        t += query[i].first + QLatin1Char('=') + QString::fromLatin1(QUrl::toPercentEncoding(query[i].second));
    }
    return t;
}

LabHttp::Reply LabHttp::get(const QString &path, const Query &query, bool freshConnection)
{
    if (!m_curl)
        m_curl = newHandle();
    CURL *c = m_curl;
    // The reset drops every option of the previous request, including FRESH_CONNECT and the
    // credentials.
    curl_easy_reset(c);
    common(c);
    Reply reply;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    const QByteArray url = utf8(m_settings.url + target(path, query));
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    // A null value sends no Accept-Encoding header, so the body arrives exactly as the server
    // sends it.
    curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, nullptr);
    curl_easy_setopt(c, CURLOPT_USERAGENT, kLabUserAgent);
    // The header list must outlive curl_easy_perform, so it is freed only after the call.
    curl_slist *headers = curl_slist_append(nullptr, (QByteArray("Accept: ") + kLabAccept).constData());
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &reply.body);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorBuffer);
    const QByteArray user = utf8(m_settings.httpUser), password = utf8(m_settings.httpPassword);
    if (!m_settings.httpUser.isEmpty()) {
        curl_easy_setopt(c, CURLOPT_HTTPAUTH, long(CURLAUTH_BASIC));
        curl_easy_setopt(c, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(c, CURLOPT_PASSWORD, password.constData());
    }
    // The proxy address is always built but used only when httpProxyOn() is true.
    const QByteArray proxy = utf8(QStringLiteral("http://%1:%2").arg(m_settings.httpProxyServer).arg(m_settings.httpProxyPort));
    const QByteArray proxyUser = utf8(m_settings.httpProxyUser), proxyPassword = utf8(m_settings.httpProxyPassword);
    if (m_settings.httpProxyOn()) {
        curl_easy_setopt(c, CURLOPT_PROXY, proxy.constData());
        // An empty NOPROXY keeps a no_proxy variable in the environment from sending some hosts
        // around the proxy.
        curl_easy_setopt(c, CURLOPT_NOPROXY, "");
        if (!m_settings.httpProxyUser.isEmpty()) {
            curl_easy_setopt(c, CURLOPT_PROXYAUTH, long(CURLAUTH_BASIC));
            curl_easy_setopt(c, CURLOPT_PROXYUSERNAME, proxyUser.constData());
            curl_easy_setopt(c, CURLOPT_PROXYPASSWORD, proxyPassword.constData());
        }
    } else {
        noProxy(c);
    }
    // The request opens a new connection, and that connection is closed afterwards rather than
    // kept for reuse.
    if (freshConnection) {
        curl_easy_setopt(c, CURLOPT_FRESH_CONNECT, 1L);
        curl_easy_setopt(c, CURLOPT_FORBID_REUSE, 1L);
    }
    const CURLcode rc = curl_easy_perform(c);
    curl_slist_free_all(headers);
    // Only transport failures throw. An HTTP error status such as 404 comes back in reply.status
    // for the caller to judge.
    if (rc != CURLE_OK)
        throw LabNetError(QCoreApplication::translate("LabHttp", "Požadavek %1 se nezdařil: %2")
                              .arg(path, curlText(rc, errorBuffer)));
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &reply.status);
    return reply;
}

// ---------------------------------------------------------------------------

LabFtp::LabFtp(const ConnectionSettings &settings) : m_settings(settings) {}

LabFtp::~LabFtp() { disconnect(); }

// Every field is cleared, so the next login starts again from the login directory with a new
// handle.
void LabFtp::disconnect()
{
    // The connection lives in the multi handle's cache: cleaning it up sends QUIT.
    if (m_multi)
        curl_multi_cleanup(m_multi);
    m_multi = nullptr;
    if (m_curl)
        curl_easy_cleanup(m_curl);
    m_curl = nullptr;
    m_absolute = false;
    m_dir.clear();
}

void LabFtp::connect(bool passive)
{
    login(m_settings.ftpUser, m_settings.ftpPassword, passive);
}

void LabFtp::connectAnonymous(const QString &password, bool passive)
{
    login(QStringLiteral("Anonymous"), password, passive);
}

// disconnect() comes first, so a new user or mode never reuses the old login. NOBODY on the
// directory URL makes the operation do no more than connect and log in.
void LabFtp::login(const QString &user, const QString &password, bool passive)
{
    disconnect();
    m_user = user;
    m_password = password;
    m_passive = passive;
    // Clearing the flag keeps an abort requested earlier from cancelling this login.
    m_abort = false;
    m_curl = newHandle();
    prepare();
    curl_easy_setopt(m_curl, CURLOPT_NOBODY, 1L);
    perform(QCoreApplication::translate("LabFtp", "Přihlášení k FTP serveru"));
}

// For example, m_dir ("a","b") gives "/a/b" when absolute and "a/b" when relative.
QString LabFtp::currentDir() const
{
    const QString joined = m_dir.join(QLatin1Char('/'));
    return m_absolute ? QLatin1Char('/') + joined : joined;
}

QString LabFtp::url(const QString &name) const
{
    // A leading %2F makes the path absolute; otherwise it is taken from the login directory.
    QString path = m_absolute ? QStringLiteral("%2F") : QString();
    for (const QString &segment : m_dir)
        path += QString::fromLatin1(QUrl::toPercentEncoding(segment)) + QLatin1Char('/');
    path += QString::fromLatin1(QUrl::toPercentEncoding(name));
    return QStringLiteral("ftp://%1:%2/%3").arg(m_settings.ftpHost).arg(m_settings.ftpPort).arg(path);
}

void LabFtp::prepare()
{
    // Every operation except login requires a prior connect.
    if (!m_curl)
        throw LabNetError(QCoreApplication::translate("LabFtp", "Spojení s FTP serverem není navázáno."));
    CURL *c = m_curl;
    curl_easy_reset(c);
    common(c);
    // The buffer is cleared so that a failure without its own message does not show the message of
    // an earlier operation.
    m_errorBuffer[0] = 0;
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, m_errorBuffer);
    // The handle keeps its own copies of every string option.
    curl_easy_setopt(c, CURLOPT_USERNAME, utf8(m_user).constData());
    curl_easy_setopt(c, CURLOPT_PASSWORD, utf8(m_password).constData());
    // Missing directories are never created, so changeDir to a directory that does not exist
    // fails.
    curl_easy_setopt(c, CURLOPT_FTP_CREATE_MISSING_DIRS, long(CURLFTP_CREATE_DIR_NONE));
    // With SINGLECWD, each operation issues one CWD to the full path and then its command.
    curl_easy_setopt(c, CURLOPT_FTP_FILEMETHOD, long(CURLFTPMETHOD_SINGLECWD));
    // "-" selects active mode on the control connection's own address; null leaves libcurl in
    // passive mode.
    curl_easy_setopt(c, CURLOPT_FTPPORT, m_passive ? nullptr : "-");
    curl_easy_setopt(c, CURLOPT_TRANSFERTEXT, 0L);
    curl_easy_setopt(c, CURLOPT_UPLOAD_BUFFERSIZE, 512L * 1024L);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, discard);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, discard);
    if (m_settings.socksOn()) {
        // Socks5 and any other version get "socks5h", which lets the proxy resolve the host name.
        const char *scheme = "socks5h";
        switch (m_settings.socksVersion) {
        case SocksVersion::Socks4: scheme = "socks4"; break;
        case SocksVersion::Socks4a: scheme = "socks4a"; break;
        default: break;
        }
        const QByteArray proxy = utf8(QStringLiteral("%1://%2:%3")
                                          .arg(QLatin1String(scheme), m_settings.socksServer)
                                          .arg(m_settings.socksPort));
        curl_easy_setopt(c, CURLOPT_PROXY, proxy.constData());
        curl_easy_setopt(c, CURLOPT_NOPROXY, "");
        if (m_settings.socksAuthentication) {
            curl_easy_setopt(c, CURLOPT_PROXYUSERNAME, utf8(m_settings.socksUser).constData());
            curl_easy_setopt(c, CURLOPT_PROXYPASSWORD, utf8(m_settings.socksPassword).constData());
        }
    } else {
        noProxy(c);
    }
    // -1 lets the first real byte count through the progress filter below.
    m_lastDone = -1;
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(
        c, CURLOPT_XFERINFOFUNCTION,
        +[](void *user, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t ulTotal, curl_off_t ulNow) -> int {
            auto *self = static_cast<LabFtp *>(user);
            // A non-zero return makes libcurl stop with CURLE_ABORTED_BY_CALLBACK, which check()
            // turns into the interrupted-transfer error.
            if (self->m_abort)
                return 1;
            // Any upload count marks an upload; otherwise the download counts are reported.
            const bool up = ulTotal > 0 || ulNow > 0;
            const qint64 done = up ? qint64(ulNow) : qint64(dlNow);
            // libcurl calls far more often than bytes move; only news is passed on.
            if (self->m_progress && (up || dlTotal > 0 || dlNow > 0) && done != self->m_lastDone) {
                self->m_lastDone = done;
                self->m_progress(done, up ? qint64(ulTotal) : qint64(dlTotal));
            }
            return 0;
        });
    // The default is the current directory's URL; store, retrieve and size replace it with a
    // file's URL.
    const QByteArray address = utf8(url(QString()));
    curl_easy_setopt(c, CURLOPT_URL, address.constData());
}

int LabFtp::run()
{
    // Not curl_easy_perform: the libcurl of Debian 12 at times finds nothing to
    // wait for between the reply to EPSV and the connect of the data connection,
    // and curl_easy_perform then sleeps its full second before going on, which
    // happened to about every third file of an order. A short poll here bounds
    // such a pause; while bytes move, the poll returns as soon as a socket is ready.
    if (!m_multi) {
        m_multi = curl_multi_init();
        if (!m_multi)
            throw LabNetError(QCoreApplication::translate("LabFtp", "Nelze připravit síťové spojení."));
    }
    // A handle that cannot be added is reported to check() as CURLE_FAILED_INIT.
    if (curl_multi_add_handle(m_multi, m_curl) != CURLM_OK)
        return CURLE_FAILED_INIT;
    CURLcode result = CURLE_OK;
    for (int running = 1;;) {
        if (curl_multi_perform(m_multi, &running) != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            break;
        }
        if (!running)
            break;
        // A value of -1 means libcurl wants no timeout. The wait is capped: 250 gives 10 ms, 3
        // gives 3 ms, and -1 gives 10 ms.
        long wanted = -1;
        curl_multi_timeout(m_multi, &wanted);
        curl_multi_poll(m_multi, nullptr, 0, int(wanted < 0 || wanted > kMaxPollMs ? kMaxPollMs : wanted), nullptr);
    }
    int left = 0;
    // The queue is drained completely. Only the DONE message of this handle sets the result, and
    // it overrides the CURLE_FAILED_INIT that a failed multi_perform would have left.
    while (CURLMsg *message = curl_multi_info_read(m_multi, &left))
        if (message->msg == CURLMSG_DONE && message->easy_handle == m_curl)
            result = message->data.result;
    // Removing the handle leaves its connection in the multi handle's cache for the next operation.
    curl_multi_remove_handle(m_multi, m_curl);
    return result;
}

void LabFtp::perform(const QString &what)
{
    check(run(), what);
}

void LabFtp::check(int code, const QString &what)
{
    const auto rc = CURLcode(code);
    if (rc == CURLE_OK)
        return;
    // An abort counts as a user interruption only when m_abort asked for it. The flag is cleared
    // here so that the next operation runs normally.
    if (rc == CURLE_ABORTED_BY_CALLBACK && m_abort) {
        m_abort = false;
        throw LabNetError(QCoreApplication::translate("LabFtp", "%1: přenos přerušen.").arg(what), true);
    }
    throw LabNetError(QStringLiteral("%1: %2").arg(what, curlText(rc, m_errorBuffer)));
}

// For example, from absolute ("a","b"), "../c/./d" gives ("a","c","d"). From relative (), "../x"
// keeps ("..","x"). From the root, "/.." stays at the root.
void LabFtp::changeDir(const QString &dir)
{
    bool absolute = m_absolute;
    QStringList segments = m_dir;
    if (dir.startsWith(QLatin1Char('/'))) {
        absolute = true;
        segments.clear();
    }
    for (const QString &part : dir.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String("."))
            continue;
        if (part == QLatin1String("..") && !segments.isEmpty() && segments.last() != QLatin1String(".."))
            segments.removeLast();
        else if (part != QLatin1String("..") || !absolute)
            segments << part;
    }
    // The new directory is set before prepare() because url() reads it. On any failure the old
    // directory is restored, so m_dir always names the last directory that was reached.
    const bool oldAbsolute = m_absolute;
    const QStringList oldDir = m_dir;
    m_absolute = absolute;
    m_dir = segments;
    try {
        prepare();
        // A directory address without a body is just the change of directory.
        curl_easy_setopt(m_curl, CURLOPT_NOBODY, 1L);
        perform(QCoreApplication::translate("LabFtp", "Změna FTP adresáře na %1").arg(dir));
    } catch (...) {
        m_absolute = oldAbsolute;
        m_dir = oldDir;
        throw;
    }
}

// The local file is opened before the FTP handle is touched, so a missing file fails without any
// network traffic.
void LabFtp::store(const QString &localFile, const QString &name)
{
    QFile file(localFile);
    if (!file.open(QIODevice::ReadOnly))
        throw LabNetError(QCoreApplication::translate("LabFtp", "Soubor %1 nelze otevřít: %2")
                              .arg(localFile, file.errorString()));
    prepare();
    CURL *c = m_curl;
    const QByteArray address = utf8(url(name));
    curl_easy_setopt(c, CURLOPT_URL, address.constData());
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, curl_off_t(file.size()));
    curl_easy_setopt(c, CURLOPT_READDATA, &file);
    // Returning 0 at end of file ends the upload. A read error returns the abort code, which makes
    // perform() throw.
    curl_easy_setopt(c, CURLOPT_READFUNCTION, +[](char *buffer, size_t size, size_t count, void *user) -> size_t {
        auto *f = static_cast<QFile *>(user);
        const qint64 n = f->read(buffer, qint64(size * count));
        return n < 0 ? CURL_READFUNC_ABORT : size_t(n);
    });
    perform(QCoreApplication::translate("LabFtp", "Odeslání souboru %1").arg(name));
}

void LabFtp::retrieve(const QString &name, const QString &localFile)
{
    // QSaveFile writes to a temporary file and renames it on commit. With the fallback off, a
    // failed or thrown download never leaves a partial file at localFile, because the uncommitted
    // temporary file is discarded.
    QSaveFile file(localFile);
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        throw LabNetError(QCoreApplication::translate("LabFtp", "Soubor %1 nelze zapsat: %2")
                              .arg(localFile, file.errorString()));
    prepare();
    CURL *c = m_curl;
    const QByteArray address = utf8(url(name));
    curl_easy_setopt(c, CURLOPT_URL, address.constData());
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &file);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, +[](char *data, size_t size, size_t count, void *user) -> size_t {
        auto *f = static_cast<QSaveFile *>(user);
        // A short write returns 0, which libcurl treats as a write error that ends the download.
        return f->write(data, qint64(size * count)) == qint64(size * count) ? size * count : 0;
    });
    perform(QCoreApplication::translate("LabFtp", "Stažení souboru %1").arg(name));
    if (!file.commit())
        throw LabNetError(QCoreApplication::translate("LabFtp", "Soubor %1 nelze zapsat: %2")
                              .arg(localFile, file.errorString()));
}

// NOBODY on a file URL makes libcurl ask only for the file's size and date, not its contents.
qint64 LabFtp::size(const QString &name)
{
    prepare();
    CURL *c = m_curl;
    const QByteArray address = utf8(url(name));
    curl_easy_setopt(c, CURLOPT_URL, address.constData());
    curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
    const auto rc = CURLcode(run());
    if (rc == CURLE_REMOTE_FILE_NOT_FOUND || rc == CURLE_FTP_COULDNT_RETR_FILE)
        return -1; // not 213: the size is unknown
    check(rc, QCoreApplication::translate("LabFtp", "Zjištění velikosti souboru %1").arg(name));
    curl_off_t length = -1;
    // libcurl reports -1 here when the server gave no size.
    curl_easy_getinfo(c, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    return qint64(length);
}
