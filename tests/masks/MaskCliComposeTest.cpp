/*
 * Runs pixlane-cli mask compose as a separate process on a test home and checks the files, order
 * items and messages it produces. SetUp writes mask 950 into the home's Master.mdb through a
 * short-lived connection; the tests then write solid pictures under in/, call the CLI with
 * window=file pairs, --series, --out or --order, and read back the output file or count the
 * order's rows in User.mdb.
 */
#include "MaskTestSupport.h"
#include "ProcessRun.h"
#include "TestHome.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <gtest/gtest.h>

namespace
{

// Exit codes of the CLI: 2 when the work itself fails, 3 for a command line it cannot accept.
constexpr int ExitError = 2;
constexpr int ExitUsage = 3;

// pixlane-cli mask compose as the user runs it, on a mask of its own: a white
// canvas of 400 × 300 with a single window 1 and a multi window 2.
class MaskCli : public ::testing::Test
{
protected:
    void SetUp() override
    {
        withDb(QStringLiteral("Master.mdb"), [](QSqlDatabase &db) {
            // Mask 950: 400 × 300 with no background, window 1 spanning 20,20 to 180,140 and
            // window 2 marked multi.
            MaskFixtures::addMask(db, 950, 400, 300, {},
                                  {{1, 20, 20, 180, 140}, {2, 220, 20, 380, 140, true}});
        });
    }

    // Opens the file under a private connection name and hands it to use; the handle's scope ends
    // before removeDatabase. ASSERT_TRUE only returns from this helper, so a failed open skips use
    // but lets the test go on.
    template <typename F> void withDb(const QString &file, F &&use) const
    {
        const QString name = QStringLiteral("mask-cli-test");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(home.file(file));
            ASSERT_TRUE(db.open());
            use(db);
        }
        QSqlDatabase::removeDatabase(name);
    }

    // Counts the order's rows in User.mdb's soubor table; −1 when the query fails.
    int items(int orderId) const
    {
        int n = -1;
        withDb(QStringLiteral("User.mdb"), [&](QSqlDatabase &db) {
            QSqlQuery q(db);
            q.prepare(QStringLiteral("select count(*) from soubor where ZakazkaID=?"));
            q.addBindValue(orderId);
            if (q.exec() && q.next())
                n = q.value(0).toInt();
        });
        return n;
    }

    ProcessResult cli(const QStringList &args) const { return runCli(args, home.path()); }
    QString solid(const QString &name, QColor colour) const
    {
        return MaskFixtures::writeSolid(home.file(QStringLiteral("in/") + name), 300, 200, colour);
    }
    // Creates an order through the CLI and returns the number on its first output line, 0 when it
    // printed nothing.
    int newOrder() const
    {
        const ProcessResult r = cli({"order", "new", "normal", "--point", "LUM-101"});
        EXPECT_EQ(r.exitCode, 0) << u8(r.err);
        return r.outLines().value(0).toInt();
    }

    TestHome home;
};

TEST_F(MaskCli, WritesTheSingleResultInTheFormatOfTheOutputName)
{
    const QString red = solid(QStringLiteral("red.png"), Qt::red);
    const QString png = home.file(QStringLiteral("out/card.png"));
    QDir().mkpath(home.file(QStringLiteral("out")));
    const ProcessResult r = cli({"mask", "compose", "950", "1=" + red, "--out", png});
    ASSERT_EQ(r.exitCode, 0) << u8(r.err);
    // Window 1's corners 20,20 and 180,140 are red; column 181 is the first one outside it.
    const QImage card(png, "PNG");
    ASSERT_EQ(card.size(), QSize(400, 300));
    EXPECT_EQ(card.pixel(20, 20), qRgb(255, 0, 0));
    EXPECT_EQ(card.pixel(180, 140), qRgb(255, 0, 0));
    EXPECT_EQ(card.pixel(181, 140), qRgb(255, 255, 255));
    EXPECT_EQ(card.pixel(300, 80), qRgb(255, 255, 255)); // window 2 without a picture

    // Without an extension: the editor's JPEG.
    const QString plain = home.file(QStringLiteral("out/card"));
    ASSERT_EQ(cli({"mask", "compose", "950", "1=" + red, "--out", plain}).exitCode, 0);
    QFile file(plain);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // JPEG files begin with the bytes FF D8 FF.
    EXPECT_TRUE(file.read(3).startsWith("\xFF\xD8\xFF"));
}

TEST_F(MaskCli, AddsTheResultsToAnOrderAndPrintsTheirNumbers)
{
    const int order = newOrder();
    ASSERT_GT(order, 0);
    const QString red = solid(QStringLiteral("red.png"), Qt::red);
    const ProcessResult single =
        cli({"mask", "compose", "950", "1=" + red, "--order", QString::number(order)});
    ASSERT_EQ(single.exitCode, 0) << u8(single.err);
    ASSERT_EQ(single.outLines().size(), 1);
    EXPECT_GT(single.outLines().first().toInt(), 0);
    EXPECT_EQ(items(order), 1);

    // The series runs up to the next option.
    const ProcessResult series =
        cli({"mask", "compose", "950", "1=" + red, "--series", solid(QStringLiteral("g.png"), Qt::green),
             solid(QStringLiteral("b.png"), Qt::blue), "--order", QString::number(order)});
    ASSERT_EQ(series.exitCode, 0) << u8(series.err);
    // One printed number per series picture: two results, so the order now holds 1 + 2 = 3 items.
    EXPECT_EQ(series.outLines().size(), 2);
    EXPECT_EQ(items(order), 3);
}

TEST_F(MaskCli, SeriesThatFailsSaysHowManyItemsWereAdded)
{
    const int order = newOrder();
    QFile bad(home.file(QStringLiteral("in/bad.jpg")));
    QDir().mkpath(home.file(QStringLiteral("in")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("no picture here, only some text that is long enough");
    bad.close();
    // The unreadable middle file stops the series after the first picture, so one number is
    // printed and the order keeps one item.
    const ProcessResult r =
        cli({"mask", "compose", "950", "--series", solid(QStringLiteral("g.png"), Qt::green), bad.fileName(),
             solid(QStringLiteral("b.png"), Qt::blue), "--order", QString::number(order)});
    EXPECT_EQ(r.exitCode, ExitError);
    EXPECT_EQ(r.outLines().size(), 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("položek: 1"))) << u8(r.err);
    EXPECT_EQ(items(order), 1);
}

TEST_F(MaskCli, RefusesWhatItCannotDo)
{
    const QString red = solid(QStringLiteral("red.png"), Qt::red);
    const QString out = home.file(QStringLiteral("x.png"));
    struct Case {
        QStringList args;
        int exit;
        QString message;
    };
    // In turn: no --out, an unknown extension, --out together with --order, a window the mask
    // lacks, a picture without a window number, the unknown mask 951, a missing picture and an
    // empty --series. An empty message matches any error text.
    const QList<Case> cases = {
        {{"mask", "compose", "950", "1=" + red}, ExitUsage, QStringLiteral("--out")},
        {{"mask", "compose", "950", "1=" + red, "--out", home.file(QStringLiteral("x.xyz"))}, ExitUsage, {}},
        {{"mask", "compose", "950", "1=" + red, "--out", out, "--order", "1"}, ExitUsage, {}},
        {{"mask", "compose", "950", "9=" + red, "--out", out}, ExitError, QStringLiteral("nemá okno 9")},
        {{"mask", "compose", "950", red, "--out", out}, ExitUsage, QStringLiteral("OKNO=SOUBOR")},
        {{"mask", "compose", "951", "1=" + red, "--out", out}, ExitError, QStringLiteral("951")},
        {{"mask", "compose", "950", "1=" + home.file(QStringLiteral("in/none.jpg")), "--out", out},
         ExitError,
         QStringLiteral("none.jpg")},
        {{"mask", "compose", "950", "--series", "--out", out}, ExitUsage, QStringLiteral("--series")},
    };
    for (const Case &c : cases) {
        const ProcessResult r = cli(c.args);
        EXPECT_EQ(r.exitCode, c.exit) << u8(c.args.join(' ')) << "\n" << u8(r.err);
        EXPECT_TRUE(r.err.contains(c.message)) << u8(r.err);
    }
    // None of the refused runs may leave an output file behind.
    EXPECT_FALSE(QFile::exists(out));
}

} // namespace
