/*
 * Builds the world each transfer test runs in: a real FTP server subprocess with its own temporary
 * home, configuration rows in the master database pointing the engine at that server and at `lab`,
 * and a default laboratory that hands out order numbers and reports file sizes. The fixture's
 * members are constructed before `SetUp`, so the server is already listening and its port is known
 * when the configuration is written. The helpers make confirmed orders, read and write `zakazka`
 * columns, list an order's item files and archive ids, and build an engine with loaded settings.
 * `stored()` reads back, from the server's command log, which files were uploaded.
 */
#include "TransferFixture.h"

#include <QDeadlineTimer>
#include <QThread>

// Throws when either temporary folder could not be made, and starts the server at once, so
// `port()` is valid as soon as the object exists.
FtpServer::FtpServer(const QString &user, const QString &password) : m_user(user), m_password(password)
{
    if (!m_home.isValid() || !m_work.isValid())
        throw std::runtime_error("no temporary folder");
    start();
}

void FtpServer::restart()
{
    // Killing first keeps the home folder and the files already uploaded; `start` then reads a
    // fresh port, which callers must write into the configuration again.
    kill();
    start();
}

void FtpServer::start()
{
    const QString user = m_user, password = m_password;
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    // The script gets the home folder, the credentials, two numeric arguments and a log path
    // inside `m_work`, so the log lives apart from the uploaded files.
    m_process.start(QStringLiteral("/usr/bin/python3"),
                    {TestHome::sourceDir() + QStringLiteral("/tests/transfer/ftp_server.py"), m_home.path(), user,
                     password, QStringLiteral("30000"), QStringLiteral("60000"), m_work.filePath(QStringLiteral("log"))});
    if (!m_process.waitForStarted(10000))
        throw std::runtime_error("cannot start /usr/bin/python3");
    // Polls in 200 ms steps for up to 20 s until the script prints its first line, and stops early
    // if the process exits.
    QDeadlineTimer deadline(20000);
    while (!m_process.canReadLine() && !deadline.hasExpired() && m_process.state() == QProcess::Running)
        m_process.waitForReadyRead(200);
    // A missing line or a non-numeric one converts to 0, which is taken as a failed start and
    // reported together with the script's stderr.
    m_port = quint16(m_process.readLine().trimmed().toUInt());
    if (m_port == 0)
        throw std::runtime_error("the FTP server did not start: " + m_process.readAllStandardError().toStdString());
}

FtpServer::~FtpServer() { kill(); }


// Does nothing on a server that is not running, so the destructor can still call it after a test
// has killed the server. It waits up to 5 s so the process is gone before a restart.
void FtpServer::kill()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

QStringList FtpServer::log() const
{
    // A log that does not exist yet yields an empty list.
    QFile f(m_work.filePath(QStringLiteral("log")));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // Empty parts are skipped, so a trailing newline adds no blank entry.
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void TransferFixture::SetUp()
{
    // `FTPDBDIR` below points the engine at this folder, and `serverDir` builds each order's
    // folder inside it.
    QDir().mkpath(ftp.home() + QStringLiteral("upload"));
    master(QStringLiteral("URL"), lab.url());
    master(QStringLiteral("FTPHOST"), QStringLiteral("127.0.0.1"));
    master(QStringLiteral("FTPPORT"), QString::number(ftp.port()));
    master(QStringLiteral("FTPUSER"), QLatin1String(kFtpUser));
    // Passwords are stored scrambled with the database's own keys, the same form in which the
    // engine reads them from the configuration.
    master(QStringLiteral("FTPPASSWORD"), scrambled(QLatin1String(kFtpPassword)));
    master(QStringLiteral("FTPDBDIR"), QStringLiteral("/upload"));
    master(QStringLiteral("HTTPUSER"), QLatin1String(kHttpUser));
    master(QStringLiteral("HTTPPASSWORD"), scrambled(QLatin1String(kHttpPassword)));
    // This is the default answer set. Tests replace it with their own handler and usually fall
    // back to `laboratory` for the paths they do not change.
    lab.setHandler([this](const LabStandIn::Request &r) { return laboratory(r); });
}

void TransferFixture::master(const QString &key, const QString &value)
{
    // The row is deleted before it is inserted, so setting a key a second time (such as `FTPPORT`
    // after a restart) leaves exactly one row.
    Sql::run(dm->masterDb(), QStringLiteral("delete from konfigurace where KOD=:k"), {{"k", key}});
    Sql::run(dm->masterDb(), QStringLiteral("insert into konfigurace (KOD, HODNOTA) values (:k, :v)"),
             {{"k", key}, {"v", value}});
}

LabStandIn::Reply TransferFixture::laboratory(const LabStandIn::Request &r)
{
    const QByteArray path = r.path();
    if (path == "offline/test_connection")
        return {200, "verze=2.0.2.13;datum=2004-05-12"};
    if (path == "offline/test_center")
        return {202, "OK"};
    if (path == "offline/new") {
        // Post-increment, so the first `offline/new` gets 5001 and the second 5002. The folder is
        // made here because the engine only enters folders and never creates them.
        const int n = nextNumber++;
        QDir().mkpath(serverDir(n));
        return {202, QByteArray::number(n)};
    }
    if (path == "offline/test_file") {
        // Reports the size of the named file in the folder of the order number given, or "0" when
        // the file is not there. A complete file therefore matches its local size.
        const QFileInfo f(serverDir(r.query("zakazka").toInt()) + r.query("soubor"));
        return {202, f.exists() ? QByteArray::number(f.size()) : QByteArray("0")};
    }
    if (path == "offline/finish")
        return {202, "OK"};
    // Any path not handled above is answered with 404.
    return {404, "unknown"};
}

int TransferFixture::confirmedOrder(int pictureCount, const QString &point)
{
    // The point is set before the order is created, so the order belongs to it.
    dm->SetConfig(QStringLiteral("KOOPERANT"), point);
    const int id = orders.CreateOrder(Orders::Normal, {});
    setColumn(id, "Zakaznik", QStringLiteral("Jana Nováková & syn"));
    setColumn(id, "EMail", QStringLiteral("jana@example.cz"));
    for (int i = 0; i < pictureCount; ++i) {
        const QString file = pictures.filePath(QStringLiteral("foto%1-%2.jpg").arg(id).arg(i));
        // The two size arguments grow with both the index and the id, so every picture differs;
        // for example, order 1's second picture gets 54 and 37.
        orders.AddPicture(id, Pictures::write(file, 40 + 13 * i + id, 30 + 7 * i), 0, 102, 1, 0);
    }
    // Confirmation writes the order's package folder (`order.xml` and the item files) that the
    // transfer sends.
    orders.ConfirmOrder(id);
    // Clears the messages produced by confirmation, so that tests asserting on `ui.texts()` see
    // only what the run showed.
    ui.clear();
    return id;
}

QVariant TransferFixture::column(int id, const char *name) const
{
    // The column name is pasted into the SQL text because names cannot be bound as parameters;
    // callers pass literal column names.
    return Sql::scalar(dm->userDb(), QStringLiteral("select %1 from zakazka where ZakazkaID=:id").arg(QLatin1String(name)),
                       {{"id", id}});
}

void TransferFixture::setColumn(int id, const char *name, const QVariant &value)
{
    Sql::run(dm->userDb(), QStringLiteral("update zakazka set %1=:v where ZakazkaID=:id").arg(QLatin1String(name)),
             {{"v", value}, {"id", id}});
}

QStringList TransferFixture::itemFiles(int id) const
{
    QStringList out;
    QSqlQuery q = Sql::run(dm->userDb(),
                           QStringLiteral("select s.SouborID, a.Pripona from soubor s join archiv a on a.ArchivID=s.ArchivID "
                                          "where s.ZakazkaID=:id order by s.Poradi"),
                           {{"id", id}});
    while (q.next())
        out << QLatin1Char('o') + q.value(0).toString() + q.value(1).toString();
    return out;
}

QList<int> TransferFixture::archiveIds(int id) const
{
    QList<int> out;
    QSqlQuery q = Sql::run(dm->userDb(), QStringLiteral("select ArchivID from soubor where ZakazkaID=:id order by Poradi"),
                           {{"id", id}});
    while (q.next())
        out << q.value(0).toInt();
    return out;
}

std::unique_ptr<TransferEngine> TransferFixture::engine()
{
    // Settings are read from the master configuration once, here. After changing configuration,
    // callers must call `loadSettings` again.
    auto e = std::make_unique<TransferEngine>(*dm, archiv, &observer);
    e->loadSettings();
    return e;
}

QStringList TransferFixture::stored() const
{
    QStringList out;
    for (const QString &line : ftp.log())
        if (line.startsWith(QLatin1String("STOR ")))
            out << line.mid(5);
    return out;
}
