/*
 * Checks how the command-line program handles language: the price list it prints, the menu `lang
 * list` offers, switching with `lang set`, and falling back to Czech when the stored choice or the
 * catalogue file cannot be used. Each test gets a fresh TestHome and a temporary folder set as
 * XDG_CONFIG_HOME. A choice stored by one run is therefore read by the later runs of the same test
 * and by nothing outside it. Translation catalogues come from the test translations folder.
 */
#include "ProcessRun.h"
#include "TestHome.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace
{

// Truncate makes a rewrite replace all earlier content. An ASSERT inside a void helper returns
// only from the helper, so the failure is recorded but the caller goes on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(bytes);
}

// EXPECT rather than ASSERT because the function returns a value. If the catalogue is missing, an
// unopened file reads as empty and the later checks fail instead.
QByteArray englishFixture()
{
    QFile f(QStringLiteral(PIXLANE_TEST_TRANSLATIONS_DIR "/fixture_en.qm"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

// A home and a settings folder of the test's own: the stored language is the client's
// setting, which the user's own must never see.
class CliLanguage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The old value is kept only when the variable was set, so TearDown can tell unset from
        // empty and restore exactly that.
        if (qEnvironmentVariableIsSet("XDG_CONFIG_HOME"))
            oldConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    }
    void TearDown() override
    {
        if (oldConfig)
            qputenv("XDG_CONFIG_HOME", *oldConfig);
        else
            qunsetenv("XDG_CONFIG_HOME");
    }
    ProcessResult cli(const QStringList &args) { return runCli(args, home.path()); }
    void storeRaw(const QByteArray &value)
    {
        // Writes the stored abbreviation by hand, past `lang set` and its check against the menu,
        // so values the menu would refuse can still be tried.
        ASSERT_TRUE(QDir().mkpath(config.path() + QStringLiteral("/ORVANE")));
        writeFile(config.path() + QStringLiteral("/ORVANE/Pixlane.conf"),
                  "[Translation]\nAbbreviation=" + value + "\n");
    }

    TestHome home;
    QTemporaryDir config;
    // Empty when XDG_CONFIG_HOME was not set before the test.
    std::optional<QByteArray> oldConfig;
};

TEST_F(CliLanguage, PriceListAsTheWindowListsIt)
{
    const ProcessResult r = cli({"pricelist"});
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0) << u8(r.err);
    const QStringList lines = r.outLines();
    // One header line and sixteen works.
    ASSERT_EQ(lines.size(), 17);
    EXPECT_EQ(lines[0], QStringLiteral("Prace\tPopis\tCena\tRezie\tVyhotoveni"));
    EXPECT_EQ(lines[1], QStringLiteral("101\tFotografie 9×13\t3.90\t0.00\tdo 3 dnů"));
    EXPECT_EQ(lines[8], QStringLiteral("190\tVypálení na CD\t0.00\t50.00\tdo 3 dnů"));
    EXPECT_EQ(lines[16], QStringLiteral("304\tPodložka pod myš s fotografií\t159.00\t20.00\tdo 7 dnů"));
}

TEST_F(CliLanguage, MenuChoiceAndTheEnglishCatalogue)
{
    // No catalogue in the home: the menu prints nothing and the command still succeeds.
    ProcessResult r = cli({"lang", "list"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.out.isEmpty()) << u8(r.out);

    writeFile(home.file(QStringLiteral("Pixlane.EN")), englishFixture());
    r = cli({"lang", "list"});
    EXPECT_EQ(r.exitCode, 0);
    // Menu entries are the abbreviations the program numbers itself, default first.
    EXPECT_EQ(r.outLines(), QStringList({"Dflt1\t[default]", "EN1\tEnglish"}));

    // Only what the menu offers; nothing is stored otherwise.
    for (const char *name : {"DE1", "EN", "../EN1"}) {
        // A plain suffix, an unknown name and a path all fall outside the menu and give the usage
        // exit code.
        r = cli({"lang", "set", QLatin1String(name)});
        EXPECT_EQ(r.exitCode, 3) << name;
    }
    EXPECT_TRUE(cli({"pricelist"}).outLines().value(1).startsWith(QStringLiteral("101\tFotografie 9×13")));

    r = cli({"lang", "set", "EN1"});
    EXPECT_EQ(r.exitCode, 0) << u8(r.err);
    // The choice applies from the next start, which the message asks for on stderr.
    EXPECT_EQ(r.err.trimmed(), QStringLiteral("Restart this program"));
    r = cli({"pricelist"});
    EXPECT_EQ(r.exitCode, 0) << u8(r.err);
    ASSERT_EQ(r.outLines().size(), 17);
    EXPECT_EQ(r.outLines()[0], QStringLiteral("Prace\tPopis\tCena\tRezie\tVyhotoveni"));
    // Only the work descriptions change; the header and delivery texts stay Czech.
    EXPECT_EQ(r.outLines()[1], QStringLiteral("101\tPhoto print 9×13\t3.90\t0.00\tdo 3 dnů"));

    r = cli({"lang", "set", "Dflt1"});
    EXPECT_EQ(r.exitCode, 0) << u8(r.err);
    EXPECT_TRUE(cli({"pricelist"}).outLines().value(1).startsWith(QStringLiteral("101\tFotografie 9×13")));
}

// A stored choice that is no abbreviation, or a file that is no translation, leaves the
// programs in Czech and working.
TEST_F(CliLanguage, BadChoiceOrFileFallsBackToCzech)
{
    // The EN name now holds 2048 bytes of one repeated value, and a real catalogue sits under
    // names the menu does not use.
    writeFile(home.file(QStringLiteral("Pixlane.EN")), QByteArray(2048, '\x42'));
    writeFile(home.file(QStringLiteral("Pixlane.EN.qm")), englishFixture());
    writeFile(home.file(QStringLiteral("Pixlane")), englishFixture());
    for (const QByteArray &stored : {QByteArray("EN"), QByteArray("EN.qm"), QByteArray("../Pixlane.EN"),
                                     QByteArray("ENGLISH"), QByteArray("X")}) {
        SCOPED_TRACE(stored.constData());
        storeRaw(stored);
        const ProcessResult r = cli({"pricelist"});
        ASSERT_TRUE(r.finished);
        EXPECT_EQ(r.exitCode, 0) << u8(r.err);
        EXPECT_EQ(r.outLines().value(1), QStringLiteral("101\tFotografie 9×13\t3.90\t0.00\tdo 3 dnů"));
    }
}

} // namespace
