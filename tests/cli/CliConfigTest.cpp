/*
 * Tests the CLI "config" commands by running the CLI program and then reading the SQLite files
 * directly. The tests cover getting and setting values in User.mdb, reading and writing settings
 * in Master.mdb, storing scrambled secrets, and refusing malformed command lines. readStored opens
 * a file read-only under its own connection name, so the direct reads cannot change what the CLI
 * wrote. A parameterised suite runs argument-only cases against a home with no files, and checks
 * the exit code, the expected text on stdout and stderr, and that no file was created.
 */
#include "ConnectionSettings.h"
#include "Crypt32.h"
#include "DM.h"
#include "PixlaneVersion.h"
#include "ScriptedInteraction.h"
#include "ProcessRun.h"
#include "TestHome.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <gtest/gtest.h>

namespace
{

// Reads a value straight from a database file, so a fault that the companion's own
// writing and reading would cancel out (escaping, key case) still shows.
QString readStored(const QString &file, const QString &statement, const QString &key)
{
    // A fixed connection name is enough because the connection is removed before the function
    // returns.
    const QString name = QStringLiteral("cli-test-read");
    QString value;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        // Read-only, so checking a value can never alter or create the database being checked.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        EXPECT_TRUE(db.open());
        QSqlQuery q(db);
        q.prepare(statement);
        q.addBindValue(key);
        // "<no row>" stands for both a failed query and a missing key, so callers can compare
        // against it as an ordinary string.
        if (q.exec() && q.next())
            value = q.value(0).toString();
        else
            value = QStringLiteral("<no row>");
    }
    QSqlDatabase::removeDatabase(name);
    return value;
}

class CliConfig : public ::testing::Test
{
protected:
    ProcessResult cli(const QStringList &args) const { return runCli(args, home.path()); }
    // The binary collation makes the key match case-sensitive, so this proves the exact case in
    // which the CLI stored the key.
    QString storedUserValue(const QString &exactKey) const
    {
        return readStored(home.file(QStringLiteral("User.mdb")),
                          QStringLiteral("select HODNOTA from konfigurace where KOD = ? collate binary"),
                          exactKey);
    }

    TestHome home;
};

TEST_F(CliConfig, SetThenGetKeepsQuotesApostrophesAndCzechLetters)
{
    // Double quotes, apostrophes, a semicolon, Czech letters and an SQL fragment must all come
    // back character for character, both from the file and from "config get".
    const QString value = QStringLiteral("Jan \"Honza\" O'Brien; Říčany '); drop table konfigurace; --");
    const ProcessResult set =
        cli({QStringLiteral("config"), QStringLiteral("set"), QStringLiteral("ZAKAZNIK"), value});
    ASSERT_EQ(set.exitCode, 0) << u8(set.err);

    EXPECT_EQ(u8(storedUserValue(QStringLiteral("ZAKAZNIK"))), u8(value));
    const ProcessResult get =
        cli({QStringLiteral("config"), QStringLiteral("get"), QStringLiteral("ZAKAZNIK")});
    EXPECT_EQ(get.exitCode, 0) << u8(get.err);
    // get prints the value followed by a single newline and nothing else.
    EXPECT_EQ(u8(get.out), u8(value + QLatin1Char('\n')));
}

TEST_F(CliConfig, KeysIgnoreCase)
{
    // Start fills ARCHIVPATH; asking in lower case must find that row.
    const ProcessResult get =
        cli({QStringLiteral("config"), QStringLiteral("get"), QStringLiteral("archivpath")});
    EXPECT_EQ(get.exitCode, 0) << u8(get.err);
    // The ARCHIVPATH value the home starts with is the home path followed by ARCHIVE/.
    EXPECT_EQ(u8(get.out), u8(home.path() + QStringLiteral("ARCHIVE/\n")));

    // A new key typed in lower case is stored upper case, as the client stores it.
    const ProcessResult set = cli({QStringLiteral("config"), QStringLiteral("set"),
                                   QStringLiteral("prace_normal"), QStringLiteral("10x15")});
    EXPECT_EQ(set.exitCode, 0) << u8(set.err);
    // Asking for PRACE_NORMAL with binary collation shows that the lower-case key was stored in
    // upper case.
    EXPECT_EQ(u8(storedUserValue(QStringLiteral("PRACE_NORMAL"))), "10x15");
}

TEST_F(CliConfig, MasterValueComesFromMasterDatabase)
{
    const QString expected =
        readStored(home.file(QStringLiteral("Master.mdb")),
                   QStringLiteral("select HODNOTA from konfigurace where KOD = ?"), QStringLiteral("IDWEBU"));
    // Guards against a vacuous pass in which both the file and the CLI give an empty value.
    ASSERT_FALSE(expected.isEmpty());
    const ProcessResult r =
        cli({QStringLiteral("config"), QStringLiteral("master"), QStringLiteral("IDWEBU")});
    EXPECT_EQ(r.exitCode, 0) << u8(r.err);
    EXPECT_EQ(u8(r.out), u8(expected + QLatin1Char('\n')));
}

TEST_F(CliConfig, SecretIsStoredScrambledAndNeverShown)
{
    const QString secret = QStringLiteral("tajné heslo;42");
    const ProcessResult r = cli({QStringLiteral("config"), QStringLiteral("set"), QStringLiteral("--secret"),
                                 QStringLiteral("httpproxypassword"), secret});
    ASSERT_EQ(r.exitCode, 0) << u8(r.err);
    // A successful secret set prints nothing at all, so the secret cannot leak through output.
    EXPECT_TRUE(r.out.isEmpty()) << u8(r.out);
    EXPECT_TRUE(r.err.isEmpty()) << u8(r.err);
    const QString stored = storedUserValue(QStringLiteral("HTTPPROXYPASSWORD"));
    // The stored text must equal the scrambled form produced with the home's keys, and
    // unscrambling it must give the secret back.
    EXPECT_EQ(u8(stored), u8(ScramblePassword(secret, ScramblerKeys::load(home.path()))));
    EXPECT_EQ(u8(UnscramblePassword(stored, ScramblerKeys::load(home.path()))), u8(secret));

    // Refused command lines do not repeat it either.
    const QStringList refused[] = {
        {QStringLiteral("config"), QStringLiteral("set"), QStringLiteral("--secret=") + secret,
         QStringLiteral("HTTPPROXYPASSWORD")},
        {QStringLiteral("config"), QStringLiteral("set"), QStringLiteral("--secret"), QStringLiteral("HTTPPROXYPASSWORD"),
         secret, QStringLiteral("navic")},
        {QStringLiteral("config"), QStringLiteral("get"), QStringLiteral("--secret"), secret},
    };
    for (const QStringList &args : refused) {
        const ProcessResult bad = cli(args);
        EXPECT_EQ(bad.exitCode, 3) << u8(args.join(QLatin1Char(' ')));
        // Checks only for a fragment of the secret, which is enough to catch any echo of it in
        // either stream.
        EXPECT_FALSE(bad.out.contains(QStringLiteral("tajné")) || bad.err.contains(QStringLiteral("tajné")))
            << u8(bad.err);
    }
}

TEST_F(CliConfig, MasterWritesTheServiceSettingsOnly)
{
    const QString masterFile = home.file(QStringLiteral("Master.mdb"));
    // Counts rows rather than reading values, so a duplicate key would show as a count above one.
    auto masterRows = [&](const QString &key) {
        return readStored(masterFile, QStringLiteral("select count(*) from konfigurace where KOD = ?"), key);
    };
    // An existing key in another case is that key; a new one is stored upper case.
    const ProcessResult port = cli({QStringLiteral("config"), QStringLiteral("set"), QStringLiteral("ftpport"),
                                    QStringLiteral("2222"), QStringLiteral("--master")});
    ASSERT_EQ(port.exitCode, 0) << u8(port.err);
    const ProcessResult fresh = cli({QStringLiteral("config"), QStringLiteral("set"), QStringLiteral("--master"),
                                     QStringLiteral("novy_klic"), QStringLiteral("x")});
    ASSERT_EQ(fresh.exitCode, 0) << u8(fresh.err);
    const ProcessResult password = cli({QStringLiteral("config"), QStringLiteral("set"), QStringLiteral("--master"),
                                        QStringLiteral("--secret"), QStringLiteral("FTPPASSWORD"),
                                        QStringLiteral("nové-ftp")});
    ASSERT_EQ(password.exitCode, 0) << u8(password.err);

    // One FTPPORT row remains after setting ftpport, so the existing key was updated rather than
    // added again.
    EXPECT_EQ(u8(masterRows(QStringLiteral("FTPPORT"))), "1");
    EXPECT_EQ(u8(readStored(masterFile, QStringLiteral("select HODNOTA from konfigurace where KOD = ? collate binary"),
                            QStringLiteral("NOVY_KLIC"))),
              "x");
    // The master writes must not leak into User.mdb under either key.
    EXPECT_EQ(u8(storedUserValue(QStringLiteral("FTPPORT"))), "<no row>");
    EXPECT_EQ(u8(storedUserValue(QStringLiteral("NOVY_KLIC"))), "<no row>");

    // The transfer reads them as the laboratory's login.
    ScriptedInteraction ui;
    // Starts the data module over the same home, so the settings are read the way the transfer
    // code reads them, not from the raw rows.
    std::unique_ptr<TDM> dm = home.startDm(ui);
    const ConnectionSettings s = LoadConnectionSettings(*dm);
    EXPECT_EQ(s.ftpPort, 2222);
    // The password read back is plain text, so the value stored with --secret was unscrambled on
    // load.
    EXPECT_EQ(u8(s.ftpPassword), "nové-ftp");
}

TEST_F(CliConfig, MissingUserDatabaseIsReportedAndNotCreated)
{
    ASSERT_TRUE(QFile::remove(home.file(QStringLiteral("User.mdb"))));
    const ProcessResult r =
        cli({QStringLiteral("config"), QStringLiteral("get"), QStringLiteral("ARCHIVPATH")});
    ASSERT_TRUE(r.finished);
    // Exit code 2 marks a database problem, unlike 3 for a refused command line.
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(u8(r.err.trimmed()), u8(TDM::userDatabaseMissingMessage()));
    EXPECT_TRUE(r.out.isEmpty());
    // The CLI must not create an empty User.mdb as a side effect of opening it.
    EXPECT_FALSE(QFile::exists(home.file(QStringLiteral("User.mdb"))));
}

// The command line itself: what is recognised, what is refused before any database is touched.
struct ArgsCase {
    const char *name;
    QStringList args;
    int exitCode;
    // When set, each text is a substring that the stream must contain, not the whole expected
    // output.
    const char *stdoutContains; // nullptr: stdout must be empty
    const char *stderrContains; // nullptr: stderr must be empty
};

void PrintTo(const ArgsCase &c, std::ostream *os)
{
    *os << c.name;
}

class CliArguments : public ::testing::TestWithParam<ArgsCase>
{
};

TEST_P(CliArguments, AreHandled)
{
    const ArgsCase &c = GetParam();
    // The expectation at the end requires this home to hold no files after the run.
    TestHome emptyHome(false);
    const ProcessResult r = runCli(c.args, emptyHome.path());
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, c.exitCode) << u8(r.err);
    if (c.stdoutContains)
        EXPECT_TRUE(r.out.contains(QString::fromUtf8(c.stdoutContains))) << u8(r.out);
    else
        EXPECT_TRUE(r.out.isEmpty()) << u8(r.out);
    if (c.stderrContains)
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.stderrContains))) << u8(r.err);
    else
        EXPECT_TRUE(r.err.isEmpty()) << u8(r.err);
    // Nothing here may create a database in the home folder.
    EXPECT_TRUE(snapshotFiles(emptyHome.path()).isEmpty());
}

// Help and version exit with 0 and write to stdout only; every refused command line exits with 3
// and writes only to stderr.
const ArgsCase kArgsCases[] = {
    {"HelpOption", {"--help"}, 0, "config set KLÍČ HODNOTA", nullptr},
    {"HelpCommand", {"help"}, 0, "config master KLÍČ", nullptr},
    {"HelpNamesTheSetFlags", {"help"}, 0, "[--master] [--secret]", nullptr},
    {"Version", {"--version"}, 0, "pixlane-cli " PIXLANE_VERSION, nullptr},
    {"NoCommand", {}, 3, nullptr, "Chybí příkaz"},
    {"UnknownCommand", {"order", "fly"}, 3, nullptr, "Neznámý příkaz: order fly"},
    {"GroupWithoutSubcommand", {"config"}, 3, nullptr, "Neznámý příkaz: config"},
    {"MissingArgument", {"config", "set", "KOOPERANT"}, 3, nullptr, "config set KLÍČ HODNOTA"},
    {"ExtraArgument", {"check", "now"}, 3, nullptr, "pixlane-cli check"},
    {"UnknownOption", {"--colour", "check"}, 3, nullptr, "--colour"},
};

INSTANTIATE_TEST_SUITE_P(CommandLine, CliArguments, ::testing::ValuesIn(kArgsCases),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
