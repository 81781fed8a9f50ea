/*
 * Exercises LabFtp and LabHttp directly against the fixture's FTP server and LabStandIn, without
 * the transfer engine. settings() fills only the laboratory URL and the FTP host, port and login,
 * so the HTTP user stays empty and no authentication is sent. localFile() writes content into a
 * temporary folder and returns its path for uploads.
 */
#include "LabNet.h"
#include "TransferFixture.h"

namespace {

class LabNetTest : public TransferFixture
{
protected:
    QTemporaryDir local;
    ConnectionSettings settings()
    {
        ConnectionSettings s;
        s.url = lab.url();
        s.ftpHost = QStringLiteral("127.0.0.1");
        s.ftpPort = ftp.port();
        s.ftpUser = QLatin1String(kFtpUser);
        s.ftpPassword = QLatin1String(kFtpPassword);
        return s;
    }
    QString localFile(const QString &name, const QByteArray &content)
    {
        Pictures::writeText(local.filePath(name), content);
        return local.filePath(name);
    }
};

TEST_F(LabNetTest, FtpDirectoriesFilesAndSizes)
{
    // The directory is created beforehand, because changeDir never creates one.
    QDir().mkpath(ftp.home() + QStringLiteral("upload/77"));
    LabFtp session(settings());
    session.connect();
    session.changeDir(QStringLiteral("/upload/"));
    // A relative name is appended to the current directory. currentDir() reports it without a
    // trailing slash.
    session.changeDir(QStringLiteral("77"));
    EXPECT_EQ(session.currentDir(), QStringLiteral("/upload/77"));

    QList<qint64> progress;
    session.setProgress([&](qint64 done, qint64) { progress << done; });
    // 3 MiB plus 17 bytes is an uneven size. The last progress value must equal it exactly.
    const QByteArray big(3 * 1024 * 1024 + 17, 'x');
    session.store(localFile(QStringLiteral("a.bin"), big), QStringLiteral("o1.jpg"));
    EXPECT_EQ(Pictures::read(ftp.home() + QStringLiteral("upload/77/o1.jpg")), big);
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_EQ(progress.last(), big.size());
    // A file of the same name is replaced.
    session.store(localFile(QStringLiteral("b.bin"), "kratky"), QStringLiteral("o1.jpg"));
    EXPECT_EQ(Pictures::read(ftp.home() + QStringLiteral("upload/77/o1.jpg")), QByteArray("kratky"));
    EXPECT_EQ(session.size(QStringLiteral("o1.jpg")), 6);
    // size() returns -1 for a file that does not exist on the server instead of throwing.
    EXPECT_EQ(session.size(QStringLiteral("chybi.jpg")), -1);

    session.retrieve(QStringLiteral("o1.jpg"), local.filePath(QStringLiteral("zpet.jpg")));
    EXPECT_EQ(Pictures::read(local.filePath(QStringLiteral("zpet.jpg"))), QByteArray("kratky"));
    // A failed download leaves nothing behind.
    EXPECT_THROW(session.retrieve(QStringLiteral("chybi.jpg"), local.filePath(QStringLiteral("nic.jpg"))), LabNetError);
    EXPECT_FALSE(QFileInfo::exists(local.filePath(QStringLiteral("nic.jpg"))));

    session.changeDir(QStringLiteral(".."));
    EXPECT_EQ(session.currentDir(), QStringLiteral("/upload"));
    // A missing directory is an error, is never made, and the current one stays.
    EXPECT_THROW(session.changeDir(QStringLiteral("78")), LabNetError);
    EXPECT_EQ(session.currentDir(), QStringLiteral("/upload"));
    EXPECT_FALSE(QFileInfo::exists(ftp.home() + QStringLiteral("upload/78")));
    EXPECT_TRUE(ftp.log().filter(QStringLiteral("MKD")).isEmpty());
    // One login for the whole session.
    EXPECT_EQ(ftp.log().filter(QStringLiteral("USER ")).size(), 1);
}

TEST_F(LabNetTest, AbortEndsTheTransferInFlight)
{
    LabFtp session(settings());
    session.connect();
    // The callback aborts from inside the transfer as soon as any bytes are reported. The 8 MiB
    // file keeps the upload running long enough for that.
    session.setProgress([&](qint64 done, qint64) {
        if (done > 0)
            session.abort();
    });
    const QByteArray big(8 * 1024 * 1024, 'y');
    try {
        session.store(localFile(QStringLiteral("big.bin"), big), QStringLiteral("big.bin"));
        FAIL() << "not aborted";
    } catch (const LabNetError &e) {
        EXPECT_TRUE(e.aborted());
    }
    // The session goes on after a new login.
    session.setProgress({});
    session.connect();
    session.store(localFile(QStringLiteral("small.bin"), "abc"), QStringLiteral("small.bin"));
    EXPECT_EQ(Pictures::read(ftp.home() + QStringLiteral("small.bin")), QByteArray("abc"));
}

TEST_F(LabNetTest, HttpRepliesAreReturnedAsTheyCame)
{
    // LabHttp returns the 301 and the 406 as replies, not as errors. The recorded paths show the
    // redirect target was never requested.
    lab.setHandler([](const LabStandIn::Request &r) -> LabStandIn::Reply {
        if (r.path() == "go")
            return {301, "moved", "/lab/elsewhere"};
        return {406, "ne"};
    });
    ConnectionSettings s = settings();
    LabHttp http(s);
    const LabHttp::Reply moved = http.get(QStringLiteral("go"));
    EXPECT_EQ(moved.status, 301);
    const LabHttp::Reply refused = http.get(QStringLiteral("offline/test_center"), {{QStringLiteral("center"), QStringLiteral("a b&c")}});
    EXPECT_EQ(refused.status, 406);
    EXPECT_EQ(refused.body, QByteArray("ne"));
    EXPECT_EQ(lab.paths(), (QList<QByteArray>{"go", "offline/test_center"}));
    // In the query value a blank becomes %20 and '&' becomes %26, so it does not split into a
    // second parameter.
    EXPECT_EQ(lab.requests()[1].target, "offline/test_center?center=a%20b%26c");
    EXPECT_TRUE(lab.requests()[0].authorization.isEmpty()); // no HTTP user, no authentication

    // Nobody listening: an error that names the request, not a reply.
    s.url = QStringLiteral("http://127.0.0.1:9/lab/");
    LabHttp dead(s);
    EXPECT_THROW(dead.get(QStringLiteral("offline/new")), LabNetError);
}

} // namespace
