/*
 * Tests the rule that decides whether a mask's background counts as installed, and the pass that
 * stores that verdict in the INSTALOVANO column of the master database's maska table. A
 * parameterised suite builds one state of mask 7's folder in a fresh temporary home for each case.
 * It then asks MaskInstall::isInstalled and MaskInstall::isRefused for their verdicts. The
 * InstalledFlags fixture starts a TDM on a TestHome and adds a trigger that logs each flag update
 * into a side table, so the tests can see which rows CheckInstalledMasks writes. Further tests run
 * the scripts/make-masks generator against the demo catalogue, and make Master.mdb read-only
 * through a bind mount to check how a failed write is thrown and reported.
 */
#include "MaskInstall.h"
#include "DM.h"
#include "MaskFolder.h"
#include "ScriptedInteraction.h"
#include "Sql.h"
#include "TestHome.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <sys/mount.h>

namespace
{

// Creates the parent folders, then writes exactly size bytes of 'x', truncating any earlier file,
// so a test controls the size the rule compares against the catalogue. A failed ASSERT inside this
// void helper returns only from the helper.
void writeSized(const QString &file, qint64 size)
{
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(QByteArray(size, 'x')), size);
}

// The rule, one folder state at a time.
struct RuleCase {
    const char *name;
    QString podklad; // the catalogue's name
    qint64 size;     // the catalogue's size
    QString onDisk;  // what lies in the mask's folder (empty: nothing)
    // Bytes written for a File, or for a Link's target; not used for a Folder.
    qint64 diskSize;
    // File writes a regular file, Link makes a symbolic link to a file outside the mask folder,
    // and Folder makes a directory of that name.
    enum Kind { File, Link, Folder } kind;
    // Expected result of MaskInstall::isInstalled.
    bool installed;
    // Expected result of MaskInstall::isRefused.
    bool refused;
};

// gtest finds this overload by argument-dependent lookup and uses it to print a parameter, so a
// failure names the case instead of dumping the struct's bytes.
void PrintTo(const RuleCase &c, std::ostream *os)
{
    *os << c.name;
}

// gtest builds a new fixture for each instantiated case, so every case starts from its own empty
// temporary home.
class InstalledRule : public ::testing::TestWithParam<RuleCase>
{
protected:
    QTemporaryDir home;
};

TEST_P(InstalledRule, DecidesFromTheMasksFolder)
{
    const RuleCase &c = GetParam();
    // The folder is created only when a case puts something in it, so cases with an empty onDisk
    // also cover a missing folder.
    const QString folder = MaskFolder::forMaskIn(home.path(), 7);
    if (!c.onDisk.isEmpty()) {
        QDir().mkpath(folder);
        const QString path = folder + QLatin1Char('/') + c.onDisk;
        switch (c.kind) {
        case RuleCase::File:
            writeSized(path, c.diskSize);
            break;
        case RuleCase::Link:
            // The link's target lies in the home root with the size the catalogue expects, so
            // link_of_right_size shows that a link is not counted even when the size fits.
            writeSized(home.filePath(QStringLiteral("elsewhere.png")), c.diskSize);
            ASSERT_TRUE(QFile::link(home.filePath(QStringLiteral("elsewhere.png")), path));
            break;
        case RuleCase::Folder:
            ASSERT_TRUE(QDir().mkpath(path));
            break;
        }
    }
    // Built from the mask ID, the catalogue's background name and the catalogue's size, in that
    // order.
    const MaskFile mask{7, c.podklad, c.size};
    EXPECT_EQ(MaskInstall::isInstalled(home.path(), mask), c.installed);
    EXPECT_EQ(MaskInstall::isRefused(mask), c.refused);
}

// An empty background name is installed whatever the catalogue size says. A named background must
// be a regular file of exactly the catalogue size: 1000 passes, while 999 and 1001 fail. Its name
// matches regardless of letter case. Names with a path part, dot names, either separator, an
// absolute path or a control character are refused and never installed, even in parent_path, where
// a fitting ramecek.png is present.
INSTANTIATE_TEST_SUITE_P(
    Cases, InstalledRule,
    ::testing::Values(
        RuleCase{"no_background_no_file", QString(), 0, QString(), 0, RuleCase::File, true, false},
        RuleCase{"no_background_size_ignored", QString(), 5000, QString(), 0, RuleCase::File, true, false},
        RuleCase{"exact_size", QStringLiteral("ramecek.png"), 1000, QStringLiteral("ramecek.png"), 1000,
                 RuleCase::File, true, false},
        RuleCase{"one_byte_short", QStringLiteral("ramecek.png"), 1000, QStringLiteral("ramecek.png"), 999,
                 RuleCase::File, false, false},
        RuleCase{"one_byte_long", QStringLiteral("ramecek.png"), 1000, QStringLiteral("ramecek.png"), 1001,
                 RuleCase::File, false, false},
        RuleCase{"name_in_other_case", QStringLiteral("Ramecek.PNG"), 1000, QStringLiteral("rAMECEK.png"),
                 1000, RuleCase::File, true, false},
        RuleCase{"file_missing", QStringLiteral("ramecek.png"), 1000, QString(), 0, RuleCase::File, false,
                 false},
        RuleCase{"other_file_only", QStringLiteral("ramecek.png"), 1000, QStringLiteral("jiny.png"), 1000,
                 RuleCase::File, false, false},
        RuleCase{"empty_file_expected_empty", QStringLiteral("prazdny.png"), 0, QStringLiteral("prazdny.png"),
                 0, RuleCase::File, true, false},
        RuleCase{"link_of_right_size", QStringLiteral("ramecek.png"), 1000, QStringLiteral("ramecek.png"),
                 1000, RuleCase::Link, false, false},
        RuleCase{"folder_of_that_name", QStringLiteral("ramecek.png"), 0, QStringLiteral("ramecek.png"), 0,
                 RuleCase::Folder, false, false},
        RuleCase{"parent_path", QStringLiteral("../7/ramecek.png"), 1000, QStringLiteral("ramecek.png"), 1000,
                 RuleCase::File, false, true},
        RuleCase{"dot_dot", QStringLiteral(".."), 4096, QString(), 0, RuleCase::File, false, true},
        RuleCase{"dot", QStringLiteral("."), 4096, QString(), 0, RuleCase::File, false, true},
        RuleCase{"subfolder", QStringLiteral("a/ramecek.png"), 1000, QString(), 0, RuleCase::File, false,
                 true},
        RuleCase{"backslash", QStringLiteral("..\\ramecek.png"), 1000, QString(), 0, RuleCase::File, false,
                 true},
        RuleCase{"absolute", QStringLiteral("/etc/passwd"), 1000, QString(), 0, RuleCase::File, false, true},
        RuleCase{"control_character", QStringLiteral("rame\ncek.png"), 1000, QString(), 0, RuleCase::File,
                 false, true}));

// ---------------------------------------------------------------------------

class InstalledFlags : public ::testing::Test
{
protected:
    // Declared before dm, so it is destroyed after the TDM that uses it, because members are
    // destroyed in reverse order.
    TestHome home;
    ScriptedInteraction ui;
    // Started in the member initializer, after home and ui exist. The read-only test stops it and
    // starts it again.
    std::unique_ptr<TDM> dm = home.startDm(ui);

    void SetUp() override
    {
        // Every write of a flag leaves a row here, so the test sees which rows were written.
        Sql::run(dm->masterDb(), QStringLiteral("create table zapis (ID integer)"));
        // SQLite fires this trigger for any UPDATE that names INSTALOVANO, even one that stores
        // the value already there, so a logged ID means a write was issued, not that the value
        // changed.
        Sql::run(dm->masterDb(),
                 QStringLiteral("create trigger zapis_masky after update of INSTALOVANO on maska "
                                "begin insert into zapis values (new.ID); end"));
    }
    // Returns the IDs logged since the last call, in write order, and then empties the log. Tests
    // call it once beforehand to throw away writes made during setup.
    QList<int> written()
    {
        QList<int> ids;
        QSqlQuery q = Sql::run(dm->masterDb(), QStringLiteral("select ID from zapis order by rowid"));
        while (q.next())
            ids << q.value(0).toInt();
        Sql::run(dm->masterDb(), QStringLiteral("delete from zapis"));
        return ids;
    }
    // Keeps the stored integer rather than a bool, so a -1 and a 1 stay apart.
    QMap<int, int> flags()
    {
        QMap<int, int> out;
        QSqlQuery q = Sql::run(dm->masterDb(), QStringLiteral("select ID, INSTALOVANO from maska"));
        while (q.next())
            out[q.value(0).toInt()] = q.value(1).toInt();
        return out;
    }
    // This write fires the trigger too, so callers drain written() before the check they measure.
    void setFlag(int id, const QVariant &value)
    {
        Sql::run(dm->masterDb(), QStringLiteral("update maska set INSTALOVANO=:v where ID=:id"),
                 {{"v", value}, {"id", id}});
    }
    QString folder(int id) const { return MaskFolder::forMaskIn(home.path(), id); }
    // PODKLAD_VELIKOST is the catalogue size the installed rule compares the file against.
    qint64 catalogueSize(int id)
    {
        return Sql::scalar(dm->masterDb(), QStringLiteral("select PODKLAD_VELIKOST from maska where ID=:id"),
                           {{"id", id}})
            .toLongLong();
    }
};

TEST_F(InstalledFlags, OnlyTheRowsWhoseFlagChangesAreWritten)
{
    // The demo catalogue: 1 vanoce.png, 2 DOVOLENA.JPG, 3 without background, 4 frame-en.png, 5 kalendar.jpg.
    writeSized(folder(2) + QStringLiteral("/dovolena.jpg"), catalogueSize(2));
    // One byte short of the catalogue size, so mask 1 stays not installed even though its file is
    // present.
    writeSized(folder(1) + QStringLiteral("/vanoce.png"), catalogueSize(1) - 1);
    // Drops the log rows left by setup before the check runs.
    written();

    const QList<MaskState> states = CheckInstalledMasks(*dm);
    ASSERT_EQ(states.size(), 5);
    QMap<int, bool> installed;
    for (const MaskState &s : states)
        installed[s.id] = s.installed;
    // Mask 3 has no background and counts as installed. Masks 4 and 5 have no file, and mask 1's
    // file is one byte short.
    EXPECT_EQ(installed, (QMap<int, bool>{{1, false}, {2, true}, {3, true}, {4, false}, {5, false}}));
    // The seed says 0 everywhere: only 2 and 3 change.
    EXPECT_EQ(written(), (QList<int>{2, 3}));
    EXPECT_EQ(flags(), (QMap<int, int>{{1, 0}, {2, 1}, {3, 1}, {4, 0}, {5, 0}}));

    // Nothing changed on disk: nothing is written at all.
    CheckInstalledMasks(*dm);
    EXPECT_EQ(written(), QList<int>{});

    // A yes as Access stores it (-1) is written as the client writes it, so that the
    // chooser's "Instalovano=True" finds it.
    setFlag(3, -1);
    setFlag(1, 1); // the file is a byte short: not installed
    written();
    CheckInstalledMasks(*dm);
    // Mask 3's -1 is rewritten to 1 and mask 1's wrong 1 goes back to 0, so both rows are written.
    // Mask 2 already holds 1 and is left alone.
    EXPECT_EQ(written(), (QList<int>{1, 3}));
    EXPECT_EQ(flags(), (QMap<int, int>{{1, 0}, {2, 1}, {3, 1}, {4, 0}, {5, 0}}));
    // A successful check shows the user nothing.
    EXPECT_TRUE(ui.shown.isEmpty());
}

TEST_F(InstalledFlags, ARefusedBackgroundNameIsNeverInstalled)
{
    // Points mask 2's background into mask 1's folder through a parent path, which the refusal
    // rule rejects.
    Sql::run(dm->masterDb(), QStringLiteral("update maska set PODKLAD='../1/vanoce.png' where ID=2"));
    // The file that this name reaches exists with mask 2's catalogue size, so only the refusal
    // keeps the mask from counting as installed.
    writeSized(folder(1) + QStringLiteral("/vanoce.png"), catalogueSize(2));
    setFlag(2, 1);
    const QList<MaskState> states = CheckInstalledMasks(*dm);
    // The assertion pins index 1 to mask 2 before its fields are read.
    ASSERT_EQ(states.at(1).id, 2);
    EXPECT_TRUE(states.at(1).refused);
    EXPECT_FALSE(states.at(1).installed);
    // The 1 set above is cleared because the mask is refused.
    EXPECT_EQ(flags().value(2), 0);
}

// The demo catalogue and the files of scripts/make-masks belong together: every
// published background installs its mask, and mask 5 stays without its file.
TEST_F(InstalledFlags, TheDemoBackgroundsMatchTheDemoCatalogue)
{
    // Runs the generator with python3 at a fixed path, with the home's masks root as its only
    // argument.
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {TestHome::sourceDir() + QStringLiteral("/scripts/make-masks"), MaskFolder::rootIn(home.path())});
    // waitForFinished gives up after 120 s, and it also returns false when the process could not
    // start.
    ASSERT_TRUE(p.waitForFinished(120000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QStringList lines =
        QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Each output line holds three tab-separated fields: mask ID, background name and size in
    // bytes. There are three lines, one for each generated background.
    ASSERT_EQ(lines.size(), 3);
    for (const QString &line : lines) {
        const QStringList f = line.split(QLatin1Char('\t'));
        ASSERT_EQ(f.size(), 3) << line.toStdString();
        QSqlQuery q = Sql::run(dm->masterDb(),
                               QStringLiteral("select PODKLAD, PODKLAD_VELIKOST from maska where ID=:id"),
                               {{"id", f[0].toInt()}});
        ASSERT_TRUE(q.next()) << line.toStdString();
        // The name must equal the catalogue's exactly, letter case included, even though the
        // installed rule ignores case.
        EXPECT_EQ(q.value(0).toString(), f[1]);
        EXPECT_EQ(q.value(1).toLongLong(), f[2].toLongLong()) << line.toStdString();
    }
    CheckInstalledMasks(*dm);
    // With the generated files in place, every mask except 5 is installed. Mask 3 has no
    // background and needs no file.
    EXPECT_EQ(flags(), (QMap<int, int>{{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 0}}));
    // The backgrounds are pictures the client reads: the PNG records its background colour.
    QImage png(folder(1) + QStringLiteral("/vanoce.png"));
    ASSERT_FALSE(png.isNull());
    EXPECT_TRUE(png.hasAlphaChannel());
    EXPECT_EQ(png.pixelColor(500, 600).alpha(), 0); // a window
    EXPECT_EQ(png.pixelColor(30, 30).alpha(), 255); // the frame
    QFile raw(folder(1) + QStringLiteral("/vanoce.png"));
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    // The chunk is searched for in the raw bytes of the file, because the check is on the stored
    // chunk itself and not on the decoded picture.
    EXPECT_TRUE(raw.readAll().contains(QByteArray("bKGD\x00\xff\x00\x00\x00\xff", 10)));
    // The format is given explicitly, and the upper-case name is the one the catalogue holds for
    // mask 2.
    QImage jpeg(folder(2) + QStringLiteral("/DOVOLENA.JPG"), "JPEG");
    ASSERT_FALSE(jpeg.isNull());
    // Masking with 0xFFFFFF compares only the colour and drops the alpha byte.
    EXPECT_EQ(jpeg.pixel(600, 600) & 0xFFFFFF, 0u); // inside a window: black
    EXPECT_NE(jpeg.pixel(1500, 100) & 0xFFFFFF, 0u);
}

// Master.mdb made read-only for the test by a read-only bind mount of the file
// itself (root; permissions do not stop root).
class ReadOnlyFile
{
public:
    // The file is first bind-mounted onto itself, and only then is that bind remounted read-only,
    // because Linux ignores MS_RDONLY on the call that creates a bind. Without the needed
    // privilege the first call fails and ok() stays false.
    explicit ReadOnlyFile(const QString &file) : m_file(QFile::encodeName(file))
    {
        if (::mount(m_file.constData(), m_file.constData(), nullptr, MS_BIND, nullptr) != 0)
            return;
        // Set after the first mount alone, so the destructor detaches the bind even when the
        // read-only remount failed.
        m_mounted = true;
        m_ok = ::mount(nullptr, m_file.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
    }
    ~ReadOnlyFile()
    {
        // MNT_DETACH unmounts lazily, so a handle that is still open on the file does not block
        // the unmount.
        if (m_mounted)
            ::umount2(m_file.constData(), MNT_DETACH);
    }
    bool ok() const { return m_ok; }

private:
    QByteArray m_file;
    bool m_mounted = false;
    bool m_ok = false;
};

TEST_F(InstalledFlags, AReadOnlyCatalogueIsReportedAndStopsNothing)
{
    // The running TDM is stopped first, so the restarted one opens the catalogue only after it has
    // become read-only.
    dm.reset();
    writeSized(folder(2) + QStringLiteral("/DOVOLENA.JPG"), 77618);
    ReadOnlyFile readOnly(home.file(QStringLiteral("Master.mdb")));
    // Skips the test where the mount is not allowed, for example without root.
    if (!readOnly.ok())
        GTEST_SKIP() << "cannot make a read-only file here";
    dm = home.startDm(ui); // the start itself does not write the catalogue
    // Clears the messages from the start, so only the check's own messages are counted below.
    ui.clear();
    // The plain check lets the database error escape. The Reported variant catches it, returns
    // false and shows exactly one warning naming Master.mdb, with no error shown.
    EXPECT_THROW(CheckInstalledMasks(*dm), Sql::DatabaseError);
    EXPECT_FALSE(CheckInstalledMasksReported(*dm));
    ASSERT_EQ(ui.texts(QStringLiteral("warning")).size(), 1);
    EXPECT_TRUE(ui.texts(QStringLiteral("warning")).first().contains(QStringLiteral("Master.mdb")))
        << ui.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(ui.texts(QStringLiteral("error")).isEmpty());
    // Stops the TDM while the read-only mount is still in place. The ReadOnlyFile guard unmounts
    // when the scope ends, after this line.
    dm.reset();
}

} // namespace
