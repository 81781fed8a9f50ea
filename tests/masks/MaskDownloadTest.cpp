/*
 * Exercises MaskDownloader against the fixture's real FTP server, one mask at a time through
 * DownloadMask and in batches through DownloadMasks. DownloadMask throws PixlaneError when it
 * refuses or fails a mask. DownloadMasks returns the failed IDs and shows one error message. Each
 * test lays out server files with serverFile and write and a catalogue row with setMask, then
 * checks the mask folder with entries and read, the server's command log with commands, and the
 * observer's progress record.
 */
#include "MaskInstallFixture.h"

#include <QFileInfo>

namespace
{

class MaskDownload : public MaskFixture
{
protected:
    // The downloader is built anew for every test, after the base SetUp, and it holds the
    // fixture's observer by pointer. Progress callbacks set on observer within a test therefore
    // reach it.
    void SetUp() override
    {
        MaskFixture::SetUp();
        // The fixture's settings point at the test server only now.
        downloaderPtr = std::make_unique<MaskDownloader>(*dm, LoadConnectionSettings(*dm), &observer);
    }
    MaskDownloader &masks() { return *downloaderPtr; }
    std::unique_ptr<MaskDownloader> downloaderPtr;
};

TEST_F(MaskDownload, ArrivesUnderATemporaryNameAndIsRenamedWhenComplete)
{
    const QByteArray data = bytes(3 * 1024 * 1024);
    write(serverFile(11, QStringLiteral("podzim.png")), data);
    setMask(11, QStringLiteral("podzim.png"), data.size());
    const QString target = maskFolder(11) + QStringLiteral("/podzim.png");
    bool targetSeenEarly = false;
    QStringList seenWhileReceiving;
    // Samples the folder while bytes arrive. A report with done <= 0 comes before any data and is
    // skipped. targetSeenEarly latches true if the final name ever appears, and only the first
    // snapshot of the folder is kept.
    observer.onFileProgress = [&](qint64 done) {
        if (done <= 0)
            return;
        targetSeenEarly = targetSeenEarly || QFileInfo::exists(target);
        if (seenWhileReceiving.isEmpty())
            seenWhileReceiving = entries(11);
    };

    masks().DownloadMask(11, QStringLiteral("podzim.png"), data.size());

    EXPECT_FALSE(targetSeenEarly);
    // If no report had done > 0, there is no snapshot, and first() below would be invalid, so the
    // test stops here.
    ASSERT_FALSE(seenWhileReceiving.isEmpty());
    EXPECT_TRUE(seenWhileReceiving.first().startsWith(QStringLiteral(".pixlane-download-")))
        << seenWhileReceiving.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(read(target), data);
    EXPECT_EQ(entries(11), QStringList{QStringLiteral("podzim.png")}); // no work file left
    // Anonymous and passive, in the mask's own directory.
    const QStringList log = ftp.log();
    // The log holds the raw command lines, so the login is checked by exact text.
    EXPECT_TRUE(log.contains(QStringLiteral("USER Anonymous"))) << log.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("PASS ") + Updates::anonymousPassword()));
    // At least one of EPSV or PASV was sent, and neither active-mode command was, so the transfer
    // was passive.
    EXPECT_FALSE(commands({QStringLiteral("EPSV"), QStringLiteral("PASV")}).isEmpty());
    EXPECT_TRUE(commands({QStringLiteral("PORT"), QStringLiteral("EPRT")}).isEmpty());
    const QStringList cwd = commands({QStringLiteral("CWD")});
    // Only the last CWD counts, and startsWith also accepts a trailing slash after the ID.
    EXPECT_TRUE(!cwd.isEmpty() && cwd.last().startsWith(QStringLiteral("CWD /Download/Masky/11")))
        << cwd.join(QLatin1Char('|')).toStdString();
    // Exactly one RETR, by the bare name, relative to the mask's directory.
    EXPECT_EQ(commands({QStringLiteral("RETR")}), QStringList{QStringLiteral("RETR podzim.png")});
    EXPECT_TRUE(observer.operations.contains(MaskDownloader::settingFolderText()));
    EXPECT_TRUE(observer.operations.contains(MaskDownloader::receivingText()));
    // The overall maximum is the catalogue size, 3145728 bytes here.
    EXPECT_EQ(observer.totalMaximum, data.size());
    EXPECT_TRUE(observer.objects.contains(QStringLiteral("podzim.png")));
}

TEST_F(MaskDownload, AFileOfTheRightSizeIsNotFetchedAgain)
{
    const QByteArray data = bytes(5000);
    // The server's copy uses seed 'k', so a refetch would change the local bytes checked below.
    write(serverFile(12, QStringLiteral("zima.png")), bytes(5000, 'k'));
    setMask(12, QStringLiteral("zima.png"), data.size());
    // Present already, in another letter case.
    write(maskFolder(12) + QStringLiteral("/ZIMA.PNG"), data);

    masks().DownloadMask(12, QStringLiteral("zima.png"), data.size());

    EXPECT_EQ(read(maskFolder(12) + QStringLiteral("/ZIMA.PNG")), data);
    EXPECT_EQ(entries(12), QStringList{QStringLiteral("ZIMA.PNG")});
    // Not even USER is sent, so the size check on the existing file happens before any connection.
    EXPECT_TRUE(commands({QStringLiteral("USER"), QStringLiteral("RETR")}).isEmpty()); // no login even
}

TEST_F(MaskDownload, AWrongSizedLeftoverIsReplacedInItsPlace)
{
    const QByteArray data = bytes(8000);
    write(serverFile(13, QStringLiteral("jaro.jpg")), data);
    setMask(13, QStringLiteral("jaro.jpg"), data.size());
    // An interrupted download of earlier times, and a work file a crash left.
    write(maskFolder(13) + QStringLiteral("/Jaro.JPG"), bytes(3000, 'z'));
    write(maskFolder(13) + QStringLiteral("/.pixlane-download-abc123"), bytes(10));

    masks().DownloadMask(13, QStringLiteral("jaro.jpg"), data.size());

    // The fresh file takes the existing name, Jaro.JPG, and the stale work file is gone.
    EXPECT_EQ(entries(13), QStringList{QStringLiteral("Jaro.JPG")});
    EXPECT_EQ(read(maskFolder(13) + QStringLiteral("/Jaro.JPG")), data);
    // CheckInstalledMasks recomputes INSTALOVANO from the folder, and 1 marks mask 13 as
    // installed.
    CheckInstalledMasks(*dm);
    EXPECT_EQ(flag(13).toInt(), 1);
}

TEST_F(MaskDownload, ALinkOrFolderInThePlaceOfTheBackgroundStaysAndRefusesTheMask)
{
    const QByteArray data = bytes(4000);
    write(serverFile(14, QStringLiteral("leto.png")), data);
    setMask(14, QStringLiteral("leto.png"), data.size());
    const QString outside = pictures.filePath(QStringLiteral("uzivatel.png"));
    write(outside, bytes(100, 'u'));
    QDir().mkpath(maskFolder(14));
    // The background's name is a link to a file outside the masks folder.
    ASSERT_TRUE(QFile::link(outside, maskFolder(14) + QStringLiteral("/leto.png")));

    // The download is refused before any RETR. The link's target keeps its 100 'u' bytes, and the
    // link itself stays.
    EXPECT_THROW(masks().DownloadMask(14, QStringLiteral("leto.png"), data.size()), PixlaneError);
    EXPECT_EQ(read(outside), bytes(100, 'u'));
    EXPECT_TRUE(QFileInfo(maskFolder(14) + QStringLiteral("/leto.png")).isSymLink());
    EXPECT_TRUE(commands({QStringLiteral("RETR")}).isEmpty());

    // A mask folder that is a link leads outside the masks folder: nothing is written there.
    write(serverFile(15, QStringLiteral("leto.png")), data);
    setMask(15, QStringLiteral("leto.png"), data.size());
    QDir().mkpath(MaskFolder::rootIn(home.path()));
    // Here the mask folder itself is a link into pictures, so any write there would land outside
    // the masks root.
    ASSERT_TRUE(QFile::link(pictures.path(), maskFolder(15)));
    EXPECT_THROW(masks().DownloadMask(15, QStringLiteral("leto.png"), data.size()), PixlaneError);
    EXPECT_FALSE(QFileInfo::exists(pictures.filePath(QStringLiteral("leto.png"))));
}

TEST_F(MaskDownload, AFileWhoseSizeDiffersFromTheCatalogueIsNotKept)
{
    // The server holds 6001 bytes while the catalogue says 6000.
    write(serverFile(16, QStringLiteral("vetsi.png")), bytes(6001));
    setMask(16, QStringLiteral("vetsi.png"), 6000);
    EXPECT_THROW(masks().DownloadMask(16, QStringLiteral("vetsi.png"), 6000), PixlaneError);
    // Neither the received file nor a work file stays behind.
    EXPECT_TRUE(entries(16).isEmpty()) << entries(16).join(QLatin1Char(' ')).toStdString();
}

TEST_F(MaskDownload, TheBatchGoesOnAfterAFailureAndReportsAllFailuresOnce)
{
    // The demo catalogue's mask 1 is on the server, 5 is not; 7 names a path; 99 does not exist.
    const qint64 size1 =
        Sql::scalar(dm->masterDb(), QStringLiteral("select PODKLAD_VELIKOST from maska where ID=1"))
            .toLongLong();
    write(serverFile(1, QStringLiteral("vanoce.png")), bytes(size1));
    // A background name with path parts, which is refused without fetching.
    setMask(7, QStringLiteral("../../Master.mdb"), 100);
    setName(7, QStringLiteral("Zlá maska"));

    // The failures come before and after the one success, so the batch must go on past each of
    // them.
    const QList<int> failed = masks().DownloadMasks({5, 1, 7, 99});

    // Failed IDs come back in the order they were asked for.
    EXPECT_EQ(failed, (QList<int>{5, 7, 99}));
    EXPECT_EQ(read(maskFolder(1) + QStringLiteral("/vanoce.png")), bytes(size1));
    // All three failures share a single message.
    ASSERT_EQ(ui.shown.size(), 1) << ui.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(ui.shown.first().kind, QStringLiteral("error"));
    const QString text = ui.shown.first().text;
    EXPECT_TRUE(text.startsWith(MaskInstall::batchFailedText({}))) << text.toStdString();
    // Named masks appear with their Czech name in quotes. Mask 99 has no row, so it appears by
    // number only.
    for (const char *named : {"maska 5 „Kalendář“", "maska 7 „Zlá maska“", "maska 99"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(named))) << named << ": " << text.toStdString();
    // The trailing space keeps the check to mask 1 itself.
    EXPECT_FALSE(text.contains(QStringLiteral("maska 1 "))) << text.toStdString();
    EXPECT_TRUE(text.contains(MaskInstall::refusedNameText(7, QStringLiteral("../../Master.mdb"))));
    // The refused mask was never asked for, and nothing was written outside its folder.
    EXPECT_EQ(commands({QStringLiteral("RETR")}), QStringList{QStringLiteral("RETR vanoce.png")});
    EXPECT_FALSE(QFileInfo::exists(maskFolder(7)));

    CheckInstalledMasks(*dm);
    // Only the downloaded mask is marked installed. 5 and 7 stay 0.
    EXPECT_EQ(flag(1).toInt(), 1);
    EXPECT_EQ(flag(5).toInt(), 0);
    EXPECT_EQ(flag(7).toInt(), 0);
}

TEST_F(MaskDownload, NoServerReportsEveryMaskOnce)
{
    // The server is stopped before the batch, so every fetch fails to connect.
    ftp.kill();
    const QList<int> failed = masks().DownloadMasks({1, 2, 3});
    // Mask 3 has no background: there is nothing to fetch, so it cannot fail.
    EXPECT_EQ(failed, (QList<int>{1, 2}));
    // One error message covers both failures.
    ASSERT_EQ(ui.texts(QStringLiteral("error")).size(), 1);
    EXPECT_TRUE(
        ui.texts(QStringLiteral("error")).first().contains(QStringLiteral("maska 2 „Pozdrav z dovolené“")));
}

} // namespace
