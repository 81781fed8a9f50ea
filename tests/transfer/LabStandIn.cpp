/*
 * Implements LabStandIn. StandInServer lives on m_thread and keeps a byte buffer per connection.
 * It cuts complete request heads out of that buffer and turns each into a Request that
 * LabStandIn::handle records under the mutex and passes to the current handler. Replies carry a
 * Content-Length, so one kept-alive connection can carry several requests. The constructor and
 * destructor run listen and delete on the server thread with blocking queued calls, so m_port is
 * set before construction returns.
 */
#include "LabStandIn.h"

#include <QMutexLocker>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

class StandInServer : public QTcpServer
{
public:
    explicit StandInServer(LabStandIn &lab) : m_lab(lab) {}

protected:
    void incomingConnection(qintptr descriptor) override
    {
        // The socket is parented to the server, so it is also deleted when the server is.
        auto *socket = new QTcpSocket(this);
        socket->setSocketDescriptor(descriptor);
        // Connections are numbered from 1 in order of arrival. Each request records its
        // connection's number.
        const int number = ++m_connections;
        // The buffer is shared with the lambda so it lasts between readyRead calls. One read may
        // hold several heads, or only part of one.
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, number, buffer] {
            buffer->append(socket->readAll());
            for (;;) {
                // Only request heads are parsed. The loop answers every complete head in the
                // buffer and keeps any remainder for the next read.
                const qsizetype end = buffer->indexOf("\r\n\r\n");
                if (end < 0)
                    return;
                const QByteArray head = buffer->left(end);
                buffer->remove(0, end + 4);
                answer(socket, number, head);
            }
        });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

private:
    void answer(QTcpSocket *socket, int connection, const QByteArray &head)
    {
        const QList<QByteArray> lines = head.split('\n');
        // For "GET /lab/offline/new?x=1 HTTP/1.1" the second word is the target. trimmed() removes
        // the trailing carriage return first.
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        LabStandIn::Request request;
        request.connection = connection;
        QByteArray target = first.value(1);
        const qsizetype lab = target.indexOf("/lab/");
        // Everything up to and including "/lab/" is dropped: "/lab/offline/new?x=1" becomes
        // "offline/new?x=1". A target without it is kept whole.
        request.target = lab >= 0 ? target.mid(lab + 5) : target;
        for (const QByteArray &line : lines.mid(1)) {
            const qsizetype colon = line.indexOf(':');
            // Header names are lowercased so matching ignores their case.
            const QByteArray name = line.left(colon).trimmed().toLower(), value = line.mid(colon + 1).trimmed();
            if (name == "authorization")
                request.authorization = value;
            else if (name == "accept")
                request.accept = value;
            else if (name == "user-agent")
                request.userAgent = value;
        }
        const LabStandIn::Reply reply = m_lab.handle(request);
        QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + " Reply\r\n";
        // Content-Length tells the client where the body ends on a connection that stays open.
        out += "Content-Type: text/plain\r\nContent-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
        if (!reply.location.isEmpty())
            out += "Location: " + reply.location + "\r\n";
        out += "\r\n" + reply.body;
        socket->write(out);
        socket->flush();
    }

    LabStandIn &m_lab;
    int m_connections = 0;
};

QString LabStandIn::Request::query(const char *name) const
{
    // Without '?' there is no query and the result is empty. Otherwise the first pair whose name
    // matches exactly wins.
    const qsizetype q = target.indexOf('?');
    if (q < 0)
        return {};
    for (const QByteArray &pair : target.mid(q + 1).split('&')) {
        const qsizetype eq = pair.indexOf('=');
        if (pair.left(eq) == name)
            return QUrl::fromPercentEncoding(pair.mid(eq + 1));
    }
    return {};
}

LabStandIn::LabStandIn()
{
    // The thread must be running before the blocking call. A queued call needs its event loop, and
    // without it the constructor would never return.
    m_thread.start();
    m_server = new StandInServer(*this);
    m_server->moveToThread(&m_thread);
    // Port 0 lets the system pick a free port. Because the call blocks, m_port holds the real port
    // once the constructor returns.
    QMetaObject::invokeMethod(
        m_server, [this] { m_server->listen(QHostAddress::LocalHost, 0); m_port = m_server->serverPort(); },
        Qt::BlockingQueuedConnection);
}

LabStandIn::~LabStandIn()
{
    // The server and its sockets are deleted on their own thread, before that thread's event loop
    // is stopped and joined.
    QMetaObject::invokeMethod(m_server, [this] { delete m_server; }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

QString LabStandIn::url() const { return QStringLiteral("http://127.0.0.1:%1/lab/").arg(m_port); }

void LabStandIn::setHandler(Handler handler)
{
    QMutexLocker lock(&m_mutex);
    m_handler = std::move(handler);
}

QList<LabStandIn::Request> LabStandIn::requests() const
{
    QMutexLocker lock(&m_mutex);
    return m_requests;
}

QList<QByteArray> LabStandIn::paths() const
{
    QList<QByteArray> out;
    // Goes through requests(), so the list is copied under the mutex.
    for (const Request &r : requests())
        out << r.path();
    return out;
}

LabStandIn::Reply LabStandIn::handle(const Request &request)
{
    // The handler is copied under the lock and called after releasing it. A handler can then call
    // requests() or setHandler() without blocking on the same mutex.
    Handler handler;
    {
        QMutexLocker lock(&m_mutex);
        m_requests << request;
        handler = m_handler;
    }
    // With no handler set, every request gets 404 with the body "unknown".
    return handler ? handler(request) : Reply{404, "unknown"};
}
