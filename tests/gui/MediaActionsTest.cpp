/*
 * Tests the main window's two medium commands, which copy selected confirmed orders from the
 * folder of orders to send onto a chosen medium and then confirm that hand-over so the orders move
 * to the sent folder. The fixture starts a home with a scripted interaction and builds the data
 * module, archive and orders. It points MOPPATH at a fresh temporary folder and only then hands
 * all three objects to the window and shows it. Refusals appear in the standard error box, which
 * the tests read from stderr while an environment guard answers it automatically.
 */
#include "DM.h"
#include "EnvGuard.h"
#include "MediaHandover.h"
#include "Orders.h"
#include "Pictures.h"
#include "ScriptedInteraction.h"
#include "Sql.h"
#include "TArchiv.h"
#include "TMainF.h"
#include "TestHome.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace
{

// The main window on a started home with confirmed orders, and a folder as the medium.
class MediaActions : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Removes the stored TMainF settings group first, so a layout or state saved by an earlier
        // run cannot change what this window shows.
        QSettings(QStringLiteral("ORVANE"), QStringLiteral("Pixlane")).remove(QStringLiteral("TMainF"));
        dm = home.startDm(ui);
        archiv = std::make_unique<TArchiv>(*dm);
        orders = std::make_unique<Orders>(*dm, *archiv);
        // The medium is a "usb" subfolder of the temporary directory, created here because copying
        // needs an existing folder.
        medium = QDir::cleanPath(mediumDir.path() + QStringLiteral("/usb"));
        ASSERT_TRUE(QDir().mkpath(medium));
        dm->SetConfig(QStringLiteral("MOPPATH"), medium);
        // CheckPaths runs after the config change so the data module takes up the new medium path
        // before the window is wired to it.
        dm->CheckPaths();
        window.setDataModule(dm.get());
        window.setOrders(orders.get());
        window.setArchive(archiv.get());
        window.show();
    }

    // Makes one order in the state the medium commands need: a normal order with a customer name
    // and e-mail, one picture (work 102, quantity 1, modifier 0) and confirmed.
    int confirmedOrder()
    {
        dm->SetConfig(QStringLiteral("KOOPERANT"), QStringLiteral("LUM-101"));
        const int id = orders->CreateOrder(Orders::Normal, {});
        Sql::run(dm->userDb(), QStringLiteral("update zakazka set Zakaznik='Jana', EMail='j@example.cz' where ZakazkaID=:z"),
                 {{"z", id}});
        // The picture is 32 + id pixels wide, so each order gets a file of its own size; order 3,
        // for example, gets a 35 × 24 picture.
        const QString file = pictures.filePath(QStringLiteral("p%1.jpg").arg(id));
        EXPECT_GT(orders->AddPicture(id, Pictures::write(file, 32 + id, 24), 0, 102, 1, 0), 0);
        orders->ConfirmOrder(id);
        return id;
    }

    QAction *action(const char *name) { return window.findChild<QAction *>(QLatin1String(name)); }
    QTreeWidget *list() { return window.findChild<QTreeWidget *>(QStringLiteral("LView")); }
    // Rows are top-level indexes in the list as shown and must exist; the previous selection is
    // cleared first.
    void selectRows(const QList<int> &rows)
    {
        list()->clearSelection();
        for (int row : rows)
            list()->topLevelItem(row)->setSelected(true);
    }
    // Order ids in display order, read from the UserRole data of column 0 of each row.
    QList<int> listed()
    {
        QList<int> ids;
        for (int i = 0; i < list()->topLevelItemCount(); ++i)
            ids << list()->topLevelItem(i)->data(0, Qt::UserRole).toInt();
        return ids;
    }
    QString idCentraShown(int row) { return list()->topLevelItem(row)->text(TMainF::ColIDCentra); }
    // The column name is pasted into the SQL text and only the order id is bound; the value is
    // read as an int.
    int column(int id, const char *name)
    {
        return Sql::scalar(dm->userDb(),
                           QStringLiteral("select %1 from zakazka where ZakazkaID=:z").arg(QLatin1String(name)),
                           {{"z", id}})
            .toInt();
    }
    // Entries on the medium, hidden ones included and "." and ".." left out, so every copied order
    // folder counts.
    QStringList onMedium() const { return QDir(medium).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot); }
    // The standard error box, as the seam reports it on stderr.
    QString triggerCapturingErrors(const char *name)
    {
        // The guard sets PIXLANE_TEST_AUTOANSWER to "yes" only for this call, so the error box is
        // answered and does not wait; stderr is captured only around the trigger.
        const EnvGuard env("PIXLANE_TEST_AUTOANSWER", QByteArray("yes"));
        ::testing::internal::CaptureStderr();
        action(name)->trigger();
        return QString::fromStdString(::testing::internal::GetCapturedStderr());
    }

    TestHome home;
    ScriptedInteraction ui;
    std::unique_ptr<TDM> dm;
    std::unique_ptr<TArchiv> archiv;
    std::unique_ptr<Orders> orders;
    QTemporaryDir pictures, mediumDir;
    QString medium;
    // The window is declared last, so it is destroyed first, before the orders, archive and data
    // module it was given.
    TMainF window;
};

TEST_F(MediaActions, UsableOnlyInTheFolderOfOrdersToSend)
{
    // Only folder 1 enables both the copy and the confirm command; folders 0 and 2 disable both.
    for (int folder : {0, 1, 2}) {
        window.ShowFolder(folder);
        EXPECT_EQ(action("acCopyMOP")->isEnabled(), folder == 1) << folder;
        EXPECT_EQ(action("acConfirmMOP")->isEnabled(), folder == 1) << folder;
    }
}

TEST_F(MediaActions, CopySelectedOrdersThenConfirmTheHandOver)
{
    const int a = confirmedOrder();
    const int b = confirmedOrder();
    const int c = confirmedOrder();
    window.ShowFolder(TMainF::FolderToSend);
    ASSERT_EQ(listed(), (QList<int>{a, b, c}));
    // Clears the messages recorded while the orders were made, so the later check on ui.texts sees
    // only what the copy produced.
    ui.clear();

    // Without a selection nothing happens.
    action("acCopyMOP")->trigger();
    EXPECT_TRUE(onMedium().isEmpty());

    selectRows({0, 2});
    action("acCopyMOP")->trigger();
    EXPECT_TRUE(ui.texts().isEmpty()) << ui.texts().join('\n').toStdString();
    // Each copied order becomes a folder named by its id, with an order.xml inside; order b, left
    // unselected, is not copied.
    EXPECT_EQ(onMedium(), (QStringList{QString::number(a), QString::number(c)}));
    EXPECT_TRUE(QFileInfo::exists(QDir(medium).filePath(QStringLiteral("%1/order.xml").arg(a))));
    // The list is read again: both rows say "Médium".
    EXPECT_EQ(idCentraShown(0), QStringLiteral("Médium"));
    EXPECT_EQ(idCentraShown(1), QString());
    EXPECT_EQ(idCentraShown(2), QStringLiteral("Médium"));

    // One copied and one not: refused in the error box, nothing changes, the list stays.
    selectRows({0, 1});
    // Row 0 (order a) is on the medium and row 1 (order b) is not, so the whole confirm is
    // refused: a stays Confirmed and all three rows stay listed.
    const QString refused = triggerCapturingErrors("acConfirmMOP");
    EXPECT_TRUE(refused.contains(QStringLiteral("PIXLANE-MESSAGE error: ") + MediaHandover::notOnMediumText()))
        << refused.toStdString();
    EXPECT_EQ(column(a, "Status"), Orders::Confirmed);
    EXPECT_EQ(listed(), (QList<int>{a, b, c}));

    selectRows({0, 2});
    // Both selected orders are now on the medium, so confirming marks them Sent. It leaves no
    // folder for them under TransferPath and removes them from this folder's list.
    action("acConfirmMOP")->trigger();
    EXPECT_EQ(column(a, "Status"), Orders::Sent);
    EXPECT_EQ(column(c, "Status"), Orders::Sent);
    EXPECT_FALSE(QFileInfo::exists(QDir(dm->TransferPath).filePath(QString::number(a))));
    EXPECT_EQ(listed(), QList<int>{b});
    window.ShowFolder(TMainF::FolderSent);
    EXPECT_EQ(listed(), (QList<int>{a, c}));
}

TEST_F(MediaActions, RefusalsAreShownAndNothingIsCopied)
{
    const int a = confirmedOrder();
    const int b = confirmedOrder();
    // A non-zero IDCentra makes order b known to the server, so copying a selection that holds it
    // is refused as a whole: nothing reaches the medium and order a keeps IDCentra 0.
    Sql::run(dm->userDb(), QStringLiteral("update zakazka set IDCentra=57 where ZakazkaID=:z"), {{"z", b}});
    window.ShowFolder(TMainF::FolderToSend);
    selectRows({0, 1});
    QString err = triggerCapturingErrors("acCopyMOP");
    EXPECT_TRUE(err.contains(QStringLiteral("PIXLANE-MESSAGE error: ") + MediaHandover::knownToServerText()))
        << err.toStdString();
    EXPECT_TRUE(onMedium().isEmpty());
    EXPECT_EQ(column(a, "IDCentra"), 0);

    // No medium chosen: the message says where to choose one.
    dm->SetConfig(QStringLiteral("MOPPATH"), QString());
    dm->CheckPaths();
    selectRows({0});
    err = triggerCapturingErrors("acCopyMOP");
    EXPECT_TRUE(err.contains(QStringLiteral("PIXLANE-MESSAGE error: ") + MediaHandover::noMediumText()))
        << err.toStdString();
    EXPECT_EQ(column(a, "IDCentra"), 0);
}

} // namespace
