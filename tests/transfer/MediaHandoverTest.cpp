/*
 * Tests the two steps of MediaHandover. CopyToMedia copies each confirmed order's package into a
 * folder named by the order id on the medium and sets its IDCentra to -1. ConfirmMedia then marks
 * those orders Sent and deletes their local package and archive files. Refusals of a whole call
 * are thrown as PixlaneError and read through refusal(). A problem with one order is shown through
 * the fixture's ui and leaves that order out of the returned list. The flush hook lets a test
 * watch or fail each flush to the device.
 */
#include "MediaFixture.h"

#include "MediaHandover.h"
#include "PixlaneError.h"
#include "RunLock.h"
#include "Utils.h"

#include <QDateTime>
#include <QSqlQuery>

#include <functional>

namespace
{

using MediaHandoverTest = MediaFixture;

// Returns the message of a PixlaneError thrown by work, or the marker "<no refusal>" when work
// returns normally, so an EXPECT_EQ against an expected message also fails when nothing was
// refused; other exception types are not caught.
QString refusal(const std::function<void()> &work)
{
    try {
        work();
    } catch (const PixlaneError &e) {
        return e.message();
    }
    return QStringLiteral("<no refusal>");
}

TEST_F(MediaHandoverTest, CopiesEachPackageExactlyIntoTheMediumAndMarksIt)
{
    const int a = confirmedOrder(2);
    const int b = confirmedOrder(1);
    const auto packageA = files(package(a));
    const auto packageB = files(package(b));
    // A package made by confirmedOrder(2) holds three files here, which the later counts rely on.
    ASSERT_EQ(packageA.size(), 3);

    MediaHandover media(*dm, archiv);
    // The result lists the ids that were copied, in the order they were asked for.
    EXPECT_EQ(media.CopyToMedia({a, b}), (QList<int>{a, b}));
    EXPECT_TRUE(ui.shown.isEmpty()) << ui.texts().join('\n').toStdString();
    EXPECT_EQ(files(onMedium(a)), packageA);
    EXPECT_EQ(files(onMedium(b)), packageB);
    // Joined as a path: the medium has no trailing separator, nothing lands beside it.
    EXPECT_FALSE(QFileInfo::exists(medium + QString::number(a)));
    // Only the two order folders remain on the medium, so no temporary folder is left next to
    // them.
    EXPECT_EQ(mediumEntries(), (QStringList{QString::number(a), QString::number(b)}));
    // On the medium is recorded as -1 in IDCentra; an order not yet handed over keeps 0.
    EXPECT_EQ(column(a, "IDCentra").toInt(), -1);
    EXPECT_EQ(column(b, "IDCentra").toInt(), -1);
    // The packages stay for the confirmation; the orders stay confirmed.
    EXPECT_EQ(files(package(a)), packageA);
    EXPECT_EQ(column(a, "Status").toInt(), Orders::Confirmed);

    // Copied again (the replace questions answered Yes): still one exact copy, still marked.
    ui.defaultReplace = true;
    EXPECT_EQ(media.CopyToMedia({a}), QList<int>{a});
    // With defaultReplace set, each replace question is answered Yes, and this three-file package
    // draws three of them.
    EXPECT_EQ(ui.texts(QStringLiteral("replace")).size(), 3);
    EXPECT_EQ(files(onMedium(a)), packageA);
    EXPECT_EQ(mediumEntries(), (QStringList{QString::number(a), QString::number(b)}));
    EXPECT_EQ(column(a, "IDCentra").toInt(), -1);
}

// name labels the test instance, arrange breaks one thing in the fixture given the second order's
// id, and message builds the exact text expected for that refusal.
struct RefusalCase {
    const char *name;
    std::function<void(MediaFixture &, int other)> arrange;
    std::function<QString(MediaFixture &, int other)> message;
};

// Lets gtest print a case by its name rather than as raw bytes.
void PrintTo(const RefusalCase &c, std::ostream *os)
{
    *os << c.name;
}

class MediaCopyRefused : public MediaFixture, public ::testing::WithParamInterface<RefusalCase>
{
};

// Every refusal comes before the first byte is written, and nothing changes.
TEST_P(MediaCopyRefused, BeforeAnythingIsCopied)
{
    const RefusalCase &c = GetParam();
    const int first = confirmedOrder(1);
    // The fault is placed on the second order, so an unchanged first order shows that the whole
    // selection is checked before any order is copied.
    const int other = confirmedOrder(1);
    c.arrange(*this, other);
    // In some cases the medium is not a directory, so its listing is taken only when it is one.
    const QStringList mediumBefore = QFileInfo(medium).isDir() ? mediumEntries() : QStringList();
    const QString message = refusal([&] { MediaHandover(*dm, archiv).CopyToMedia({first, other}); });
    EXPECT_EQ(message, c.message(*this, other));
    EXPECT_EQ(column(first, "IDCentra").toInt(), 0);
    EXPECT_EQ(QFileInfo(medium).isDir() ? mediumEntries() : QStringList(), mediumBefore);
    EXPECT_TRUE(ui.shown.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MediaCopyRefused,
    ::testing::Values(
        RefusalCase{"KnownToTheLaboratory", [](MediaFixture &f, int other) { f.setColumn(other, "IDCentra", 57); },
                    [](MediaFixture &, int) { return MediaHandover::knownToServerText(); }},
        RefusalCase{"NotConfirmed",
                    [](MediaFixture &f, int other) { f.setColumn(other, "Status", Orders::InProgress); },
                    [](MediaFixture &, int other) { return QStringLiteral("Zakázka %1 není potvrzena k odeslání.").arg(other); }},
        RefusalCase{"NoMediumChosen", [](MediaFixture &f, int) { f.setMedium(QString()); },
                    [](MediaFixture &, int) { return MediaHandover::noMediumText(); }},
        RefusalCase{"RelativeMedium", [](MediaFixture &f, int) { f.setMedium(QStringLiteral("usb")); },
                    [](MediaFixture &, int) { return MediaHandover::mediumNotAbsoluteText(QStringLiteral("usb")); }},
        RefusalCase{"MediumNotMounted",
                    [](MediaFixture &f, int) {
                        // Points to a path whose parent folder does not exist, as a device that is
                        // not mounted.
                        f.medium = f.mediumDir.filePath(QStringLiteral("not-mounted/usb"));
                        f.setMedium(f.medium);
                    },
                    [](MediaFixture &f, int) { return MediaHandover::mediumMissingText(f.medium); }},
        RefusalCase{"MediumIsAFile",
                    [](MediaFixture &f, int) {
                        f.medium = f.mediumDir.filePath(QStringLiteral("file"));
                        // A plain file stands where the medium folder should be, and it draws the
                        // same text as a missing medium.
                        Pictures::writeText(f.medium, "x");
                        f.setMedium(f.medium);
                    },
                    [](MediaFixture &f, int) { return MediaHandover::mediumMissingText(f.medium); }},
        RefusalCase{"AnotherRunHoldsTheLock",
                    [](MediaFixture &f, int) {
                        // Kept in the fixture so the lock is still held when CopyToMedia runs,
                        // which makes that call's own RunLock on the same home folder refuse.
                        f.otherRun = std::make_unique<RunLock>(f.dm->homeFolder());
                        f.otherRun->acquire();
                    },
                    [](MediaFixture &, int) { return RunLock::busyText(); }}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(MediaHandoverTest, MessagesPointToTheSettingsWindow)
{
    // Each text about a missing or wrong medium must mention the "Nastavení" window.
    for (const QString &text : {MediaHandover::noMediumText(), MediaHandover::mediumNotAbsoluteText("usb"),
                                MediaHandover::mediumMissingText("/media/usb")})
        EXPECT_TRUE(text.contains(QStringLiteral("Nastavení"))) << text.toStdString();
}

TEST_F(MediaHandoverTest, MediumThatIsNotMountedIsNeverCreated)
{
    const int id = confirmedOrder(1);
    const QString missing = mediumDir.filePath(QStringLiteral("media/usb"));
    setMedium(missing);
    EXPECT_EQ(refusal([&] { MediaHandover(*dm, archiv).CopyToMedia({id}); }), MediaHandover::mediumMissingText(missing));
    // The refusal must come before any mkpath: not even the parent "media" folder may appear.
    EXPECT_FALSE(QFileInfo::exists(mediumDir.filePath(QStringLiteral("media"))));
}

// A missing package is named, the other orders go on, and a good earlier copy on the medium stays.
TEST_F(MediaHandoverTest, MissingPackageKeepsTheEarlierCopy)
{
    const int a = confirmedOrder(1);
    const int b = confirmedOrder(2);
    const int c = confirmedOrder(1);
    MediaHandover media(*dm, archiv);
    ASSERT_EQ(media.CopyToMedia({b}), QList<int>{b});
    const auto earlier = files(onMedium(b));
    ASSERT_EQ(earlier.size(), 3);

    // b was copied first, so removing its package tests that a later failed copy of b keeps the
    // good copy already on the medium.
    ASSERT_TRUE(RemoveTreeNoFollow(package(a)));
    ASSERT_TRUE(RemoveTreeNoFollow(package(b)));
    ui.defaultReplace = true;
    // Only c succeeds; a and b each get one error naming the missing package, in the order asked,
    // and b keeps its earlier -1 mark.
    EXPECT_EQ(media.CopyToMedia({a, b, c}), QList<int>{c});
    EXPECT_EQ(ui.texts(QStringLiteral("error")),
              (QStringList{MediaHandover::packageMissingText(a, package(a)),
                           MediaHandover::packageMissingText(b, package(b))}));
    EXPECT_EQ(files(onMedium(b)), earlier);
    EXPECT_FALSE(QFileInfo::exists(onMedium(a)));
    EXPECT_EQ(column(a, "IDCentra").toInt(), 0);
    EXPECT_EQ(column(b, "IDCentra").toInt(), -1);
    EXPECT_EQ(column(c, "IDCentra").toInt(), -1);
    EXPECT_EQ(mediumEntries(), (QStringList{QString::number(b), QString::number(c)}));
}

TEST_F(MediaHandoverTest, PackageWithoutOneOfItsPicturesIsNotCopied)
{
    const int id = confirmedOrder(2);
    // Deletes one picture file matching o*.jpg, so the package no longer has everything; the
    // single error must name that file.
    const QString picture = QDir(package(id)).entryList({QStringLiteral("o*.jpg")}).first();
    ASSERT_TRUE(QFile::remove(QDir(package(id)).filePath(picture)));
    EXPECT_TRUE(MediaHandover(*dm, archiv).CopyToMedia({id}).isEmpty());
    ASSERT_EQ(ui.texts(QStringLiteral("error")).size(), 1);
    EXPECT_TRUE(ui.texts(QStringLiteral("error")).first().contains(picture));
    EXPECT_TRUE(mediumEntries().isEmpty());
    EXPECT_EQ(column(id, "IDCentra").toInt(), 0);
}

TEST_F(MediaHandoverTest, DeclinedReplaceKeepsTheEarlierCopy)
{
    const int id = confirmedOrder(2);
    MediaHandover media(*dm, archiv);
    ASSERT_EQ(media.CopyToMedia({id}), QList<int>{id});
    const auto earlier = files(onMedium(id));
    ui.queue(Interaction::Answer::Yes);
    // The first replace question is answered Yes and the second No, so the copy stops and only
    // copyFailedText is shown as information.
    ui.queue(Interaction::Answer::No);
    EXPECT_TRUE(media.CopyToMedia({id}).isEmpty());
    EXPECT_EQ(ui.texts(QStringLiteral("replace")).size(), 2);
    EXPECT_EQ(ui.texts(QStringLiteral("information")), QStringList{MediaHandover::copyFailedText()});
    EXPECT_EQ(files(onMedium(id)), earlier);
    EXPECT_EQ(mediumEntries(), QStringList{QString::number(id)});
}

// Only a copy the client wrote is ever replaced: a folder of the user's or a link
// in the order's place stays as it is, and so does what the link leads to.
TEST_F(MediaHandoverTest, ForeignFolderOrLinkOnTheMediumIsNeverTouched)
{
    const int a = confirmedOrder(1);
    const int b = confirmedOrder(1);
    // A folder of the user's own stands at a's place on the medium, and a symlink to an outside
    // folder holding an order.xml stands at b's place.
    ASSERT_TRUE(QDir().mkpath(onMedium(a)));
    Pictures::writeText(QDir(onMedium(a)).filePath(QStringLiteral("dovolena.jpg")), "user's own");
    QTemporaryDir elsewhere;
    Pictures::writeText(elsewhere.filePath(QStringLiteral("order.xml")), "not ours");
    ASSERT_TRUE(QFile::link(elsewhere.path(), onMedium(b)));
    const auto before = files(medium);
    const auto linkedBefore = files(elsewhere.path());

    ui.defaultReplace = true;
    EXPECT_TRUE(MediaHandover(*dm, archiv).CopyToMedia({a, b}).isEmpty());
    EXPECT_EQ(ui.texts(QStringLiteral("error")).size(), 2);
    // Neither is recognised as a copy the client wrote, so no replace question is asked; each
    // draws an error instead.
    EXPECT_TRUE(ui.texts(QStringLiteral("replace")).isEmpty());
    EXPECT_EQ(files(onMedium(a)), (QMap<QString, QByteArray>{{"dovolena.jpg", "user's own"}}));
    EXPECT_EQ(files(elsewhere.path()), linkedBefore);
    EXPECT_TRUE(QFileInfo(onMedium(b)).isSymLink());
    EXPECT_EQ(mediumEntries(), (QStringList{QString::number(a), QString::number(b)}));
    EXPECT_EQ(column(a, "IDCentra").toInt(), 0);
    EXPECT_EQ(column(b, "IDCentra").toInt(), 0);
}

// Every file and its folder are on the device before the order counts as on the medium.
TEST_F(MediaHandoverTest, FilesAreFlushedBeforeTheOrderIsMarked)
{
    const int id = confirmedOrder(2);
    struct Flushed {
        QString name;
        int idCentra;
        bool orderFolderThere;
    };
    QList<Flushed> flushed;
    MediaHandover media(*dm, archiv);
    // The hook gets the descriptor and path of each flush, records the file name, IDCentra at that
    // moment and whether the final order folder exists, and then does the real flush.
    media.setFlush([&](int fd, const QString &path) {
        flushed.append({QFileInfo(path).fileName(), column(id, "IDCentra").toInt(), QFileInfo::exists(onMedium(id))});
        return MediaHandover::flushToDevice(fd);
    });
    ASSERT_EQ(media.CopyToMedia({id}), QList<int>{id});

    QStringList names;
    for (const Flushed &f : flushed) {
        // IDCentra is still 0 at every flush, so the order is marked only after everything is on
        // the device.
        EXPECT_EQ(f.idCentra, 0) << f.name.toStdString();
        names << f.name;
    }
    QStringList expected = files(package(id)).keys();
    for (const QString &name : expected)
        EXPECT_TRUE(names.contains(name)) << name.toStdString();
    // Each file while it still had its temporary folder, then that folder, and last the
    // medium's own folder once the order's folder had its name.
    ASSERT_EQ(flushed.size(), expected.size() + 2);
    // For a three-file package there are five flushes: the three files, then the temporary folder
    // before its rename (so the order folder is not there yet), then the medium folder.
    EXPECT_FALSE(flushed.at(expected.size()).orderFolderThere);
    EXPECT_TRUE(flushed.last().orderFolderThere);
    EXPECT_EQ(QDir::cleanPath(medium).section(QLatin1Char('/'), -1), flushed.last().name);
    EXPECT_EQ(column(id, "IDCentra").toInt(), -1);
}

// A device that fails to flush (or fills up) leaves no half copy and the order as it was.
TEST_F(MediaHandoverTest, FailedFlushLeavesNothingAndTheOrderUnchanged)
{
    const int id = confirmedOrder(2);
    MediaHandover media(*dm, archiv);
    ASSERT_EQ(media.CopyToMedia({id}), QList<int>{id});
    const auto earlier = files(onMedium(id));
    // Reset to 0 so the order can be copied again while its earlier copy stays on the medium.
    setColumn(id, "IDCentra", 0);

    struct Case {
        int error;
        QString firstLine;
    };
    for (const Case &c : {Case{EIO, QStringLiteral("Zakázku %1 se nepodařilo zkopírovat na médium.").arg(id)},
                          Case{ENOSPC, MediaHandover::copyFailedText()}}) {
        SCOPED_TRACE(c.error);
        ui.clear();
        int calls = 0;
        // Only the second flush fails, with the given errno: EIO is reported as an error naming
        // the order, ENOSPC as copyFailedText in an information text.
        media.setFlush([&](int fd, const QString &) { return ++calls == 2 ? c.error : MediaHandover::flushToDevice(fd); });
        ui.defaultReplace = true;
        EXPECT_TRUE(media.CopyToMedia({id}).isEmpty());
        // Exactly one text is shown, whether as an error or as information.
        const QStringList shown = ui.texts(QStringLiteral("error")) + ui.texts(QStringLiteral("information"));
        ASSERT_EQ(shown.size(), 1);
        // Only the first line is compared; any further lines carry details.
        EXPECT_EQ(shown.first().section(QLatin1Char('\n'), 0, 0), c.firstLine);
        EXPECT_EQ(files(onMedium(id)), earlier);
        EXPECT_EQ(mediumEntries(), QStringList{QString::number(id)});
        EXPECT_EQ(column(id, "IDCentra").toInt(), 0);
    }
}

TEST_F(MediaHandoverTest, ConfirmationMarksSentAndRemovesTheLocalFilesOnly)
{
    const int a = confirmedOrder(2);
    const int b = confirmedOrder(1);
    const int c = confirmedOrder(1);
    MediaHandover media(*dm, archiv);
    ASSERT_EQ(media.CopyToMedia({a, b}), (QList<int>{a, b}));
    const auto onMediumBefore = files(onMedium(a));
    QStringList archiveFiles;
    for (const int id : {a, b}) {
        // Reads the ArchivID of each file row of the order and turns it into the archive file's
        // path, so the deletions can be checked after confirmation.
        QSqlQuery q = Sql::run(dm->userDb(), QStringLiteral("select ArchivID from soubor where ZakazkaID=:z"), {{"z", id}});
        while (q.next())
            archiveFiles << archiv.GetArchiveFile(q.value(0).toInt());
    }
    ASSERT_EQ(archiveFiles.size(), 3);

    // One order not on the medium in the selection: nothing changes.
    EXPECT_EQ(refusal([&] { media.ConfirmMedia({a, c}); }), MediaHandover::notOnMediumText());
    EXPECT_EQ(column(a, "Status").toInt(), Orders::Confirmed);
    EXPECT_TRUE(QFileInfo::exists(package(a)));

    // One second back, because DatumOdeslani is stored to the second in the yyyy-MM-dd HH:mm:ss
    // format parsed below.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    media.ConfirmMedia({a, b});
    for (const int id : {a, b}) {
        EXPECT_EQ(column(id, "Status").toInt(), Orders::Sent);
        EXPECT_GE(QDateTime::fromString(column(id, "DatumOdeslani").toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                  before);
        EXPECT_FALSE(QFileInfo::exists(package(id)));
    }
    for (const QString &file : archiveFiles)
        EXPECT_FALSE(QFileInfo::exists(file)) << file.toStdString();
    // Confirming deletes only local files; the copy on the medium stays byte for byte.
    EXPECT_EQ(files(onMedium(a)), onMediumBefore);
    EXPECT_EQ(column(c, "Status").toInt(), Orders::Confirmed);

    // Sent now: a second confirmation is refused.
    EXPECT_EQ(refusal([&] { media.ConfirmMedia({a}); }), MediaHandover::notOnMediumText());
}

} // namespace
