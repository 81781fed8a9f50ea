/*
 * Exercises the program's utility functions with fixed inputs: XML escaping, size formatting in
 * the Czech locale, the semicolon byte-list codec and its error, the running-key scrambler and the
 * loading of its keys from an ini file. It also covers copying and deleting with result codes,
 * removal that never follows links, and starting programs. The ShellFiles fixture gives each test
 * a fresh temporary folder and a ScriptedInteraction whose queued answers reply to prompts and
 * whose recorded texts show what the user was told.
 */
#include "Crypt32.h"
#include "FifoGuard.h"
#include "PixlaneError.h"
#include "ScriptedInteraction.h"
#include "Utils.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include <sys/mount.h>
#include <sys/stat.h>

namespace {

TEST(XmlEscape, EscapesAmpersandFirstAndKeepsTheRest)
{
    EXPECT_EQ(XmlEscape(QStringLiteral("&lt;")), QStringLiteral("&amp;lt;"));
    EXPECT_EQ(XmlEscape(QStringLiteral("Novák & syn")), QStringLiteral("Novák &amp; syn"));
    // Each of < > " ' becomes its entity exactly once. Escaping & after the others would turn the
    // produced &lt; into &amp;lt;.
    EXPECT_EQ(XmlEscape(QStringLiteral("<a href=\"x\">'b'</a>")),
              QStringLiteral("&lt;a href=&quot;x&quot;&gt;&apos;b&apos;&lt;/a&gt;"));
    // Carriage return, line feed, tab and accented letters pass through unchanged.
    EXPECT_EQ(XmlEscape(QStringLiteral("řádek\r\ndva\ttab")), QStringLiteral("řádek\r\ndva\ttab"));
    EXPECT_EQ(XmlEscape(QString()), QString());
}

TEST(FormatSize, CzechRegionalFormat)
{
    const QLocale cs(QLocale::Czech, QLocale::CzechRepublic);
    // The Czech locale uses a comma for decimals and a no-break space to group thousands, so 1024
    // reads "1 024,00".
    const QString nbsp(QChar(0x00A0));
    struct Case {
        qint32 bytes;
        QString text;
    } cases[] = {
        {0, QStringLiteral("0,00   B")},
        {-5, QStringLiteral("-5,00   B")},
        {512, QStringLiteral("512,00   B")},
        {1024, QStringLiteral("1") + nbsp + QStringLiteral("024,00   B")},
        {1025, QStringLiteral("1,00 kB")},
        {1536, QStringLiteral("1,50 kB")},
        {1048576, QStringLiteral("1") + nbsp + QStringLiteral("024,00 kB")},
        {1048577, QStringLiteral("1,00 MB")},
        {1234567, QStringLiteral("1,18 MB")},
        {2147483647, QStringLiteral("2") + nbsp + QStringLiteral("048,00 MB")},
    };
    // A unit is left behind only above 1024 of it. So 1024 B stays in bytes, 1025 B becomes 1,00
    // kB, and 1234567 / 1048576 = 1,177 prints as 1,18 MB. The largest qint32 rounds up to 2
    // 048,00 MB.
    for (const Case &c : cases)
        EXPECT_EQ(FormatSize(c.bytes, cs), c.text) << c.bytes;
}

TEST(FormatSize, SixtyFourBitSizesBeyondTwoGigabytes)
{
    const QLocale cs(QLocale::Czech, QLocale::CzechRepublic);
    const QString nbsp(QChar(0x00A0));
    struct Case {
        qint64 bytes;
        QString text;
    } cases[] = {
        {1536, QStringLiteral("1,50 kB")},
        {Q_INT64_C(2147483648), QStringLiteral("2") + nbsp + QStringLiteral("048,00 MB")},
        {Q_INT64_C(2516582400), QStringLiteral("2") + nbsp + QStringLiteral("400,00 MB")}, // 300 × 8 MB
        {Q_INT64_C(6000000000), QStringLiteral("5") + nbsp + QStringLiteral("722,05 MB")},
    };
    // The 64-bit variant stays in MB even at thousands of them: 6000000000 / 1048576 = 5722,046
    // prints as 5 722,05 MB.
    for (const Case &c : cases)
        EXPECT_EQ(FormatSize64(c.bytes, cs), c.text) << c.bytes;
}

TEST(ByteList, EncodesEveryByteWithTrailingSemicolon)
{
    // Each byte is written as its unsigned decimal value followed by a semicolon, so 0xFF gives
    // 255 and ';' itself gives 59.
    EXPECT_EQ(StrToByteList("AB"), QStringLiteral("65;66;"));
    EXPECT_EQ(StrToByteList(QByteArray()), QString());
    EXPECT_EQ(StrToByteList(QByteArray("\x00;\xff", 3)), QStringLiteral("0;59;255;"));
}

TEST(ByteList, DecodesAndIgnoresTheRest)
{
    struct Case {
        const char *list;
        QByteArray bytes;
    } cases[] = {
        {"65;66;", "AB"}, {"65;66", "A"}, {"", ""}, {"no separators", ""}, {"0;59;255;", QByteArray("\x00;\xff", 3)},
        {"321;", "A"}, // only the low 8 bits count
    };
    // Only items closed by a semicolon count, so "65;66" gives just "A", and text with no
    // semicolon gives nothing. An item above 255 keeps its low byte: 321 − 256 = 65, which is 'A'.
    for (const Case &c : cases)
        EXPECT_EQ(ByteListToStr(QString::fromLatin1(c.list)), c.bytes) << c.list;
}

TEST(ByteList, DamagedListRaisesAClearError)
{
    // A non-number item, an empty item, and digits broken by a space and a letter must each throw
    // a PixlaneError carrying the Czech phrase checked below.
    for (const char *bad : {"65;x;", ";", "6 5x;66;"}) {
        try {
            ByteListToStr(QString::fromLatin1(bad));
            ADD_FAILURE() << "no error for " << bad;
        } catch (const PixlaneError &e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8("není platná"))) << e.what();
        }
    }
}

TEST(Scrambler, RoundTripsAnyBytes)
{
    const ScramblerKeys k;
    QByteArray all;
    for (int i = 0; i < 256; ++i)
        all.append(char(i));
    // The inputs cover empty data, plain text, zero bytes with 0xFF and ';', and all 256 byte
    // values. Length must be kept, and decrypting must restore every byte.
    for (const QByteArray &text : {QByteArray(), QByteArray("heslo"), QByteArray("\x00\x00\xff;", 4), all}) {
        const QByteArray scrambled = Encrypt(text, k.startKey, k.multiplier, k.addend);
        EXPECT_EQ(scrambled.size(), text.size());
        EXPECT_EQ(Decrypt(scrambled, k.startKey, k.multiplier, k.addend), text);
        // Only texts longer than three bytes are required to change visibly.
        if (text.size() > 3)
            EXPECT_NE(scrambled, text);
    }
    // A password with Czech letters, a semicolon and a digit must survive scrambling and
    // unscrambling, and an empty password scrambles to an empty string.
    EXPECT_EQ(UnscramblePassword(ScramblePassword(QStringLiteral("Žluťoučký kůň;0"), k), k),
              QStringLiteral("Žluťoučký kůň;0"));
    EXPECT_EQ(ScramblePassword(QString(), k), QString());
}

TEST(Scrambler, FollowsTheRunningKey)
{
    // Worked by hand: key 0x1234 -> first byte XOR 0x12; next key = (c + key) * m + a.
    const QByteArray out = Encrypt("AA", 0x1234, 3, 1);
    // Traced: 'A' is 0x41, and 0x41 ^ 0x12 = 0x53 (83). The next key is (83 + 4660) × 3 + 1 =
    // 14230 = 0x3796, so the second byte is 0x41 ^ 0x37 = 0x76. The key update uses the output
    // byte, not the input byte.
    const uint8_t c0 = 'A' ^ 0x12;
    const uint32_t key1 = (c0 + 0x1234u) * 3u + 1u;
    EXPECT_EQ(uint8_t(out[0]), c0);
    EXPECT_EQ(uint8_t(out[1]), uint8_t('A' ^ ((key1 >> 8) & 0xFF)));
}

TEST(Scrambler, KeysComeFromTheIniBesideTheProgram)
{
    QTemporaryDir dir;
    QFile ini(dir.filePath(QStringLiteral("Pixlane.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // StartKey and Multiplier are taken as written, while an Addend of 70000 is rejected and the
    // default stays.
    ini.write("[Scrambler]\nStartKey=1\nMultiplier=2\nAddend=70000\n");
    ini.close();
    // load is given the folder with a trailing separator and reads Pixlane.ini inside it.
    const ScramblerKeys k = ScramblerKeys::load(dir.path() + QLatin1Char('/'));
    EXPECT_EQ(k.startKey, 1u);
    EXPECT_EQ(k.multiplier, 2u);
    EXPECT_EQ(k.addend, ScramblerKeys().addend); // out of range keeps the default
}

class ShellFiles : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    ScriptedInteraction ui;

    // Missing parent folders are made first, so a nested name such as "TRANSFER/15/order.xml"
    // needs only one call.
    QString make(const QString &name, const QByteArray &content)
    {
        const QString path = dir.filePath(name);
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(content);
        return path;
    }
    static QByteArray read(const QString &path)
    {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
};

TEST_F(ShellFiles, CopyResultCodes)
{
    const QString src = make(QStringLiteral("a.jpg"), QByteArray(3 << 20, 'x'));
    const QString target = dir.filePath(QStringLiteral("out/o1.jpg"));
    EXPECT_EQ(ShellCopyFiles(src, target, true, false, &ui), ShellOk);
    EXPECT_EQ(read(target).size(), 3 << 20);

    // Replacing asks; a refusal is -1 and leaves the old file.
    make(QStringLiteral("b.jpg"), "new");
    // Each queued answer replies to one prompt. No to replacing returns ShellAborted and keeps the
    // 3 MiB file; Yes overwrites it with "new". Both prompts are recorded as "replace" texts.
    ui.queue(Interaction::Answer::No);
    EXPECT_EQ(ShellCopyFiles(dir.filePath(QStringLiteral("b.jpg")), target, true, false, &ui), ShellAborted);
    EXPECT_EQ(read(target).size(), 3 << 20);
    ui.queue(Interaction::Answer::Yes);
    EXPECT_EQ(ShellCopyFiles(dir.filePath(QStringLiteral("b.jpg")), target, true, false, &ui), ShellOk);
    EXPECT_EQ(read(target), QByteArray("new"));
    EXPECT_EQ(ui.texts(QStringLiteral("replace")).size(), 2);

    // A missing source fails and reports unless told not to.
    ui.clear();
    EXPECT_EQ(ShellCopyFiles(dir.filePath(QStringLiteral("none.jpg")), target, true, false, &ui), ShellFileNotFound);
    EXPECT_EQ(ui.texts(QStringLiteral("error")).size(), 1);
    EXPECT_EQ(ShellCopyFiles(dir.filePath(QStringLiteral("none.jpg")), target, true, true, &ui), ShellFileNotFound);
    EXPECT_EQ(ui.texts(QStringLiteral("error")).size(), 1);
}

TEST_F(ShellFiles, CopiesFoldersOnlyWhenAllowed)
{
    make(QStringLiteral("TRANSFER/15/order.xml"), "<order/>");
    make(QStringLiteral("TRANSFER/15/o3.jpg"), "jpg");
    const QString medium = dir.filePath(QStringLiteral("medium"));
    QDir().mkpath(medium);
    // With the third argument true, a folder source is refused. With false, the folder is copied
    // under medium by its own name, giving medium/15.
    EXPECT_NE(ShellCopyFiles(dir.filePath(QStringLiteral("TRANSFER/15")), medium, true, true, &ui), ShellOk);
    EXPECT_EQ(ShellCopyFiles(dir.filePath(QStringLiteral("TRANSFER/15")), medium, false, true, &ui), ShellOk);
    EXPECT_EQ(read(medium + QStringLiteral("/15/order.xml")), QByteArray("<order/>"));
    EXPECT_EQ(read(medium + QStringLiteral("/15/o3.jpg")), QByteArray("jpg"));
}

TEST_F(ShellFiles, FailedCopyLeavesNothingBehind)
{
    const QString src = make(QStringLiteral("a.jpg"), "data");
    // A file where the target folder should be: the copy cannot be made.
    make(QStringLiteral("blocker"), "not a folder");
    EXPECT_EQ(ShellCopyFiles(src, dir.filePath(QStringLiteral("blocker/o1.jpg")), true, true, &ui), ShellFailed);
    // Only a.jpg and blocker may remain, so no partial or temporary file is left beside them, and
    // the silent call shows nothing.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
    EXPECT_TRUE(ui.shown.isEmpty());
}

TEST_F(ShellFiles, FailureOnTheTargetSideNamesTheTargetFolderAndWhy)
{
    // A read-only and a full folder, made with a small tmpfs (needs root).
    struct Case {
        const char *name;
        unsigned long flags;
        int code;
        QString reason;
    } cases[] = {
        {"readOnly", MS_RDONLY, ShellAccessDenied, QStringLiteral("nelze zapisovat")},
        {"full", 0, ShellDiskFull, QStringLiteral("není dost místa")},
    };
    // A 64 KiB source cannot fit into a 16 KiB tmpfs, so the full case fails for lack of space.
    // The read-only mount fails on permission instead.
    const QString src = make(QStringLiteral("a.jpg"), QByteArray(64 * 1024, 'x'));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = dir.filePath(QLatin1String(c.name));
        QDir().mkpath(folder);
        // Without the right to mount, the whole test is skipped rather than failed.
        if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", c.flags, "size=16k") != 0)
            GTEST_SKIP() << "a tmpfs cannot be mounted here (not root?)";
        // The guard unmounts when each iteration ends, including when an ASSERT returns early, so
        // the temporary folder can still be deleted.
        struct Unmount {
            QByteArray path;
            ~Unmount() { ::umount(path.constData()); }
        } unmount{QFile::encodeName(folder)};
        ui.clear();
        EXPECT_EQ(ShellCopyFiles(src, folder + QStringLiteral("/o1.jpg"), true, false, &ui), c.code);
        const QStringList errors = ui.texts(QStringLiteral("error"));
        ASSERT_EQ(errors.size(), 1);
        // The single error must name the target folder. "složk" matches the inflected forms of the
        // Czech word, and the path must appear exactly as passed.
        EXPECT_TRUE(errors.first().contains(QStringLiteral("složk")) && errors.first().contains(folder))
            << errors.first().toStdString();
        EXPECT_TRUE(errors.first().contains(c.reason)) << errors.first().toStdString();
        // No partial o1.jpg may remain inside the mounted folder.
        EXPECT_TRUE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    }
}

TEST_F(ShellFiles, FifoIsRefusedWithoutWaiting)
{
    const QString fifo = dir.filePath(QStringLiteral("roura.jpg"));
    // Opening a FIFO for reading waits for a writer, so a copy that opened it would hang. The copy
    // must be refused within two seconds and create no target.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    FifoGuard guard(QFile::encodeName(fifo));
    QElapsedTimer clock;
    clock.start();
    EXPECT_NE(ShellCopyFiles(fifo, dir.filePath(QStringLiteral("out/o1.jpg")), true, true, &ui), ShellOk);
    EXPECT_LT(clock.elapsed(), 2000);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("out/o1.jpg"))));
}

TEST_F(ShellFiles, DeleteResultCodes)
{
    make(QStringLiteral("pkg/order.xml"), "x");
    const QString pkg = dir.filePath(QStringLiteral("pkg"));
    // With the second argument true, the call asks first: No returns ShellAborted and keeps the
    // folder. Without asking, the folder is removed, and removing it again gives
    // ShellFileNotFound.
    ui.queue(Interaction::Answer::No);
    EXPECT_EQ(ShellDeleteFiles(pkg, true, &ui), ShellAborted);
    EXPECT_TRUE(QFileInfo::exists(pkg));
    EXPECT_EQ(ShellDeleteFiles(pkg, false, &ui), ShellOk);
    EXPECT_FALSE(QFileInfo::exists(pkg));
    EXPECT_EQ(ShellDeleteFiles(pkg, false, &ui), ShellFileNotFound);
}

// Every removal takes a link away as a link: what it leads to stays, whether the
// link is the path given (with or without a trailing separator) or lies inside it.
TEST_F(ShellFiles, RemovalNeverFollowsALink)
{
    const QString outside = dir.filePath(QStringLiteral("outside"));
    const QString sentinel = make(QStringLiteral("outside/keep.txt"), "the user's");
    const QString link = dir.filePath(QStringLiteral("link"));
    const QString tree = dir.filePath(QStringLiteral("tree"));
    auto linkAt = [&](const QString &path) {
        QDir().mkpath(QFileInfo(path).path());
        ASSERT_TRUE(QFile::link(outside, path));
    };
    struct Case {
        const char *what;
        QString removed;
        std::function<void()> arrange;
        std::function<bool()> remove;
    };
    // With a trailing separator the path resolves through the link to outside. These cases check
    // that the link itself goes and the folder behind it stays.
    const Case cases[] = {
        {"the link itself", link, [&] { linkAt(link); }, [&] { return RemoveTreeNoFollow(link); }},
        {"the link with a separator", link, [&] { linkAt(link); },
         [&] { return RemoveTreeNoFollow(link + QLatin1Char('/')); }},
        {"shell delete of the link with a separator", link, [&] { linkAt(link); },
         [&] { return ShellDeleteFiles(link + QLatin1Char('/'), false, &ui) == ShellOk; }},
        {"a link inside a tree", tree,
         [&] {
             make(QStringLiteral("tree/order.xml"), "x");
             linkAt(tree + QStringLiteral("/sub/inner"));
         },
         [&] { return RemoveTreeNoFollow(tree); }},
        {"shell delete of a tree with a link", tree, [&] { linkAt(tree + QStringLiteral("/inner")); },
         [&] { return ShellDeleteFiles(tree + QLatin1Char('/'), false, &ui) == ShellOk; }},
        {"a file remover on a link", link, [&] { linkAt(link); }, [&] { return RemoveFileNoFollow(link); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        c.arrange();
        EXPECT_TRUE(c.remove());
        const QFileInfo gone(c.removed);
        // exists follows links and is false for a dangling one, so isSymLink is what catches a
        // leftover link.
        EXPECT_FALSE(gone.exists() || gone.isSymLink());
        EXPECT_EQ(read(sentinel), QByteArray("the user's"));
    }
    // A folder in a file's place is not a file the client wrote.
    QString problem;
    // A real folder is refused as a file, and problem names it with native separators. The
    // folder's contents stay.
    EXPECT_FALSE(RemoveFileNoFollow(outside, &problem));
    EXPECT_TRUE(problem.contains(QDir::toNativeSeparators(outside))) << problem.toStdString();
    EXPECT_EQ(read(sentinel), QByteArray("the user's"));
    // A path that never existed counts as removed.
    EXPECT_TRUE(RemoveTreeNoFollow(dir.filePath(QStringLiteral("never-there"))));
}

TEST(RunProgram, WaitsForTheExitCodeOrRefuses)
{
    // The quoted argument stays in one piece, and the shell's exit code 7 comes back as the
    // result.
    EXPECT_EQ(RunProgram(QStringLiteral("sh -c \"exit 7\""), false, true), 7);
    EXPECT_EQ(RunProgram(QStringLiteral("true"), true, false), 0);
    try {
        // A program that cannot start throws a PixlaneError whose message quotes the whole command
        // line.
        RunProgram(QStringLiteral("/nonexistent/program --x"), false, true);
        ADD_FAILURE() << "no error";
    } catch (const PixlaneError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Nelze spustit program /nonexistent/program --x!"));
    }
}

} // namespace
