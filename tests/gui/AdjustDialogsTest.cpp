/*
 * Drives the adjustment and effects dialogs through widgets found by object name and checks the
 * live preview, applying to the whole picture, cancelling and a failed apply. Each test builds a
 * synthetic pattern and opens an AdjustDialog, either directly with show() or modally through
 * runModal. It changes one control, then waits for previewsShown() to rise with previewPending()
 * false before comparing preview() with previewSource(). runModal schedules the driving code on a
 * zero timer so it runs inside the modal loop that the run function enters. A repeating watchdog
 * closes any modal window still open after twenty seconds.
 */
#include "AdjustDialogs.h"
#include "EnvGuard.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDoubleSpinBox>
#include <QImage>
#include <QSlider>
#include <QSpinBox>
#include <QComboBox>
#include <QTabWidget>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Ramps in every channel, so every adjustment and effect changes something.
QImage pattern(int width, int height)
{
    // Width and height must each be at least 2, because the ramps divide by width - 1 and height -
    // 1.
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x * 255 / (width - 1), y * 255 / (height - 1), (x / 7 + y / 5) % 2 ? 200 : 40));
    return image;
}

// Passes once a preview beyond shownBefore has been shown and none is still being computed, and
// returns false after 10 seconds. Callers read previewsShown() before making the change, so a
// preview counted earlier cannot satisfy the wait.
bool waitForPreview(AdjustDialog &dialog, int shownBefore)
{
    return QTest::qWaitFor([&] { return dialog.previewsShown() > shownBefore && !dialog.previewPending(); }, 10000);
}

// Runs one of the modal dialogs; `drive` gets the dialog once it is open and must close it.
bool runModal(const std::function<bool(QImage &, QWidget *)> &run, QImage &picture,
              const std::function<void(AdjustDialog &)> &drive)
{
    // Only the timer callback sets this, so it stays false if no AdjustDialog was the active modal
    // widget when the timer fired.
    bool driven = false;
    // A zero single-shot fires only when an event loop next processes events, which here is the
    // modal loop entered by run below, so the dialog is already up.
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<AdjustDialog *>(QApplication::activeModalWidget());
        if (!dialog) {
            ADD_FAILURE() << "no adjustment dialog opened";
            return;
        }
        drive(*dialog);
        driven = true;
    });
    // A dialog the test failed to close (or one it opened by mistake) ends the test, not the run.
    QTimer watchdog;
    // Fires every 20 seconds while run blocks, and each timeout closes whatever modal widget is
    // active, so run returns instead of hanging the whole suite.
    watchdog.setInterval(20000);
    QObject::connect(&watchdog, &QTimer::timeout, [] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            ADD_FAILURE() << "closing the forgotten window " << modal->objectName().toStdString();
            modal->close();
        }
    });
    watchdog.start();
    // Blocks until the dialog closes; its result is handed back unchanged so the caller can check
    // it.
    const bool changed = run(picture, nullptr);
    EXPECT_TRUE(driven);
    return changed;
}

TEST(AdjustDialogs, PreviewWorksOnAScreenSizedCopyAndFollowsTheSlider)
{
    // At 1600×1000 the preview source comes out 800×500, half the size in each dimension.
    AdjustDialog dialog(pattern(1600, 1000), AdjustDialog::Kind::Colour);
    dialog.show();
    ASSERT_TRUE(waitForPreview(dialog, 0));
    EXPECT_EQ(dialog.previewSource().size(), QSize(800, 500));
    EXPECT_EQ(dialog.preview(), dialog.previewSource()); // neutral settings at first

    auto *brightness = dialog.findChild<QSlider *>(QStringLiteral("tbJas"));
    ASSERT_NE(brightness, nullptr);
    // Taken before setValue, so only a preview caused by this change ends the wait.
    const int shown = dialog.previewsShown();
    brightness->setValue(60);
    ASSERT_TRUE(waitForPreview(dialog, shown));
    // With brightness at 60, pixel (100,100) must be more than 20 gray levels brighter than the
    // same pixel of the copy.
    EXPECT_GT(qGray(dialog.preview().pixel(100, 100)), qGray(dialog.previewSource().pixel(100, 100)) + 20);
    // The spin box follows the slider.
    EXPECT_EQ(dialog.findChild<QSpinBox *>(QStringLiteral("edJas"))->value(), 60);

    // "Původní" shows the copy without the change; "Výchozí" puts the page back.
    dialog.findChild<QAbstractButton *>(QStringLiteral("btPuvodni"))->click();
    dialog.findChild<QAbstractButton *>(QStringLiteral("btPuvodni"))->click();
    const int before = dialog.previewsShown();
    // The reset button sets the slider back to 0 and must bring a fresh preview that equals the
    // unchanged copy.
    dialog.findChild<QAbstractButton *>(QStringLiteral("btVychozi"))->click();
    EXPECT_EQ(brightness->value(), 0);
    ASSERT_TRUE(waitForPreview(dialog, before));
    EXPECT_EQ(dialog.preview(), dialog.previewSource());
}

// Each page, given a value away from its default, shows a changed preview: a page reading the
// wrong controls or the wrong effect shows up here.
TEST(AdjustDialogs, EveryPageHasALivePreview)
{
    const QImage picture = pattern(1000, 700);
    for (const auto kind : {AdjustDialog::Kind::Colour, AdjustDialog::Kind::Effects}) {
        AdjustDialog dialog(picture, kind);
        dialog.show();
        ASSERT_TRUE(waitForPreview(dialog, 0));
        auto *pages = dialog.findChild<QTabWidget *>(QStringLiteral("pcStranky"));
        ASSERT_NE(pages, nullptr);
        // Both dialog kinds have exactly six pages.
        ASSERT_EQ(pages->count(), 6);
        for (int i = 0; i < pages->count(); ++i) {
            QWidget *page = pages->widget(i);
            SCOPED_TRACE(page->objectName().toStdString());
            int shown = dialog.previewsShown();
            // Switching tabs produces a preview of its own, so the counter is renewed after that
            // wait and before any control changes.
            if (i > 0) {
                pages->setCurrentIndex(i);
                ASSERT_TRUE(waitForPreview(dialog, shown));
                shown = dialog.previewsShown();
            }
            // Each page is changed through the first control it has, in this order: the edJadro5
            // spin box, the edUhel angle, or any slider set to its maximum.
            if (auto *cell = page->findChild<QSpinBox *>(QStringLiteral("edJadro5")))
                cell->setValue(3);
            else if (auto *angle = page->findChild<QDoubleSpinBox *>(QStringLiteral("edUhel")))
                angle->setValue(30.0);
            else if (auto *slider = page->findChild<QSlider *>())
                slider->setValue(slider->maximum());
            // On tsEkvalizace no wait follows the change, so its preview must already differ from
            // the source once the tab switch has been waited on.
            if (page->objectName() != QStringLiteral("tsEkvalizace")) {
                ASSERT_TRUE(waitForPreview(dialog, shown));
            }
            EXPECT_NE(dialog.preview(), dialog.previewSource());
        }
    }
    // This dialog is built but never shown, so its page names are read without waiting for any
    // preview.
    AdjustDialog colour(picture, AdjustDialog::Kind::Colour);
    QStringList names;
    for (int i = 0; i < 6; ++i)
        names << colour.findChild<QTabWidget *>(QStringLiteral("pcStranky"))->widget(i)->objectName();
    // The Colour dialog's pages, in tab order.
    EXPECT_EQ(names.join(QLatin1Char(' ')), QStringLiteral("tsKontrast tsHsv tsHsl tsRgb tsEkvalizace tsFft"));
}

TEST(AdjustDialogs, OkAppliesTheCurrentPageToTheWholePicture)
{
    const QImage original = pattern(1200, 900);
    QImage picture = original;
    // Brightness 50 followed by OK must change the full-size picture, which is checked at
    // (1000,800), far from the top-left corner.
    const bool changed = runModal(AdjustDialogs::runColourAdjustment, picture, [](AdjustDialog &dialog) {
        dialog.findChild<QSlider *>(QStringLiteral("tbJas"))->setValue(50);
        dialog.findChild<QAbstractButton *>(QStringLiteral("btOK"))->click();
    });
    EXPECT_TRUE(changed);
    ASSERT_EQ(picture.size(), original.size());
    EXPECT_GT(qGray(picture.pixel(1000, 800)), qGray(original.pixel(1000, 800)) + 20);

    QImage turned = original;
    EXPECT_TRUE(runModal(AdjustDialogs::runEffects, turned, [](AdjustDialog &dialog) {
        auto *pages = dialog.findChild<QTabWidget *>(QStringLiteral("pcStranky"));
        pages->setCurrentWidget(pages->findChild<QWidget *>(QStringLiteral("tsRotace")));
        dialog.findChild<QDoubleSpinBox *>(QStringLiteral("edUhel"))->setValue(90.0);
        // The Return key accepts the dialog just as OK does.
        QTest::keyClick(&dialog, Qt::Key_Return);
    }));
    // A 90-degree turn swaps 1200×900 into 900×1200, and the new top-left pixel must be the old
    // top-right one at (1199,0).
    EXPECT_EQ(turned.size(), QSize(900, 1200));
    EXPECT_EQ(turned.pixel(0, 0), original.pixel(1199, 0));
}

TEST(AdjustDialogs, EscapeAndCancelLeaveThePictureAlone)
{
    const QImage original = pattern(400, 300);
    // Both ways out are tried, each on a fresh copy of the same picture.
    for (const bool escape : {true, false}) {
        SCOPED_TRACE(escape ? "Esc" : "Zrušit");
        QImage picture = original;
        const bool changed = runModal(AdjustDialogs::runEffects, picture, [escape](AdjustDialog &dialog) {
            // A changed kernel value gives the dialog something it could have applied.
            dialog.findChild<QSpinBox *>(QStringLiteral("edJadro5"))->setValue(4);
            if (escape)
                QTest::keyClick(&dialog, Qt::Key_Escape);
            else
                dialog.findChild<QAbstractButton *>(QStringLiteral("btZrusit"))->click();
        });
        // run reports no change, and the picture still equals the original pixel for pixel.
        EXPECT_FALSE(changed);
        EXPECT_EQ(picture, original);
    }
}

// ImageMagick refuses pictures wider than 16,000 pixels: the preview of the small copy works,
// applying to the whole picture fails, the user is told, and the dialog stays open unchanged.
TEST(AdjustDialogs, AFailedApplyIsReportedAndTheDialogStays)
{
    // With the auto-answer variable set, the failure message is answered at once instead of
    // opening a box that would block the test.
    EnvGuard answer("PIXLANE_TEST_AUTOANSWER", QByteArray("yes"));
    // At 17000 pixels wide the picture exceeds the width limit; with only 4 rows it stays small in
    // memory.
    QImage wide(17000, 4, QImage::Format_RGB32);
    wide.fill(Qt::gray);
    AdjustDialog dialog(wide, AdjustDialog::Kind::Effects);
    dialog.show();
    ASSERT_TRUE(waitForPreview(dialog, 0));
    // A filter that goes through ImageMagick, which refuses a picture this wide.
    auto *pages = dialog.findChild<QTabWidget *>(QStringLiteral("pcStranky"));
    pages->setCurrentWidget(pages->findChild<QWidget *>(QStringLiteral("tsMorfologie")));
    // accept() starts the apply and returns while it is still running: busy() is true straight
    // away, and the wait below covers the end.
    dialog.accept();
    EXPECT_TRUE(dialog.busy());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.busy(); }, 10000));
    // After the failure the dialog is still visible, holds an empty result and has re-enabled its
    // cbOperace combo.
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QImage());
    EXPECT_TRUE(dialog.findChild<QComboBox *>(QStringLiteral("cbOperace"))->isEnabled());
    // reject() still closes the dialog after a failed apply.
    dialog.reject();
    EXPECT_FALSE(dialog.isVisible());
}

} // namespace
