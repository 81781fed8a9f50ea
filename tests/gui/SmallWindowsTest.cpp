/*
 * Tests the small windows: the picture preview with its fit and actual-size modes, the progress
 * window, and the splash that also serves as the about box. The preview fixture clears the
 * preview's remembered geometry and writes a 2400 × 1600 picture before each test. The failure
 * tests expect ShowPreview to throw PixlaneError for a file that is not a picture and for one
 * whose header claims a size too big to decode. The splash tests check the minimum showing time,
 * the window flags of both roles and how a four-part version splits into two lines.
 */
#include "PixlaneError.h"
#include "TPreviewF.h"
#include "TProgressF.h"
#include "TSplashF.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QImage>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QWindow>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace
{

// A picture much larger than the preview, written where the test can find it.
class PreviewWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Without this, a size stored by an earlier run would replace the 715 × 524 default
        // checked below; the test itself stores 640 × 480 at its end.
        QSettings(QStringLiteral("ORVANE"), QStringLiteral("Pixlane")).remove(QStringLiteral("TPreviewF"));
        QImage big(2400, 1600, QImage::Format_RGB32);
        big.fill(Qt::darkCyan);
        file = dir.filePath(QStringLiteral("velky.png"));
        ASSERT_TRUE(big.save(file));
    }
    QTemporaryDir dir;
    QString file;
};

TEST_F(PreviewWindow, FitsThenActualSizeThenFitsAgain)
{
    TPreviewF preview;
    EXPECT_EQ(preview.size(), QSize(715, 524));
    EXPECT_TRUE(preview.windowFlags() & Qt::WindowStaysOnTopHint);
    preview.setActualSize(true); // left over from an earlier showing
    preview.ShowPreview(file);
    ASSERT_TRUE(preview.isVisible());
    // ShowPreview switched back to fit mode despite the actual-size mode set just before.
    EXPECT_FALSE(preview.actualSize());

    auto *view = preview.findChild<QScrollArea *>(QStringLiteral("Image"));
    const QSize box = view->viewport()->size();
    QSize shown = preview.shownSize();
    EXPECT_TRUE(shown.width() <= box.width() && shown.height() <= box.height());
    // For example, 2400 × 1600 in a 700 × 450 box is limited by height: 450/1600 gives 675 × 450,
    // so the height fills and the width stays within.
    EXPECT_TRUE(shown.width() == box.width() || shown.height() == box.height()); // fills one way
    EXPECT_FALSE(view->horizontalScrollBar()->isVisible());

    preview.findChild<QCheckBox *>(QStringLiteral("cbZoom"))->click();
    // Lets the scroll area lay out the full-size picture so its scroll bars can appear before they
    // are checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(preview.shownSize(), QSize(2400, 1600));
    EXPECT_TRUE(view->horizontalScrollBar()->isVisible());
    EXPECT_TRUE(view->verticalScrollBar()->isVisible());

    preview.findChild<QCheckBox *>(QStringLiteral("cbZoom"))->click();
    EXPECT_EQ(preview.shownSize(), shown);

    // Closing keeps no picture; the next opening remembers where the window was.
    preview.move(25, 35);
    preview.resize(640, 480);
    QTest::keyClick(&preview, Qt::Key_Escape);
    EXPECT_FALSE(preview.isVisible());
    // Once closed, the window is expected to hold a 2 × 2 picture in place of the 2400 × 1600 one.
    EXPECT_EQ(preview.picture().size(), QSize(2, 2));
    TPreviewF again;
    // A new window reads back the size stored when the first one closed.
    EXPECT_EQ(again.size(), QSize(640, 480));
}

TEST_F(PreviewWindow, UnreadableFileIsRefused)
{
    const QString notPicture = dir.filePath(QStringLiteral("rozbity.jpg"));
    QFile f(notPicture);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a picture at all");
    f.close();
    TPreviewF preview;
    EXPECT_THROW(preview.ShowPreview(notPicture), PixlaneError);
    preview.close();
}

TEST_F(PreviewWindow, PictureTooBigToDecodeSaysSo)
{
    // A valid header of 100000 x 100000 pixels: the archive keeps it, decoding would need 40 GB.
    QByteArray png("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    const uchar size[8] = {0, 1, 0x86, 0xA0, 0, 1, 0x86, 0xA0};
    png += QByteArray(reinterpret_cast<const char *>(size), 8);
    png += QByteArray("\x08\x02\0\0\0", 5) + QByteArray(68, '\0');
    const QString huge = dir.filePath(QStringLiteral("obri.png"));
    QFile f(huge);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(png);
    f.close();
    TPreviewF preview;
    // Reaching the next line means nothing was thrown, which fails the test; the thrown
    // PixlaneError must give the pixel size and say that the picture is too big.
    try {
        preview.ShowPreview(huge);
        ADD_FAILURE() << "shown";
    } catch (const PixlaneError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("100000 × 100000 bodů"))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("příliš velký"))) << e.message().toStdString();
    }
    preview.close();
}

TEST(ProgressWindow, BarTextsAndReleasedImage)
{
    TProgressF progress;
    EXPECT_EQ(progress.size(), QSize(315, 94));
    EXPECT_FALSE(progress.isModal());
    progress.show();
    progress.setFile(QStringLiteral("DSC_0001.JPG"));
    progress.setOperation(QStringLiteral("Načítání"));
    progress.setMaximum(10);
    progress.setPosition(4);
    EXPECT_EQ(progress.position(), 4);
    // With a maximum of 10, a position of 11 lies outside the bar, so the position stays 4.
    progress.setPosition(11); // beyond the bar: ignored
    EXPECT_EQ(progress.position(), 4);
    progress.reportPercent(60);
    // reportPercent replaces the maximum of 10 with 100 and takes the percentage as the position.
    EXPECT_EQ(progress.maximum(), 100);
    EXPECT_EQ(progress.position(), 60);

    progress.image() = QImage(3000, 2000, QImage::Format_RGB32);
    progress.hide();
    // Hiding is expected to leave only a 2 × 2 image in place of the 3000 × 2000 one.
    EXPECT_EQ(progress.image().size(), QSize(2, 2));
}

TEST(Splash, StaysAtLeastTwoSecondsAndPaints)
{
    TSplashF splash;
    int paints = 0;
    struct PaintCounter : QObject {
        int *count;
        explicit PaintCounter(int *c) : count(c) {}
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::Paint)
                ++*count;
            // Returning false passes each paint event on to the splash, so counting does not stop
            // it from painting.
            return false;
        }
    } counter(&paints);
    splash.installEventFilter(&counter);

    QElapsedTimer timer;
    timer.start();
    // The call is expected to return only after 2000 ms have passed, with the splash still shown
    // and painted at least once.
    splash.showAsSplash(2000);
    EXPECT_GE(timer.elapsed(), 2000);
    EXPECT_TRUE(splash.isVisible());
    EXPECT_GT(paints, 0);
}

// At start the box is a splash without frame or buttons; opened from the menu it is the
// about box with its caption.
TEST(Splash, FramelessAtStartCaptionedAsTheAboutBox)
{
    TSplashF splash;
    splash.showAsSplash(0);
    EXPECT_EQ(splash.windowType(), Qt::SplashScreen);
    EXPECT_TRUE(splash.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_FALSE(splash.windowFlags() & (Qt::WindowTitleHint | Qt::WindowCloseButtonHint));
    // The native window's flags are checked too, so the frameless hint must reach the platform
    // window and not only the widget.
    EXPECT_TRUE(splash.windowHandle()->flags() & Qt::FramelessWindowHint);

    TSplashF about;
    // A box that is never shown as a splash keeps the tool window type and the about caption.
    EXPECT_EQ(about.windowType(), Qt::Tool);
    EXPECT_EQ(about.windowTitle(), QStringLiteral("O aplikaci"));
}

TEST(Splash, VersionLines)
{
    struct Case {
        const char *version, *line, *build;
    };
    for (const Case &c :
         {Case{"2.0.2.13", "Verze 2.0", "Build 2.13"}, Case{"3.1.0.7", "Verze 3.1", "Build 0.7"}}) {
        SCOPED_TRACE(c.version);
        EXPECT_EQ(TSplashF::versionLine(QString::fromLatin1(c.version)), QLatin1String(c.line));
        EXPECT_EQ(TSplashF::buildLine(QString::fromLatin1(c.version)), QLatin1String(c.build));
    }
}

} // namespace
