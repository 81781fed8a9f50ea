#pragma once

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QString>
#include <QThread>

#include <functional>

class StandInServer;

// A scripted stand-in for the laboratory's HTTP service on 127.0.0.1: an HTTP/1.1
// server with kept-alive connections on its own thread. Each test sets the
// replies; every request is recorded.
class LabStandIn
{
public:
    struct Request {
        QByteArray target;        // path and query as sent, after the base path
        QByteArray authorization; // the Authorization header
        QByteArray accept, userAgent;
        int connection = 0;       // which TCP connection carried it (from 1)
        QByteArray path() const { return target.left(target.indexOf('?') < 0 ? target.size() : target.indexOf('?')); }
        // The query value of name, percent-decoded.
        QString query(const char *name) const;
    };
    struct Reply {
        Reply(int s = 202, QByteArray b = {}, QByteArray l = {}) : status(s), body(std::move(b)), location(std::move(l)) {}
        int status;
        QByteArray body;
        QByteArray location;
    };
    using Handler = std::function<Reply(const Request &)>;

    LabStandIn();
    ~LabStandIn();

    quint16 port() const { return m_port; }
    // The base address the client is given ("http://127.0.0.1:port/lab/").
    QString url() const;

    void setHandler(Handler handler);
    QList<Request> requests() const;
    // Targets only, e.g. "offline/new".
    QList<QByteArray> paths() const;

    Reply handle(const Request &request);

private:
    QThread m_thread;
    StandInServer *m_server = nullptr;
    quint16 m_port = 0;
    mutable QMutex m_mutex;
    Handler m_handler;
    QList<Request> m_requests;
};
