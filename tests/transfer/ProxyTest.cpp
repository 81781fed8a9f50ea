#include "TransferFixture.h"

#include <QDeadlineTimer>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

namespace {

// Listening on port 0 lets the system choose a free port; the probe closes it when it goes out of
// scope, leaving the number for the daemon.
quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// A proxy daemon started in the foreground on 127.0.0.1 and killed again.
class Daemon
{
public:
    // Returns true as soon as a TCP connect to port succeeds; false if the process does not start
    // within 5 seconds, exits, or has not opened the port within 10 seconds.
    bool start(const QString &program, const QStringList &arguments, quint16 port)
    {
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.setStandardErrorFile(QProcess::nullDevice());
        m_process.start(program, arguments);
        if (!m_process.waitForStarted(5000))
            return false;
        QDeadlineTimer deadline(10000);
        // Stops waiting as soon as the daemon exits, for example over a config it rejects.
        while (!deadline.hasExpired() && m_process.state() == QProcess::Running) {
            QTcpSocket probe;
            probe.connectToHost(QHostAddress::LocalHost, port);
            if (probe.waitForConnected(200))
                return true;
            QThread::msleep(50);
        }
        return false;
    }
    ~Daemon() { stop(); }
    // SIGTERM first: dante ends the helper processes it forked only then.
    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        // A daemon that ignores SIGTERM for 5 seconds is killed.
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

private:
    QProcess m_process;
};

class ProxyTest : public TransferFixture
{
protected:
    // Holds the proxies' config files for the length of the test.
    QTemporaryDir work;
};

TEST_F(ProxyTest, FtpThroughSocks5WithPassword)
{
    const QString microsocks = QStandardPaths::findExecutable(QStringLiteral("microsocks"));
    if (microsocks.isEmpty())
        GTEST_SKIP() << "microsocks is not installed (scripts/install-deps)";
    const quint16 port = freePort();
    Daemon socks;
    ASSERT_TRUE(socks.start(microsocks,
                            {QStringLiteral("-i"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"), QString::number(port),
                             QStringLiteral("-u"), QStringLiteral("socksuser"), QStringLiteral("-P"), QStringLiteral("socks heslo")},
                            port));
    const int id = confirmedOrder(2);
    dm->SetConfig(QStringLiteral("FTPCONNECTION"), QStringLiteral("3"));
    dm->SetConfig(QStringLiteral("FTPSOCKSSERVER"), QStringLiteral("127.0.0.1"));
    dm->SetConfig(QStringLiteral("FTPSOCKSPORT"), QString::number(port));
    dm->SetConfig(QStringLiteral("FTPSOCKSUSER"), QStringLiteral("socksuser"));
    // The password is stored scrambled, in the form the engine reads from the settings.
    dm->SetConfig(QStringLiteral("FTPSOCKSPASSWORD"), scrambled(QStringLiteral("socks heslo")));
    {
        // The engine is destroyed at the end of this block, and the next one is built after the
        // password change.
        auto e = engine();
        EXPECT_EQ(e->run(), TransferEngine::RunResult::Succeeded) << ui.texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(column(id, "Status").toInt(), 2);
        // Three files of the two-picture order reach the server.
        EXPECT_EQ(stored().size(), 3);
    }
    // The proxy is really in the way: with a wrong password nothing gets through.
    ui.clear();
    dm->SetConfig(QStringLiteral("FTPSOCKSPASSWORD"), scrambled(QStringLiteral("spatne")));
    auto e = engine();
    EXPECT_FALSE(e->testConnection());
    // Only the generic FTP test failure text is shown.
    EXPECT_EQ(ui.texts(), QStringList{TransferEngine::ftpTestFailedText()});
    for (const QString &text : ui.texts())
        EXPECT_FALSE(text.contains(QStringLiteral("spatne")));
}

TEST_F(ProxyTest, ControlRequestsThroughHttpProxyWithBasicAuth)
{
    // /usr/bin and /usr/sbin are searched by name, since /usr/sbin may not be on the PATH.
    const QString tinyproxy = QStandardPaths::findExecutable(QStringLiteral("tinyproxy"), {QStringLiteral("/usr/bin"), QStringLiteral("/usr/sbin")});
    if (tinyproxy.isEmpty())
        GTEST_SKIP() << "tinyproxy is not installed (scripts/install-deps)";
    const quint16 port = freePort();
    const QString config = work.filePath(QStringLiteral("tinyproxy.conf"));
    Pictures::writeText(config, QStringLiteral("Port %1\nListen 127.0.0.1\nTimeout 30\nAllow 127.0.0.1\n"
                                               "MaxClients 20\nBasicAuth proxyuser proxyheslo\nDisableViaHeader Yes\n")
                                    .arg(port)
                                    .toUtf8());
    Daemon proxy;
    // -d keeps tinyproxy in the foreground, so Daemon can stop it.
    ASSERT_TRUE(proxy.start(tinyproxy, {QStringLiteral("-d"), QStringLiteral("-c"), config}, port));
    confirmedOrder(1);
    dm->SetConfig(QStringLiteral("HTTPUSEPROXY"), QStringLiteral("True"));
    dm->SetConfig(QStringLiteral("HTTPPROXYSERVER"), QStringLiteral("127.0.0.1"));
    dm->SetConfig(QStringLiteral("HTTPPROXYPORT"), QString::number(port));
    dm->SetConfig(QStringLiteral("HTTPPROXYUSER"), QStringLiteral("proxyuser"));
    dm->SetConfig(QStringLiteral("HTTPPROXYPASSWORD"), scrambled(QStringLiteral("proxyheslo")));
    {
        auto e = engine();
        EXPECT_TRUE(e->testConnection()) << ui.texts().join(QLatin1Char('|')).toStdString();
        // A connection test sends two requests to the laboratory, and both must pass through the
        // proxy.
        EXPECT_EQ(lab.requests().size(), 2);
    }
    ui.clear();
    dm->SetConfig(QStringLiteral("HTTPPROXYPASSWORD"), scrambled(QStringLiteral("spatne")));
    auto e = engine();
    EXPECT_FALSE(e->testConnection());
    EXPECT_EQ(lab.requests().size(), 2); // refused by the proxy, never forwarded
    for (const QString &text : ui.texts())
        EXPECT_FALSE(text.contains(QStringLiteral("spatne")));
}

TEST_F(ProxyTest, FtpThroughSocks4)
{
    const QString danted = QStandardPaths::findExecutable(QStringLiteral("danted"), {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin")});
    if (danted.isEmpty())
        GTEST_SKIP() << "dante-server is not installed (scripts/install-deps)";
    const quint16 port = freePort();
    const QString config = work.filePath(QStringLiteral("danted.conf"));
    // One keyword per line inside the rule blocks; SOCKS 4 needs no system account.
    Pictures::writeText(config, QStringLiteral("logoutput: stderr\n"
                                               "internal: 127.0.0.1 port = %1\n"
                                               "external: 127.0.0.1\n"
                                               "clientmethod: none\n"
                                               "socksmethod: none\n"
                                               "client pass {\n"
                                               "from: 127.0.0.0/8 to: 0.0.0.0/0\n"
                                               "}\n"
                                               "socks pass {\n"
                                               "from: 127.0.0.0/8 to: 0.0.0.0/0\n"
                                               "}\n")
                                    .arg(port)
                                    .toUtf8());
    Daemon socks;
    // -N 1 starts danted with a single process.
    ASSERT_TRUE(socks.start(danted, {QStringLiteral("-f"), config, QStringLiteral("-N"), QStringLiteral("1")}, port));
    const int id = confirmedOrder(2);
    dm->SetConfig(QStringLiteral("FTPCONNECTION"), QStringLiteral("1"));
    dm->SetConfig(QStringLiteral("FTPSOCKSSERVER"), QStringLiteral("127.0.0.1"));
    dm->SetConfig(QStringLiteral("FTPSOCKSPORT"), QString::number(port));
    // SOCKS 4 sends only a user name, and no system account is needed for it.
    dm->SetConfig(QStringLiteral("FTPSOCKSUSER"), QStringLiteral("pixlane"));
    auto e = engine();
    EXPECT_EQ(e->run(), TransferEngine::RunResult::Succeeded) << ui.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(column(id, "Status").toInt(), 2);

    // With the proxy gone nothing gets through: the connection really went through it.
    socks.stop();
    ui.clear();
    // The same engine that succeeded above now fails once the proxy is stopped.
    EXPECT_FALSE(e->testConnection());
    EXPECT_EQ(ui.texts(), QStringList{TransferEngine::ftpTestFailedText()});
}

} // namespace
