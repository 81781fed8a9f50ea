/*
 * Tests the picture-opening dialog inside a temporary home folder: which folder it starts in, and
 * how its preview pane follows the file the user selects. The fixture points HOME at a fresh
 * folder and clears the dialog's remembered folder before and after each test, so the start-folder
 * rules begin from an empty state. The preview test fills a folder with two real pictures and a
 * text file under a .jpg name, selects each through the dialog's list view, and waits for
 * previewUpdated before checking the preview box.
 */
#include "EnvGuard.h"
#include "PictureBox.h"
#include "PictureFileDialog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListView>
#include <QImage>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{

void forgetLastFolder()
{
    // Removes the dialog's whole settings group, so a folder chosen in an earlier run or test
    // cannot leak into the start-folder checks.
    QSettings(QStringLiteral("ORVANE"), QStringLiteral("Pixlane")).remove(QStringLiteral("PictureFileDialog"));
}

// What a click on the file in the dialog's list does: it becomes the current entry.
void makeCurrent(QFileDialog &dialog, const QString &file)
{
    auto *list = dialog.findChild<QListView *>(QStringLiteral("listView"));
    if (!list)
        return;
    const QAbstractItemModel *entries = list->model();
    // Rows are read under the view's root index, the folder being shown, and matched by file name
    // alone because the list shows names without their folder.
    for (int r = 0; r < entries->rowCount(list->rootIndex()); ++r) {
        const QModelIndex entry = entries->index(r, 0, list->rootIndex());
        // The index is set only when it differs, so the repeated calls from the waiting loop do
        // not select the same file again.
        if (entry.data().toString() == QFileInfo(file).fileName() && list->currentIndex() != entry)
            list->setCurrentIndex(entry);
    }
}

// A home folder of its own, so the user's Pictures folder is the test's to make.
class PictureFileDialogHome : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        forgetLastFolder();
    }
    void TearDown() override { forgetLastFolder(); }

    QTemporaryDir home;
    // Declared after home, so the temporary folder exists before HOME is pointed at it; members
    // are destroyed in reverse order, so this guard goes before the folder.
    const EnvGuard homeVariable{"HOME", home.path().toLocal8Bit()};
};

TEST_F(PictureFileDialogHome, PicturesFolderFirstThenTheFolderLastChosenFrom)
{
    const QString pictures = home.filePath(QStringLiteral("Pictures"));
    const QString trip = home.filePath(QStringLiteral("Výlet 2024"));

    // No Pictures folder on this desktop: the home folder.
    EXPECT_EQ(PictureFileDialog::startFolder(), QDir::homePath());
    // Once Pictures exists it wins over the home folder, and a new dialog opens there.
    ASSERT_TRUE(QDir().mkpath(pictures));
    EXPECT_EQ(PictureFileDialog::startFolder(), pictures);
    {
        PictureFileDialog dialog;
        EXPECT_EQ(dialog.directory().absolutePath(), pictures);
    }

    // Choosing from a folder makes it the next start.
    ASSERT_TRUE(QDir().mkpath(trip));
    {
        PictureFileDialog dialog;
        dialog.setDirectory(trip);
        // Ending with Accepted is what stores the current folder; the dialog never needs to be
        // shown for that.
        dialog.done(QDialog::Accepted);
    }
    EXPECT_EQ(PictureFileDialog::startFolder(), trip);
    {
        PictureFileDialog dialog;
        EXPECT_EQ(dialog.directory().absolutePath(), trip);
    }
    // A cancelled dialog changes nothing.
    {
        PictureFileDialog dialog;
        dialog.setDirectory(pictures);
        dialog.done(QDialog::Rejected);
    }
    EXPECT_EQ(PictureFileDialog::startFolder(), trip);

    // A remembered folder that is gone: back to Pictures.
    ASSERT_TRUE(QDir(trip).removeRecursively());
    // The remembered folder is gone, but Pictures still exists, so the start falls back to
    // Pictures rather than to the home folder.
    EXPECT_EQ(PictureFileDialog::startFolder(), pictures);
}

TEST_F(PictureFileDialogHome, PreviewFollowsTheFileUnderTheCursor)
{
    const QString folder = home.filePath(QStringLiteral("Fotky"));
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/Podsložka")));
    QImage red(800, 600, QImage::Format_RGB32);
    red.fill(Qt::red);
    QImage blue(40, 30, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    const QString redFile = folder + QStringLiteral("/červená.png");
    const QString blueFile = folder + QStringLiteral("/modrá.jpg");
    const QString letter = folder + QStringLiteral("/dopis.jpg");
    ASSERT_TRUE(red.save(redFile));
    ASSERT_TRUE(blue.save(blueFile));
    QFile text(letter);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("Milá babičko, posílám fotky.");
    text.close();

    PictureFileDialog dialog(nullptr, QStringLiteral("Vložit soubor"));
    dialog.setDirectory(folder);
    dialog.show();
    QSignalSpy updates(&dialog, &PictureFileDialog::previewUpdated);

    struct Case {
        QString file;
        QString previewed; // empty: no picture shown
        QColor colour;
        QSize size;
    };
    // Red at 800 × 600 is scaled by 220/800 to 220 × 165, keeping its 4:3 shape; the last case
    // returns to red after the non-picture to check that the preview comes back.
    const Case cases[] = {
        {redFile, redFile, Qt::red, QSize(220, 165)}, // fitted into the pane
        {blueFile, blueFile, Qt::blue, QSize(40, 30)}, // never enlarged
        {letter, QString(), {}, {}},                  // not a picture
        {redFile, redFile, Qt::red, QSize(220, 165)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        const qsizetype before = updates.size();
        // The folder's list fills in the background: the file is clicked once it is there.
        const bool updated = QTest::qWaitFor(
            [&] {
                makeCurrent(dialog, c.file);
                // Waits for a signal newer than the count taken before this case whose file
                // argument matches; for the text file that argument must be an empty string.
                return updates.size() > before && updates.last().at(0).toString() == c.previewed;
            },
            5000);
        ASSERT_TRUE(updated);
        EXPECT_EQ(dialog.previewedFile(), c.previewed);
        const QImage shown = dialog.previewBox()->image();
        EXPECT_EQ(shown.isNull(), !c.size.isValid());
        if (!shown.isNull()) {
            EXPECT_EQ(shown.size(), c.size);
            const QColor centre(shown.pixel(shown.width() / 2, shown.height() / 2));
            // Sums the channel differences at the centre and allows up to 12 for JPEG saving and
            // scaling, e.g. a centre of (250, 3, 2) against pure red gives 5 + 3 + 2 = 10 and
            // passes.
            EXPECT_LE(std::abs(centre.red() - c.colour.red()) + std::abs(centre.green() - c.colour.green()) +
                          std::abs(centre.blue() - c.colour.blue()),
                      12)
                << centre.name().toStdString();
        }
    }
}

} // namespace
