/*
 * Tests `PackageInstaller`, which unpacks a signed client ZIP into the program folder. Each test
 * writes and signs a package inside the program folder, runs the installer, and collects per-file
 * errors through its callback. Success replaces and adds files and sets executable bits for the
 * client programs. A refusal must leave a snapshot of the whole parent folder unchanged and create
 * nothing outside it. Refusals covered include hostile entry names, links, protected files and
 * folders, entry count and size caps, a file that cannot be placed, and a broken signature.
 */
#include "PackageInstaller.h"
#include "UpdateSupport.h"

#include <QCoreApplication>

#include <sys/stat.h>

namespace {

// A program folder of its own inside a parent, so that writes outside it show.
class Installer : public ::testing::Test
{
protected:
    // Parent of the program folder; snapshots are taken here so any write next to the program
    // folder would show.
    QTemporaryDir parent;
    // The path contains a blank and ends with a slash, so other paths are built by plain
    // appending.
    QString folder = parent.path() + QStringLiteral("/Program Pixlane/");
    TestKeys keys = TestKeys::generate();
    // Filled by the installer's file-error callback as "entry : reason", in call order.
    QStringList errors;

    void SetUp() override
    {
        QDir().mkpath(folder);
        // Writes this test's public key into the folder's `Pixlane.ini`, so packages signed by
        // `keys` verify.
        keys.trustIn(folder);
        // An existing executable client; the test expects the new file to end up with mode 0755.
        writeAll(folder + QStringLiteral("Pixlane"), "starý klient", true);
        writeAll(folder + QStringLiteral("HELP/OfflineHelp.htm"), "stará nápověda");
        writeAll(folder + QStringLiteral("User.mdb"), "data uživatele");
    }

    bool install(const QList<ZipEntry> &entries, PackageInstaller::Limits limits = {}, bool tamper = false)
    {
        const QString package = folder + QStringLiteral("Pixlane.zip");
        writeZip(package, entries);
        keys.signFile(package);
        if (tamper) {
            QByteArray bytes = readAll(package);
            // Flips one bit in the package after it is signed, 30 bytes from its end, so the
            // `.sig` no longer matches.
            bytes[bytes.size() - 30] = char(bytes[bytes.size() - 30] ^ 0x20);
            writeAll(package, bytes);
        }
        // The installer is built for this folder and given the optional limits and the error
        // collector before `install` runs.
        PackageInstaller installer(folder, folder);
        installer.setLimits(limits);
        installer.setFileError([this](const QString &file, const QString &reason) {
            errors << file + QStringLiteral(" : ") + reason;
        });
        return installer.install(package, QStringLiteral("Pixlane"));
    }

    // The program folder without the package itself.
    QMap<QString, QByteArray> programFiles() const
    {
        // Keys are relative to the parent, for example "Program Pixlane/User.mdb". The package and
        // its signature are dropped because they are inputs, not installed files.
        auto all = snapshot(parent.path());
        all.remove(QStringLiteral("Program Pixlane/Pixlane.zip"));
        all.remove(QStringLiteral("Program Pixlane/Pixlane.zip.sig"));
        return all;
    }
};

// Returns only the permission bits. If `stat` fails, the zeroed struct gives 0.
mode_t modeOf(const QString &file)
{
    struct stat st {};
    ::stat(QFile::encodeName(file).constData(), &st);
    return st.st_mode & 0777;
}

// `writeZip` stores every file with mode 0644, so the 0755 on `Pixlane` and `PixlaneCheck` must
// come from the installer itself, while help stays 0644.
TEST_F(Installer, ReplacesFilesCreatesFoldersAndSetsExecutableBits)
{
    ASSERT_TRUE(install({{QStringLiteral("Pixlane"), "nový klient"},
                         {QStringLiteral("PixlaneCheck"), "nová kontrola"},
                         {QStringLiteral("HELP/OfflineHelp.htm"), "nová nápověda"},
                         {QStringLiteral("translations/Pixlane.DEU"), "de"}}))
        << errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_EQ(readAll(folder + QStringLiteral("Pixlane")), QByteArray("nový klient"));
    EXPECT_EQ(readAll(folder + QStringLiteral("HELP/OfflineHelp.htm")), QByteArray("nová nápověda"));
    EXPECT_EQ(readAll(folder + QStringLiteral("translations/Pixlane.DEU")), QByteArray("de"));
    EXPECT_EQ(modeOf(folder + QStringLiteral("Pixlane")), mode_t(0755));
    EXPECT_EQ(modeOf(folder + QStringLiteral("PixlaneCheck")), mode_t(0755));
    EXPECT_EQ(modeOf(folder + QStringLiteral("HELP/OfflineHelp.htm")), mode_t(0644));
    // No backups and no staging folder remain.
    for (const QString &name : programFiles().keys()) {
        EXPECT_FALSE(name.contains(QLatin1String(".pixlane-backup"))) << name.toStdString();
        EXPECT_FALSE(name.contains(QLatin1String(".pixlane-update"))) << name.toStdString();
    }
}

// One hostile package. The `@OUT@` in names and link targets is replaced by a per-process path
// under /tmp.
struct Hostile {
    const char *label;
    QList<ZipEntry> entries;
    QString refusedEntry; // the name in the per-file message
};
void PrintTo(const Hostile &c, std::ostream *os) { *os << c.label; }

class HostilePackage : public Installer, public ::testing::WithParamInterface<Hostile> {};

TEST_P(HostilePackage, IsRefusedPerFileAndChangesNothing)
{
    const auto before = programFiles();
    // The process id makes the outside path unique, so parallel runs do not meet there.
    const QString outside = QStringLiteral("/tmp/pixlane-evil-%1").arg(QCoreApplication::applicationPid());
    QList<ZipEntry> entries = {{QStringLiteral("Pixlane"), "nový klient"}};
    // Each entry is taken by value, so replacing `@OUT@` does not change the shared parameter.
    for (ZipEntry e : GetParam().entries) {
        e.name.replace(QLatin1String("@OUT@"), outside);
        e.link.replace(QLatin1String("@OUT@"), outside);
        entries << e;
    }
    EXPECT_FALSE(install(entries));
    QString refused = GetParam().refusedEntry;
    refused.replace(QLatin1String("@OUT@"), outside);
    ASSERT_FALSE(errors.isEmpty());
    // Only the first error is checked: it must name the hostile entry, not the harmless "Pixlane"
    // placed before it.
    EXPECT_TRUE(errors.first().startsWith(refused + QStringLiteral(" : "))) << errors.first().toStdString();
    EXPECT_EQ(programFiles(), before);
    EXPECT_FALSE(QFileInfo::exists(outside));
    // Cleanup in case the expectation above failed and something was written outside.
    QFile::remove(outside);
}

// Covers escapes by `..` and absolute paths, a link pointing outside, `User.mdb` in any letter
// case, the data folders, and a `Pixlane.ini` that would replace the trusted key.
INSTANTIATE_TEST_SUITE_P(
    Updates, HostilePackage,
    ::testing::Values(
        Hostile{"dot dot", {{QStringLiteral("../evil"), "x"}}, QStringLiteral("../evil")},
        Hostile{"dot dot inside", {{QStringLiteral("HELP/../../evil"), "x"}}, QStringLiteral("HELP/../../evil")},
        Hostile{"absolute", {{QStringLiteral("@OUT@"), "x"}}, QStringLiteral("@OUT@")},
        Hostile{"symbolic link out", {{QStringLiteral("odkaz"), {}, ZipEntry::Symlink, QStringLiteral("@OUT@")}},
                QStringLiteral("odkaz")},
        Hostile{"User.mdb", {{QStringLiteral("user.MDB"), "x"}}, QStringLiteral("user.MDB")},
        Hostile{"archive folder", {{QStringLiteral("ARCHIVE/1.jpg"), "x"}}, QStringLiteral("ARCHIVE/1.jpg")},
        Hostile{"transfer folder", {{QStringLiteral("TRANSFER/5/order.xml"), "x"}}, QStringLiteral("TRANSFER/5/order.xml")},
        Hostile{"masks folder", {{QStringLiteral("Masky/7/podklad.png"), "x"}}, QStringLiteral("Masky/7/podklad.png")},
        Hostile{"local settings", {{QStringLiteral("Pixlane.ini"), "[Update]\nPublicKey=AAAA\n"}},
                QStringLiteral("Pixlane.ini")}),
    [](const auto &info) { return std::to_string(info.index); });

// In this test the first limit caps the entry count and the second the unpacked bytes. Six entries
// against a cap of 5 are refused.
TEST_F(Installer, CapsOnEntriesAndSize)
{
    const auto before = programFiles();
    QList<ZipEntry> many;
    for (int i = 0; i < 6; ++i)
        many.append({QStringLiteral("f%1").arg(i), "x"});
    EXPECT_FALSE(install(many, {5, qint64(1) << 30}));
    EXPECT_TRUE(errors.last().contains(QStringLiteral("příliš mnoho souborů"))) << errors.last().toStdString();
    EXPECT_EQ(programFiles(), before);

    // A bomb: 32 MiB of zeros packed into a few kilobytes.
    errors.clear();
    EXPECT_FALSE(install({{QStringLiteral("Pixlane"), "nový"}, {QStringLiteral("bomba.bin"), QByteArray(32 << 20, '\0')}},
                         {100, qint64(1) << 20}));
    EXPECT_TRUE(errors.last().startsWith(QStringLiteral("bomba.bin : "))) << errors.last().toStdString();
    EXPECT_LT(QFileInfo(folder + QStringLiteral("Pixlane.zip")).size(), 1 << 20);
    EXPECT_EQ(programFiles(), before);
}

// "Pixlane" and the help file are placed first, then "data/x" fails. Every earlier replacement
// must be undone, and exactly one error reported.
TEST_F(Installer, AFileThatCannotBePlacedRollsBackEveryFileBeforeIt)
{
    // "data" is a file here, so "data/x" cannot go in once Pixlane is already replaced.
    writeAll(folder + QStringLiteral("data"), "soubor, ne složka");
    const auto before = programFiles();
    EXPECT_FALSE(install({{QStringLiteral("Pixlane"), "nový klient"},
                          {QStringLiteral("HELP/OfflineHelp.htm"), "nová nápověda"},
                          {QStringLiteral("data/x"), "x"}}));
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.first().startsWith(QStringLiteral("data/x : "))) << errors.first().toStdString();
    EXPECT_EQ(programFiles(), before);
}

// The tampered package fails the signature check, and the error names the package itself.
TEST_F(Installer, ThePackageSignatureIsCheckedAgain)
{
    const auto before = programFiles();
    EXPECT_FALSE(install({{QStringLiteral("Pixlane"), "podvržený klient"}}, {}, true));
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.first().startsWith(QStringLiteral("Pixlane.zip : "))) << errors.first().toStdString();
    EXPECT_EQ(programFiles(), before);
}

} // namespace
