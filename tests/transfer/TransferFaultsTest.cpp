// Faults of the network, the servers and the package during a run, against the
// real FTP server and the scripted laboratory: what the user is shown, what stays
// confirmed, and what the next run sends.
#include "TransferFixture.h"

#include <QElapsedTimer>
#include <QProcessEnvironment>
#include <QRegularExpression>

namespace {

using TransferFaults = TransferFixture;

void writeFile(const QString &path, const QByteArray &content)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(content), content.size());
}

// Makes an item file of a package big enough to be cut off half way; order.xml
// keeps listing its size, so that the package still proves to be the client's.
void growItem(const QString &package, const QString &name, qint64 bytes)
{
    writeFile(package + name, QByteArray(bytes, 'k'));
    QFile xml(package + QStringLiteral("order.xml"));
    ASSERT_TRUE(xml.open(QIODevice::ReadWrite));
    QString text = QString::fromLatin1(xml.readAll());
    const QRegularExpression size(QStringLiteral("(<item id=\"%1\">[\\s\\S]*?<size>)-?\\d+(</size>)")
                                      .arg(QRegularExpression::escape(name)));
    ASSERT_TRUE(size.match(text).hasMatch()) << name.toStdString();
    text.replace(size, QStringLiteral("\\1%1\\2").arg(bytes));
    xml.resize(0);
    xml.seek(0);
    xml.write(text.toLatin1());
}

// No text the user is shown may carry a password of the settings.
void expectNoPassword(const QStringList &texts)
{
    for (const QString &text : texts)
        for (const char *password : {"ftp-heslo-42", "http heslo&1"})
            EXPECT_FALSE(text.contains(QLatin1String(password))) << text.toStdString();
}

TEST_F(TransferFaults, ServerKilledDuringTheSecondOrderLeavesTheFirstSentAndTheRerunSendsOnlyTheRest)
{
    const int first = confirmedOrder(2);
    const int second = confirmedOrder(3);
    const QStringList names = itemFiles(second);
    growItem(package(second), names[1], 6 * 1024 * 1024);
    bool killed = false;
    observer.onFileProgress = [&](qint64 done) {
        if (!killed && done > 1024 * 1024) {
            killed = true;
            ftp.kill();
        }
    };
    auto e = engine();
    EXPECT_EQ(e->run(), TransferEngine::RunResult::Error);
    ASSERT_TRUE(killed);
    ASSERT_EQ(ui.shown.size(), 1);
    EXPECT_EQ(ui.shown[0].kind, QStringLiteral("error"));
    expectNoPassword(ui.texts());
    EXPECT_EQ(observer.operations.last(), QStringLiteral("Operace přerušena"));
    EXPECT_EQ(column(first, "Status").toInt(), 2);
    EXPECT_EQ(column(second, "Status").toInt(), 1);
    EXPECT_EQ(column(second, "IDCentra").toInt(), 5002);
    EXPECT_EQ(count("offline/finish"), 1);

    // The laboratory is back: no new number for anyone, only the second order's
    // files that are missing or cut off, and the first order is not touched.
    observer.onFileProgress = {};
    ftp.restart();
    master(QStringLiteral("FTPPORT"), QString::number(ftp.port()));
    e->loadSettings();
    ui.clear();
    const int requestsBefore = int(lab.requests().size());
    const int storedBefore = int(stored().size());
    EXPECT_EQ(e->run(), TransferEngine::RunResult::Succeeded) << ui.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(ui.texts(), QStringList{TransferEngine::runSucceededText()});
    EXPECT_EQ(count("offline/new"), 2);
    EXPECT_EQ(stored().mid(storedBefore), (QStringList{names[1], names[2]}));
    for (const LabStandIn::Request &r : lab.requests().mid(requestsBefore))
        EXPECT_EQ(r.query("zakazka"), QStringLiteral("5002")) << r.target.constData();
    EXPECT_EQ(QFileInfo(serverDir(5002) + names[1]).size(), 6 * 1024 * 1024);
    EXPECT_EQ(column(second, "Status").toInt(), 2);
}

TEST_F(TransferFaults, WrongFtpPasswordEndsTheRunBeforeAnyRequest)
{
    const int id = confirmedOrder(1);
    master(QStringLiteral("FTPPASSWORD"), scrambled(QStringLiteral("spatne-heslo")));
    auto e = engine();
    EXPECT_EQ(e->run(), TransferEngine::RunResult::Error);
    EXPECT_EQ(ui.texts(QStringLiteral("error")).size(), 1);
    for (const QString &text : ui.texts())
        EXPECT_FALSE(text.contains(QLatin1String("spatne-heslo"))) << text.toStdString();
    EXPECT_TRUE(lab.requests().isEmpty());
    EXPECT_TRUE(stored().isEmpty());
    EXPECT_EQ(column(id, "Status").toInt(), 1);
    EXPECT_EQ(column(id, "IDCentra").toInt(), 0);
}

TEST_F(TransferFaults, MissingItemFileOfTheSecondOrderKeepsItConfirmedUntilItIsBack)
{
    const int first = confirmedOrder(1);
    const int second = confirmedOrder(2);
    const QString missing = package(second) + itemFiles(second)[0];
    const QString aside = pictures.filePath(QStringLiteral("aside"));
    ASSERT_TRUE(QFile::rename(missing, aside));
    auto e = engine();
    EXPECT_EQ(e->run(), TransferEngine::RunResult::Error);
    ASSERT_EQ(ui.texts(QStringLiteral("error")).size(), 1);
    EXPECT_TRUE(ui.texts(QStringLiteral("error"))[0].contains(QDir::toNativeSeparators(missing)));
    EXPECT_EQ(column(first, "Status").toInt(), 2);
    EXPECT_EQ(column(second, "Status").toInt(), 1);
    EXPECT_EQ(count("offline/finish"), 1);
    EXPECT_FALSE(QFileInfo::exists(serverDir(5002) + itemFiles(second)[0]));

    ASSERT_TRUE(QFile::rename(aside, missing));
    ui.clear();
    EXPECT_EQ(e->run(), TransferEngine::RunResult::Succeeded);
    EXPECT_EQ(count("offline/new"), 2);
    EXPECT_EQ(column(second, "Status").toInt(), 2);
}

// The command line is where a damaged setting meets a user without the window.
TEST_F(TransferFaults, PortThatIsNotANumberIsReportedAndNothingIsContacted)
{
    confirmedOrder(1);
    struct Case {
        bool inMaster;
        const char *key, *value;
    } cases[] = {{true, "FTPPORT", "21x"}, {false, "HTTPPROXYPORT", "proxy"}};
    dm->SetConfig(QStringLiteral("HTTPPROXYSERVER"), QStringLiteral("127.0.0.1"));
    for (const Case &c : cases) {
        if (c.inMaster) {
            master(QLatin1String(c.key), QLatin1String(c.value));
        } else {
            dm->SetConfig(QStringLiteral("HTTPUSEPROXY"), QStringLiteral("True"));
            dm->SetConfig(QLatin1String(c.key), QLatin1String(c.value));
        }
        for (const char *command : {"test", "run"}) {
            QProcess p;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("PIXLANE_HOME"), home.path());
            p.setProcessEnvironment(env);
            p.start(QStringLiteral(PIXLANE_CLI_PROGRAM), {QStringLiteral("transfer"), QLatin1String(command)});
            ASSERT_TRUE(p.waitForFinished(60000));
            const QString err = QString::fromUtf8(p.readAllStandardError());
            EXPECT_EQ(p.exitCode(), 2) << command << ": " << err.toStdString();
            EXPECT_TRUE(err.contains(QStringLiteral("'%1' není platná celočíselná hodnota").arg(QLatin1String(c.value))))
                << command << ": " << err.toStdString();
        }
        master(QStringLiteral("FTPPORT"), QString::number(ftp.port()));
    }
    EXPECT_TRUE(ftp.log().isEmpty());
    EXPECT_TRUE(lab.requests().isEmpty());
}

// Each file of an order follows the one before at once: the libcurl of Debian 12
// can sit a whole second between the reply to EPSV and the connect of the data
// connection when it is left to wait on its own.
TEST_F(TransferFaults, FilesFollowEachOtherWithoutPauses)
{
    const int id = confirmedOrder(12);
    for (const QString &name : itemFiles(id))
        growItem(package(id), name, 3 * 1024 * 1024);

    struct Timing : TransferObserver {
        QElapsedTimer clock;
        qint64 start = -1;
        QList<qint64> milliseconds; // of each file, from its check to its last byte
        void operation(const QString &text) override
        {
            if (text == QStringLiteral("Odesílám soubor"))
                start = clock.elapsed();
        }
        void transferEnded() override
        {
            if (start >= 0)
                milliseconds << clock.elapsed() - start;
            start = -1;
        }
    } timing;
    timing.clock.start();
    TransferEngine e(*dm, archiv, &timing);
    e.loadSettings();
    EXPECT_EQ(e.run(), TransferEngine::RunResult::Succeeded);
    EXPECT_EQ(ui.texts(), QStringList{TransferEngine::runSucceededText()});
    // One login for the whole run: every file rides on the same control connection.
    EXPECT_EQ(ftp.log().filter(QRegularExpression(QStringLiteral("^USER "))).size(), 1);
    ASSERT_EQ(timing.milliseconds.size(), 13);
    // One slow file may be the machine's doing; a pause of a second in several is not.
    QStringList times;
    for (qint64 ms : timing.milliseconds)
        times << QString::number(ms);
    const auto slow = std::count_if(timing.milliseconds.cbegin(), timing.milliseconds.cend(), [](qint64 ms) { return ms >= 900; });
    EXPECT_LE(slow, 1) << times.join(QLatin1Char(' ')).toStdString();
}

} // namespace
