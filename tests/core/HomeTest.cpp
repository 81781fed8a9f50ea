/*
 * Tests how the program's home folder is chosen and filled. Home::resolve is run over a table of
 * hand-filled Facts to fix which source wins. Home::facts and Home::sharedDataFolder are checked
 * against a temporary install prefix, and Home::userDataFolder against a redirected XDG_DATA_HOME.
 * The HomeSeed fixture builds a seed tree and checks that Home::seed copies only missing files,
 * leaves existing and linked entries alone, and throws PixlaneError when the folder cannot be
 * made. EnvGuard and the restored application names keep process-wide state from leaking into
 * later tests.
 */
#include "Home.h"
#include "PixlaneError.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cctype>
#include <optional>

namespace {

// Sets or removes one environment variable for the lifetime of a test.
class EnvGuard
{
public:
    // The previous value is saved only if the variable was set, so the destructor can tell
    // "restore" from "unset again". The name pointer is kept as given, so it must outlive the
    // guard; the tests pass literals.
    EnvGuard(const char *name, std::optional<QByteArray> value) : m_name(name)
    {
        if (qEnvironmentVariableIsSet(name))
            m_old = qgetenv(name);
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
    ~EnvGuard()
    {
        if (m_old)
            qputenv(m_name, *m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char *m_name;
    std::optional<QByteArray> m_old;
};

// Creates missing parent folders first, so nested seed paths such as HELP/OfflineHelp.htm can be
// written in one call.
void writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(content);
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    // An unreadable or absent file yields "<missing>" rather than an empty array, so a comparison
    // with expected content fails visibly instead of matching an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Every name under dir, folders with a trailing "/", sorted.
QStringList tree(const QString &dir)
{
    QStringList names;
    // Hidden and system entries are listed too, so the fixture's emptiness and tree checks see
    // everything on disk.
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Paths are relative to dir, and folders get a "/" suffix, e.g. "HELP/" and
        // "HELP/OfflineHelp.htm".
        names << QDir(dir).relativeFilePath(path) + (it.fileInfo().isDir() ? QStringLiteral("/") : QString());
    }
    // Sorting makes the result independent of the iterator's order.
    names.sort();
    return names;
}

// One row of the precedence table: the facts fed to Home::resolve and the kind and folder it must
// return; name only labels the case.
struct ResolveCase {
    const char *name;
    const char *environment;
    bool marker;
    bool writable;
    bool installedData;
    const char *userData;
    Home::Kind kind;
    const char *folder;
};

// Lets gtest print a failing parameter by its name.
void PrintTo(const ResolveCase &c, std::ostream *os) { *os << c.name; }

class HomeResolve : public ::testing::TestWithParam<ResolveCase>
{
};

TEST_P(HomeResolve, FirstMatchWins)
{
    const ResolveCase &c = GetParam();
    // The facts are filled by hand with a fixed program folder, so each row sets exactly the
    // inputs it tests.
    Home::Facts facts;
    facts.environment = QString::fromUtf8(c.environment);
    facts.programFolder = QStringLiteral("/opt/lumora");
    facts.portableMarker = c.marker;
    facts.programFolderWritable = c.writable;
    facts.installedData = c.installedData;
    facts.userDataFolder = QString::fromUtf8(c.userData);
    const Home::Location home = Home::resolve(facts);
    EXPECT_EQ(home.kind, c.kind);
    EXPECT_EQ(home.folder, QString::fromUtf8(c.folder));
}

// The rows show the order: environment beats everything; a portable marker wins even in a
// read-only folder; a writable program folder is used only when no installed data exists;
// otherwise the user data folder is used, and an empty one gives an empty result. A trailing "/"
// is added once: "/srv/home" and "/srv/home/" both give "/srv/home/".
INSTANTIATE_TEST_SUITE_P(
    Precedence, HomeResolve,
    ::testing::Values(
        ResolveCase{"environment beats a portable folder", "/srv/home", true, true, false, "/u/ORVANE/Pixlane",
                    Home::Kind::Environment, "/srv/home/"},
        ResolveCase{"environment beats a system install", "/srv/home/", false, false, true, "/u/ORVANE/Pixlane",
                    Home::Kind::Environment, "/srv/home/"},
        ResolveCase{"portable marker even in a read-only folder", "", true, false, true, "/u/ORVANE/Pixlane",
                    Home::Kind::Portable, "/opt/lumora/"},
        ResolveCase{"writable program folder (build tree)", "", false, true, false, "/u/ORVANE/Pixlane",
                    Home::Kind::ProgramFolder, "/opt/lumora/"},
        ResolveCase{"read-only program folder", "", false, false, false, "/u/ORVANE/Pixlane", Home::Kind::UserData,
                    "/u/ORVANE/Pixlane/"},
        ResolveCase{"system install writable by root", "", false, true, true, "/u/ORVANE/Pixlane",
                    Home::Kind::UserData, "/u/ORVANE/Pixlane/"},
        ResolveCase{"no user data folder to be had", "", false, false, true, "", Home::Kind::UserData, ""}),
    [](const auto &info) {
        // Turns a case name into a valid test name, e.g. "read-only program folder" becomes
        // "read_only_program_folder".
        std::string name = info.param.name;
        for (char &ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

TEST(HomeFacts, ReadsTheInstalledLayoutTheMarkerAndTheEnvironment)
{
    QTemporaryDir prefix;
    ASSERT_TRUE(prefix.isValid());
    const QString bin = prefix.filePath(QStringLiteral("bin"));
    ASSERT_TRUE(QDir().mkpath(bin));
    // Unset so a PIXLANE_HOME in the test runner's environment cannot show up in
    // facts.environment.
    EnvGuard noHome("PIXLANE_HOME", std::nullopt);

    Home::Facts f = Home::facts(bin);
    EXPECT_FALSE(f.installedData);
    EXPECT_FALSE(f.portableMarker);
    EXPECT_TRUE(f.environment.isEmpty());

    // share/pixlane beside bin's parent counts as installed data, and a file named "portable" in
    // bin is the marker.
    ASSERT_TRUE(QDir().mkpath(prefix.filePath(QStringLiteral("share/pixlane"))));
    writeFile(bin + QStringLiteral("/portable"), "");
    f = Home::facts(bin);
    EXPECT_TRUE(f.installedData);
    EXPECT_TRUE(f.portableMarker);
    EXPECT_EQ(Home::sharedDataFolder(bin), QDir::cleanPath(prefix.filePath(QStringLiteral("share/pixlane"))) + '/');

    // Declared after noHome, so it is destroyed first and the variable is unset again before
    // noHome restores the original.
    EnvGuard home("PIXLANE_HOME", QByteArray("/srv/home"));
    EXPECT_EQ(Home::facts(bin).environment, QStringLiteral("/srv/home"));
}

// The updater, the check and pixlane-cli carry their own application names, yet all
// of them must find the client's data folder.
TEST(HomeUserData, SameFolderWhicheverProgramAsks)
{
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    EnvGuard xdg("XDG_DATA_HOME", data.path().toUtf8());
    // Organisation and application names are process-wide, so they are saved here and restored
    // after the loop.
    const QString organisation = QCoreApplication::organizationName();
    const QString application = QCoreApplication::applicationName();
    const QString expected = data.path() + QStringLiteral("/ORVANE/Pixlane");
    // The rows cover three application names and an empty organisation; each must resolve to the
    // same folder.
    for (const auto &[org, app] : {std::pair{"ORVANE", "Pixlane"}, std::pair{"ORVANE", "PixlaneUpdater"},
                                   std::pair{"ORVANE", "pixlane-cli"}, std::pair{"", "core_tests"}}) {
        QCoreApplication::setOrganizationName(QString::fromUtf8(org));
        QCoreApplication::setApplicationName(QString::fromUtf8(app));
        EXPECT_EQ(Home::userDataFolder(), expected) << org << "/" << app;
    }
    QCoreApplication::setOrganizationName(organisation);
    QCoreApplication::setApplicationName(application);
}

class HomeSeed : public ::testing::Test
{
protected:
    // The seed holds two databases, one nested help file and an empty masky folder; home starts
    // absent.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        writeFile(seed() + QStringLiteral("User.mdb"), "user");
        writeFile(seed() + QStringLiteral("Master.mdb"), "master");
        writeFile(seed() + QStringLiteral("HELP/OfflineHelp.htm"), "<html>help</html>");
        ASSERT_TRUE(QDir().mkpath(seed() + QStringLiteral("masky")));
    }
    QString seed() const { return m_dir.filePath(QStringLiteral("share/home/")); }
    QString home() const { return m_dir.filePath(QStringLiteral("data/ORVANE/Pixlane/")); }
    QString outside() const { return m_dir.filePath(QStringLiteral("outside/")); }

    QTemporaryDir m_dir;
};

TEST_F(HomeSeed, FirstStartCopiesEverythingAndLeavesNoTemporaryFile)
{
    const QStringList made = Home::seed(home(), seed());
    // Only files are reported: the empty masky folder is created, as the tree shows, but not
    // listed.
    EXPECT_EQ(made, (QStringList{"HELP/OfflineHelp.htm", "Master.mdb", "User.mdb"}));
    EXPECT_EQ(tree(home()), (QStringList{"HELP/", "HELP/OfflineHelp.htm", "Master.mdb", "User.mdb", "masky/"}));
    EXPECT_EQ(readFile(home() + QStringLiteral("User.mdb")), "user");
    EXPECT_EQ(readFile(home() + QStringLiteral("Master.mdb")), "master");
    EXPECT_EQ(readFile(home() + QStringLiteral("HELP/OfflineHelp.htm")), "<html>help</html>");
    // The user's data is private.
    EXPECT_FALSE(QFileInfo(home() + QStringLiteral("User.mdb")).permissions() & QFileDevice::ReadOther);

    // A second start finds everything in place.
    EXPECT_TRUE(Home::seed(home(), seed()).isEmpty());
}

TEST_F(HomeSeed, ExistingFilesAreNeverReplaced)
{
    writeFile(home() + QStringLiteral("User.mdb"), "the user's orders");
    writeFile(home() + QStringLiteral("HELP/OfflineHelp.htm"), "edited");
    // Existing files keep their content, even the edited help page; only the absent Master.mdb is
    // copied and reported.
    EXPECT_EQ(Home::seed(home(), seed()), QStringList{"Master.mdb"});
    EXPECT_EQ(readFile(home() + QStringLiteral("User.mdb")), "the user's orders");
    EXPECT_EQ(readFile(home() + QStringLiteral("HELP/OfflineHelp.htm")), "edited");
    EXPECT_EQ(readFile(home() + QStringLiteral("Master.mdb")), "master");
}

TEST_F(HomeSeed, NothingIsWrittenThroughLinks)
{
    ASSERT_TRUE(QDir().mkpath(home()));
    ASSERT_TRUE(QDir().mkpath(outside()));
    // A dangling link where the user database would go, and a linked help folder.
    ASSERT_TRUE(QFile::link(outside() + QStringLiteral("stolen.mdb"), home() + QStringLiteral("User.mdb")));
    ASSERT_TRUE(QFile::link(outside(), home() + QStringLiteral("HELP")));

    EXPECT_EQ(Home::seed(home(), seed()), QStringList{"Master.mdb"});
    EXPECT_TRUE(QFileInfo(home() + QStringLiteral("User.mdb")).isSymLink());
    // outside/ stays empty, so neither stolen.mdb nor HELP/OfflineHelp.htm was created through a
    // link.
    EXPECT_TRUE(tree(outside()).isEmpty());
}

TEST_F(HomeSeed, WithoutInstalledDataOnlyTheFolderIsMade)
{
    // An empty or missing seed path is not an error: the home folder is still made, empty.
    EXPECT_TRUE(Home::seed(home(), QString()).isEmpty());
    EXPECT_TRUE(Home::seed(home(), m_dir.filePath(QStringLiteral("missing"))).isEmpty());
    EXPECT_TRUE(QFileInfo(home()).isDir());
    EXPECT_TRUE(tree(home()).isEmpty());
}

TEST_F(HomeSeed, AFolderThatCannotBeMadeIsReported)
{
    // A regular file where a parent folder should be makes the folder impossible to create.
    writeFile(m_dir.filePath(QStringLiteral("file")), "x");
    const QString blocked = m_dir.filePath(QStringLiteral("file/ORVANE/Pixlane"));
    try {
        Home::seed(blocked, seed());
        FAIL() << "no error";
    } catch (const PixlaneError &e) {
        // The message must start with the fixed Czech prefix and name the folder it could not
        // create.
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Nelze vytvořit složku "))) << e.what();
        EXPECT_TRUE(e.message().contains(QStringLiteral("ORVANE"))) << e.what();
    }
}

} // namespace
