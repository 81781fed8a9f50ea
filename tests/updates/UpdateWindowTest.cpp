#include "UpdateSupport.h"

#include "TPrenosF.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QtTest/QTest>

namespace {

using UpdateWindow = UpdateFixture;

// The test runs in the window's worker with its own connections; the catalogue it
// installs must be what the window's own data module reads afterwards, not the
// file that was moved aside under it.
TEST_F(UpdateWindow, AcceptedMasterUpdateIsReadByTheWindowsDataModule)
{
    publishMaster(masterZip(QStringLiteral("2030-01-01")));
    testConnectionBody = "v=" PIXLANE_TEST_VERSION ";d=2030-01-01";
    ui.queue(Interaction::Answer::Yes);

    TPrenosF window(*dm);
    window.setUpdatesEnabled(true);
    QSignalSpy replaced(&window, &TPrenosF::masterReplaced);
    QSignalSpy finished(&window, &TPrenosF::testFinished);
    QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("btTest")), Qt::LeftButton);
    ASSERT_TRUE(finished.wait(30000));

    EXPECT_TRUE(finished.first().first().toBool());
    EXPECT_TRUE(ui.texts(QStringLiteral("error")).isEmpty()) << ui.texts(QStringLiteral("error")).join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(replaced.count(), 1);
    EXPECT_EQ(dm->GetMasterConfig(QStringLiteral("DATUMDB")), QStringLiteral("2030-01-01"));
}

TEST_F(UpdateWindow, WithoutUpdatesTheTestAsksNothing)
{
    publishMaster(masterZip(QStringLiteral("2030-01-01")));
    testConnectionBody = "v=" PIXLANE_TEST_VERSION ";d=2030-01-01";

    TPrenosF window(*dm);
    QSignalSpy finished(&window, &TPrenosF::testFinished);
    QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("btTest")), Qt::LeftButton);
    ASSERT_TRUE(finished.wait(30000));

    EXPECT_TRUE(ui.texts(QStringLiteral("yesno")).isEmpty());
    EXPECT_EQ(dm->GetMasterConfig(QStringLiteral("DATUMDB")), QStringLiteral("2025-06-02"));
}

// Accepting the client update closes the window and tells the client to end, so
// that the updater, which waits for the client's lock, can replace it.
TEST_F(UpdateWindow, AcceptedClientUpdateClosesTheWindowAndEndsTheClient)
{
    makePortable();
    publishClientPackage({{QStringLiteral("Pixlane"), "#!/bin/sh\necho nový\n"}});
    testConnectionBody = "v=9.9.9.9;d=2030-01-01";
    ui.queue(Interaction::Answer::Yes);

    TPrenosF window(*dm);
    window.setUpdatesEnabled(true, options());
    window.show();
    QSignalSpy mustEnd(&window, &TPrenosF::clientMustEnd);
    QSignalSpy finished(&window, &TPrenosF::testFinished);
    QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("btTest")), Qt::LeftButton);
    ASSERT_TRUE(finished.wait(30000));

    EXPECT_EQ(mustEnd.count(), 1);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(updaterArguments().value(1), QStringLiteral("Pixlane.zip"));
}

} // namespace
