/*
 * Exercises the transfer window TPrenosF through its widgets. Tests click buttons with QTest, wait
 * on its testFinished, settingsLoaded and runFinished signals through QSignalSpy, and compare the
 * six enabled flags, as a Buttons value, with rows of the state table. The TransferWindow fixture
 * builds on TransferFixture (dm, ui, lab, orders, server helpers) and replaces the settings dialog
 * with a counter, so Nastavení can be clicked without a real settings window. The free tests cover
 * 64-bit sizes scaled into progress bars, the observer that gathers progress into one wake-up, and
 * ThreadInteraction answering worker questions in the window thread.
 */
#include "TransferFixture.h"

#include "RunLock.h"
#include "TFZakazka.h"
#include "TMainF.h"
#include "TPrenosF.h"
#include "ThreadInteraction.h"
#include "TransferWorker.h"
#include "Utils.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest/QTest>

namespace {

// The buttons in the order of the state table: Test, Start, Stop, Masky, Nastavení, Zavřít.
struct Buttons {
    // Each flag is one button's isEnabled(); the defaulted == compares all six, and PrintTo below
    // shows which one differs when an EXPECT_EQ fails.
    bool test, start, stop, masky, setup, close;
    bool operator==(const Buttons &) const = default;
};

// gtest finds this PrintTo by argument-dependent lookup and uses it to print Buttons values in
// failure messages instead of raw bytes.
void PrintTo(const Buttons &b, std::ostream *os)
{
    *os << "Test " << b.test << ", Start " << b.start << ", Stop " << b.stop << ", Masky " << b.masky
        << ", Nastavení " << b.setup << ", Zavřít " << b.close;
}

class TransferWindow : public TransferFixture
{
protected:
    // Dereferences the base fixture's dm when the fixture object is constructed, which is before
    // SetUp runs.
    TPrenosF window{*dm};

    void SetUp() override
    {
        // Base setup first, so the fixture's state is ready before the window's dialog hook is
        // installed.
        TransferFixture::SetUp();
        // btSetup works once the settings window is given; here it only counts.
        window.setSetupDialog([this](QWidget *parent) {
            // Count and parent let tests check that one click opened the dialog once, owned by
            // this window; onSetup then lets a test change settings as if the user had saved them
            // there.
            ++setupOpened;
            setupParent = parent;
            if (onSetup)
                onSetup();
        });
    }

    // Looks up by objectName; label(), text() and buttons() use the result without a null check,
    // and the elements test is the one that asserts each name exists.
    QPushButton *button(const char *name) { return window.findChild<QPushButton *>(QLatin1String(name)); }
    QLabel *label(const char *name) { return window.findChild<QLabel *>(QLatin1String(name)); }
    QProgressBar *bar(const char *name) { return window.findChild<QProgressBar *>(QLatin1String(name)); }
    QString text(const char *name) { return label(name)->text(); }

    Buttons buttons()
    {
        // Reads the six flags in the struct's order at the moment of the call, so a snapshot taken
        // during a run stays fixed afterwards.
        return {button("btTest")->isEnabled(),  button("btStart")->isEnabled(), button("btStop")->isEnabled(),
                button("btMasky")->isEnabled(), button("btSetup")->isEnabled(), button("btClose")->isEnabled()};
    }

    // Clicks Test and waits for its outcome.
    bool passTest()
    {
        // The spy is attached before the click so that an emission during or right after the click
        // is not missed.
        QSignalSpy finished(&window, &TPrenosF::testFinished);
        QTest::mouseClick(button("btTest"), Qt::LeftButton);
        // A timeout after 20 s counts as a failed test, the same as a false outcome.
        if (!finished.wait(20000))
            return false;
        // First emission, first argument: the boolean outcome carried by testFinished.
        return finished.first().first().toBool();
    }

    // A confirmed order whose first picture file in the package is `size` bytes
    // (sparse, so the test writes nothing to the disk but the server's copy).
    int orderWithBigFile(qint64 size, int pictures = 1)
    {
        // Every file listed by itemFiles is resized, not just one, and each pass sets Velikost of
        // all the order's archive rows to the same value; three orders of two pictures therefore
        // total 6 × size, as the run test expects.
        const int id = confirmedOrder(pictures);
        for (const QString &name : itemFiles(id)) {
            QFile f(package(id) + name);
            // EXPECT rather than ASSERT because gtest's ASSERT macros only work in functions
            // returning void.
            EXPECT_TRUE(f.resize(size));
            // The total of the run comes from the archive's recorded sizes.
            Sql::run(dm->userDb(),
                     QStringLiteral("update archiv set Velikost=:v where ArchivID in (select ArchivID from soubor "
                                    "where ZakazkaID=:z)"),
                     {{"v", size}, {"z", id}});
        }
        return id;
    }

    // Filled in by the dialog hook installed in SetUp; while onSetup is empty a click on Nastavení
    // only counts.
    int setupOpened = 0;
    QWidget *setupParent = nullptr;
    std::function<void()> onSetup;
};

// Checks captions with their & accelerator markers, that labels and bars exist by object name, the
// static caption labels and the first button row.
TEST_F(TransferWindow, ElementsAndTheStateOfANewWindow)
{
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Přenos zakázek"));
    // Captions are UTF-8 byte strings, hence fromUtf8 below for the letters with diacritics.
    const std::pair<const char *, const char *> captions[] = {
        {"btTest", "&Test"},   {"btStart", "&Start"},       {"btStop", "S&top"},
        {"btMasky", "&Masky"}, {"btSetup", "&Nastavení"}, {"btClose", "&Zavřít"},
    };
    for (const auto &[name, caption] : captions) {
        ASSERT_NE(button(name), nullptr) << name;
        EXPECT_EQ(button(name)->text(), QString::fromUtf8(caption)) << name;
    }
    for (const char *name : {"lbOperace", "lbSoubor", "lbSpeed", "lbProgress", "lbProgressAll"})
        ASSERT_NE(label(name), nullptr) << name;
    for (const char *name : {"PB", "PBAll"})
        ASSERT_NE(bar(name), nullptr) << name;
    // The static caption labels are looked up by their text, gathered from every QLabel child.
    QStringList captionsShown;
    for (const QLabel *l : window.findChildren<QLabel *>())
        captionsShown << l->text();
    for (const char *caption : {"Operace :", "Soubor :", "Přenosová rychlost :"})
        EXPECT_TRUE(captionsShown.contains(QString::fromUtf8(caption))) << caption;
    EXPECT_EQ(label("lbProgress")->alignment(), Qt::AlignCenter);

    // Before any test has passed only Test, Nastavení and Zavřít are enabled.
    EXPECT_EQ(buttons(), (Buttons{true, false, false, false, true, true}));
    // Without the settings window Nastavení cannot be used.
    TPrenosF bare(*dm);
    // A second window that never got setSetupDialog keeps Nastavení disabled.
    EXPECT_FALSE(bare.findChild<QPushButton *>(QStringLiteral("btSetup"))->isEnabled());
}

TEST_F(TransferWindow, PassedTestEnablesStartAndFailedTestDisablesIt)
{
    confirmedOrder(1);
    // Shown before clicking; the window reads its settings when it is shown, as the settings test
    // checks.
    window.show();
    // On failure the collected ui texts are printed, joined by '|', to show why the test did not
    // pass.
    ASSERT_TRUE(passTest()) << ui.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(ui.texts(), QStringList{TransferEngine::testPassedText()});
    // Masky is allowed now; without a mask window given to this window it stays disabled.
    EXPECT_EQ(buttons(), (Buttons{true, true, false, false, true, true}));
    EXPECT_TRUE(window.maskDownloadAllowed());
    EXPECT_EQ(text("lbOperace"), QString());
    EXPECT_EQ(bar("PB")->value(), 0);

    // A wrong FTP password, read again after the settings window.
    onSetup = [this] { master(QStringLiteral("FTPPASSWORD"), scrambled(QStringLiteral("spatne"))); };
    QTest::mouseClick(button("btSetup"), Qt::LeftButton);
    EXPECT_EQ(setupOpened, 1);
    EXPECT_EQ(setupParent, &window);
    // Cleared so the next checks see only the messages of the second test.
    ui.clear();
    // Request count on lab before the failing test; an unchanged count afterwards proves the login
    // failure stopped all HTTP traffic.
    const int requestsBefore = int(lab.requests().size());
    EXPECT_FALSE(passTest());
    EXPECT_EQ(ui.texts(QStringLiteral("error")), QStringList{TransferEngine::ftpTestFailedText()});
    EXPECT_EQ(lab.requests().size(), requestsBefore); // no HTTP request after a failed login
    // The failed test disables Start again.
    EXPECT_EQ(buttons(), (Buttons{true, false, false, false, true, true}));
    EXPECT_TRUE(window.maskDownloadAllowed()); // once allowed, until the program ends
}

TEST_F(TransferWindow, SetupWithAPortThatIsNoNumberShowsTheConversionError)
{
    // Attached before show(), because showing triggers the first settings load.
    QSignalSpy loaded(&window, &TPrenosF::settingsLoaded);
    window.show(); // the showing reads them once
    // QTRY polls while spinning the event loop, so a load finished through queued events is still
    // seen.
    QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, 10000);
    EXPECT_TRUE(loaded.first().first().toBool());
    // A port with trailing letters; the reload after the dialog must emit settingsLoaded(false)
    // and report the conversion error.
    onSetup = [this] { master(QStringLiteral("FTPPORT"), QStringLiteral("21x")); };
    QTest::mouseClick(button("btSetup"), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 2, 10000);
    EXPECT_FALSE(loaded.last().first().toBool());
    EXPECT_EQ(ui.texts(QStringLiteral("error")), QStringList{QStringLiteral("'21x' není platná celočíselná hodnota")});
    // After a failed load the button row is the initial one.
    EXPECT_EQ(buttons(), (Buttons{true, false, false, false, true, true}));
}

TEST_F(TransferWindow, BusyRunLockRefusesTestAndStartAndChangesNothing)
{
    confirmedOrder(1);
    window.show();
    // Start is enabled from here on, so the later refusal is not due to a missing test.
    ASSERT_TRUE(passTest());
    ui.clear();
    const int requestsBefore = int(lab.requests().size());

    // A second RunLock on the same home path takes the lock first, so both the Test and the Start
    // click must be refused.
    RunLock other(home.path());
    other.acquire();
    QTest::mouseClick(button("btTest"), Qt::LeftButton);
    QTest::mouseClick(button("btStart"), Qt::LeftButton);
    // Gives the window 200 ms to handle both clicks; each refusal adds one busy message.
    QTest::qWait(200);
    EXPECT_EQ(ui.texts(QStringLiteral("error")), (QStringList{RunLock::busyText(), RunLock::busyText()}));
    EXPECT_EQ(lab.requests().size(), requestsBefore);
    EXPECT_FALSE(window.isWorking());
    // Refusal leaves the row as after the passed test, Start included.
    EXPECT_EQ(buttons(), (Buttons{true, true, false, false, true, true}));

    // The window holds the lock only while it works.
    other.release();
    ASSERT_TRUE(passTest());
    // acquire() succeeding after the window's own test shows that the window gave the lock back
    // once its work ended.
    EXPECT_NO_THROW(other.acquire());
}

TEST_F(TransferWindow, RunFromTheMainWindowSendsTheOrderAndRefreshesTheList)
{
    // An order with two pictures to send, plus a draft that is opened in an editor below.
    const int sent = confirmedOrder(2);
    const int draft = orders.CreateOrder(Orders::Normal, {});
    TMainF main;
    main.setDataModule(dm.get());
    main.setOrders(&orders);
    main.setArchive(&archiv);
    main.setTransferWindow(&window);
    main.show();
    main.ShowFolder(TMainF::FolderToSend);
    QTreeWidget *list = main.findChild<QTreeWidget *>(QStringLiteral("LView"));
    // Only the confirmed order is listed in the folder to send.
    ASSERT_EQ(list->topLevelItemCount(), 1);
    // An open editor is closed before the transfer window opens.
    QPointer<TFZakazka> editor = main.OpenOrder(draft);
    ASSERT_TRUE(editor);

    bool editorWasClosed = false, modal = false;
    Buttons afterRun{};
    int result = -1;
    // Drives the window once it is open (closing the editors lets events through first).
    QTimer poll;
    // The action below opens the window modally and blocks in its event loop, so the test steps
    // run from this timer inside that loop; the lambda waits for the window to be visible and
    // stops the timer so it acts once.
    QObject::connect(&poll, &QTimer::timeout, &window, [&] {
        if (!window.isVisible())
            return;
        poll.stop();
        // The QPointer is null if the editor was deleted; deleted or hidden both count as closed.
        editorWasClosed = editor.isNull() || !editor->isVisible();
        modal = window.isModal() && window.isVisible();
        // If the test does not pass, nothing is clicked and result stays -1.
        if (!passTest())
            return;
        QSignalSpy finished(&window, &TPrenosF::runFinished);
        QTest::mouseClick(button("btStart"), Qt::LeftButton);
        if (finished.wait(30000))
            result = finished.first().first().toInt();
        afterRun = buttons();
        // Closing ends the modal loop, which lets trigger() return.
        QTest::mouseClick(button("btClose"), Qt::LeftButton);
    });
    poll.start(10);
    // trigger() returns only after the window has closed, so everything is checked through the
    // captured variables.
    main.findChild<QAction *>(QStringLiteral("acTransmit"))->trigger();

    EXPECT_TRUE(editorWasClosed);
    EXPECT_TRUE(modal);
    EXPECT_EQ(result, int(TransferEngine::RunResult::Succeeded)) << ui.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(ui.texts().last(), TransferEngine::runSucceededText());
    // after the run, as after Stop; then closing disables Start again
    EXPECT_EQ(afterRun, (Buttons{true, true, false, false, true, true}));
    EXPECT_FALSE(window.isVisible());
    // After closing, Start is disabled again: the earlier passed test does not carry over to the
    // next opening.
    EXPECT_EQ(buttons(), (Buttons{true, false, false, false, true, true}));
    // column() reads the order's row; Status 2 follows a successful send, compared with Status 1
    // left by a stopped run.
    EXPECT_EQ(column(sent, "Status").toInt(), 2);
    EXPECT_EQ(list->topLevelItemCount(), 0); // refreshed when the window closed
    EXPECT_EQ(text("lbOperace"), QString());
    // The speed label keeps its last value with the KB/s unit while the operation label is empty.
    EXPECT_TRUE(text("lbSpeed").endsWith(QStringLiteral(" KB/s")));
}

TEST_F(TransferWindow, StartedWithTestOpensTheTransferWindow)
{
    TMainF main;
    main.setDataModule(dm.get());
    main.setOrders(&orders);
    main.setArchive(&archiv);
    main.setTransferWindow(&window);
    // With this flag the main window's show opens the transfer window by itself.
    main.setStartedWithTest(true);
    // The main window's showing opens it modally once the event loop runs.
    bool opened = false;
    QTimer poll;
    // Closes the window with reject() as soon as it is visible, noting whether it was modal.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (window.isVisible()) {
            opened = window.isModal();
            window.reject();
        }
    });
    poll.start(10);
    main.show();
    QTRY_VERIFY_WITH_TIMEOUT(opened, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!window.isVisible(), 10000);
}

TEST_F(TransferWindow, RunStatesCloseRefusedAndTheWindowNeverStalls)
{
    // Enough bytes that the run lasts a while on the loopback.
    for (int i = 0; i < 3; ++i)
        orderWithBigFile(24 * 1024 * 1024, 2);
    window.show();
    ASSERT_TRUE(passTest());

    // A 10 ms timer in the window thread notes the longest gap between its ticks.
    QElapsedTimer clock;
    qint64 last = 0, longest = 0;
    QTimer tick;
    tick.setInterval(10);
    // Gap between consecutive ticks; a blocked GUI thread shows as a gap far above the 10 ms
    // interval, checked against 100 ms at the end.
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        longest = std::max(longest, now - last);
        last = now;
    });

    QSignalSpy finished(&window, &TPrenosF::runFinished);
    Buttons during{};
    bool closedDuringRun = false, progressShown = false;
    QString progressText, totalText;
    clock.start();
    tick.start();
    QTest::mouseClick(button("btStart"), Qt::LeftButton);
    // Stop enabled means the run has started; also accepting a finished run keeps a very fast run
    // from holding up the wait.
    QTRY_VERIFY_WITH_TIMEOUT(button("btStop")->isEnabled() || !finished.isEmpty(), 20000);
    during = buttons();
    // Both reject() and close() are tried during the run; the window must stay visible.
    window.reject();
    window.close();
    closedDuringRun = !window.isVisible();
    // The per-file text ends with " / " and one picture's size as FormatSize64 writes it.
    const QString ofAPicture = QStringLiteral(" / ") + FormatSize64(24 * 1024 * 1024);
    // Waits for a per-picture byte text with the overall bar above zero, or for the end of the run
    // if that comes first.
    QTRY_VERIFY_WITH_TIMEOUT((text("lbProgress").endsWith(ofAPicture) && bar("PBAll")->value() > 0) || !finished.isEmpty(),
                             20000);
    progressShown = bar("PBAll")->value() > 0;
    progressText = text("lbProgress");
    totalText = text("lbProgressAll");
    QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty(), 60000);
    tick.stop();

    EXPECT_EQ(finished.first().first().toInt(), int(TransferEngine::RunResult::Succeeded));
    EXPECT_EQ(during, (Buttons{false, false, true, false, false, false}));
    EXPECT_FALSE(closedDuringRun);
    EXPECT_TRUE(progressShown);
    EXPECT_TRUE(progressText.endsWith(ofAPicture)) << progressText.toStdString();
    EXPECT_TRUE(totalText.endsWith(QStringLiteral(" / ") + FormatSize64(6 * 24 * 1024 * 1024))) << totalText.toStdString();
    EXPECT_EQ(buttons(), (Buttons{true, true, false, false, true, true}));
    // After the run the overall byte text is cleared.
    EXPECT_EQ(text("lbProgressAll"), QString());
    EXPECT_LT(longest, 100) << "the window thread stalled";
}

TEST_F(TransferWindow, StopAbandonsTheFileInFlightWithinASecond)
{
    // Far more than the loopback moves in the time the test waits.
    const int id = orderWithBigFile(Q_INT64_C(2) * 1024 * 1024 * 1024);
    window.show();
    ASSERT_TRUE(passTest());
    ui.clear();
    QSignalSpy finished(&window, &TPrenosF::runFinished);
    QTest::mouseClick(button("btStart"), Qt::LeftButton);
    // In the middle of the picture file.
    QTRY_VERIFY_WITH_TIMEOUT(bar("PB")->value() > 0 && text("lbSoubor").startsWith(QStringLiteral("foto")), 20000);

    // Measures from the Stop click until Stop is disabled; this must take under a second.
    QElapsedTimer stopped;
    stopped.start();
    QTest::mouseClick(button("btStop"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!button("btStop")->isEnabled(), 5000);
    const qint64 took = stopped.elapsed();
    QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty(), 5000);

    EXPECT_LT(took, 1000);
    EXPECT_EQ(finished.first().first().toInt(), int(TransferEngine::RunResult::Stopped));
    EXPECT_TRUE(ui.texts().isEmpty()) << ui.texts().join(QLatin1Char('|')).toStdString(); // no closing message
    EXPECT_EQ(text("lbOperace"), QStringLiteral("Operace přerušena"));
    EXPECT_EQ(buttons(), (Buttons{true, true, false, false, true, true}));
    // Status stays 1 and IDCentra stays 5001: the stopped order is not marked as sent.
    EXPECT_EQ(column(id, "Status").toInt(), 1);
    EXPECT_EQ(column(id, "IDCentra").toInt(), 5001);
    // The server's copy is shorter than the source, so the file was left unfinished.
    EXPECT_LT(QFileInfo(serverDir(5001) + itemFiles(id)[0]).size(), Q_INT64_C(2) * 1024 * 1024 * 1024);
}

using TransferLargeFile = TransferFixture;

TEST_F(TransferLargeFile, FileBeyondTwoGigabytesShowsItsWholeSize)
{
    const int id = confirmedOrder(1);
    const QString name = itemFiles(id)[0];
    const qint64 size = Q_INT64_C(3) * 1024 * 1024 * 1024;
    ASSERT_TRUE(QFile(package(id) + name).resize(size)); // sparse
    // The laboratory has it already, so nothing of it moves.
    lab.setHandler([&](const LabStandIn::Request &r) -> LabStandIn::Reply {
        // Answers the size query for this file with 202 and its full size; every other request
        // goes to the fixture's laboratory handler.
        if (r.path() == "offline/test_file" && r.query("soubor") == name)
            return {202, QByteArray::number(size)};
        return laboratory(r);
    });
    // engine() runs the transfer directly, without the window.
    EXPECT_EQ(engine()->run(), TransferEngine::RunResult::Succeeded);
    const QStringList pictures = observer.objects.filter(QStringLiteral("foto"));
    ASSERT_EQ(pictures.size(), 1);
    // 3 GiB is 3072 MiB, written in the Czech number format set in main: a non-breaking space
    // between thousands and a decimal comma.
    EXPECT_TRUE(pictures[0].endsWith(QStringLiteral(" ( 3\u00a0072,00 MB )"))) << pictures[0].toStdString();
}

// ---------------------------------------------------------------------------

TEST(TransferBars, SixtyFourBitSizesAreScaledIntoTheBar)
{
    // Each case: 64-bit maximum and value in, the int maximum and value the bar must end with.
    struct Case {
        qint64 maximum, value;
        int barMaximum, barValue;
    } cases[] = {
        {1000, 250, 1000, 250},
        {Q_INT64_C(2147483647), Q_INT64_C(2147483647), 2147483647, 2147483647},
        {Q_INT64_C(6000000000), Q_INT64_C(3000000000), 1500000000, 750000000},
        {Q_INT64_C(6000000000), Q_INT64_C(6000000001), 1500000000, 0}, // outside: ignored
    };
    // Values up to INT_MAX pass unchanged; 6 000 000 000 becomes 1 500 000 000 and the value 3 000
    // 000 000 becomes 750 000 000; a value above the maximum leaves the bar's earlier value 0.
    for (const Case &c : cases) {
        QProgressBar bar;
        // Value set to 0 beforehand, so an ignored value is seen as 0.
        bar.setRange(0, 100);
        bar.setValue(0);
        TPrenosF::setBar(&bar, c.maximum, c.value);
        EXPECT_EQ(bar.maximum(), c.barMaximum) << c.maximum;
        EXPECT_EQ(bar.value(), c.barValue) << c.value;
    }
}

TEST(TransferBars, ByteTextsFollowTheProgressNotificationsOnly)
{
    // Counts wake-up callbacks; the second constructor argument is left empty.
    int wakes = 0;
    TransferViewObserver observer([&] { ++wakes; }, {});
    observer.totalProgress(0, Q_INT64_C(6000000000));
    observer.fileProgress(0, Q_INT64_C(3000000000));
    // Bytes of the file and of the run with their totals, plus a speed value.
    observer.transferProgress(Q_INT64_C(2500000000), Q_INT64_C(3000000000), Q_INT64_C(5500000000),
                              Q_INT64_C(6000000000), 1536.5);
    // Reported many times, woken once until the window takes the view.
    EXPECT_EQ(wakes, 1);
    // take() returns the gathered texts; afterwards the next notification wakes again, as the
    // count of 2 below shows.
    TransferView v = observer.take();
    EXPECT_EQ(v.progress, FormatSize64(Q_INT64_C(2500000000)) + QStringLiteral(" / ") + FormatSize64(Q_INT64_C(3000000000)));
    // The same text spelled out in the Czech number format with MB units.
    EXPECT_EQ(v.progress, QStringLiteral("2\u00a0384,19 MB / 2\u00a0861,02 MB"));
    EXPECT_EQ(v.progressAll, FormatSize64(Q_INT64_C(5500000000)) + QStringLiteral(" / ") + FormatSize64(Q_INT64_C(6000000000)));
    EXPECT_EQ(v.speed, TransferEngine::speedText(1536.5));
    // totalValue keeps the raw byte count for the overall bar.
    EXPECT_EQ(v.totalValue, Q_INT64_C(5500000000));

    // The end of the transfer clears both byte texts; the speed stays.
    observer.transferEnded();
    // totalProgress after transferEnded still updates totalValue but brings back no byte texts.
    observer.totalProgress(Q_INT64_C(5600000000), Q_INT64_C(6000000000));
    EXPECT_EQ(wakes, 2);
    v = observer.take();
    EXPECT_EQ(v.progress, QString());
    EXPECT_EQ(v.progressAll, QString());
    EXPECT_EQ(v.speed, TransferEngine::speedText(1536.5));
    EXPECT_EQ(v.totalValue, Q_INT64_C(5600000000));
}

TEST(ThreadInteractionTest, WorkerQuestionsAreAnsweredInTheWindowThread)
{
    ScriptedInteraction scripted;
    // One scripted Yes for the single question; information() needs no answer.
    scripted.queue(Interaction::Answer::Yes);
    QObject context;
    ThreadInteraction ui(scripted, &context);
    bool answer = false;
    QThread *worker = QThread::create([&] {
        ui.information(QStringLiteral("zpráva"));
        answer = ui.askYesNo(QStringLiteral("otázka"));
    });
    worker->start();
    // QTRY spins this thread's event loop, where the forwarded calls are answered; the worker
    // waits until then.
    QTRY_VERIFY_WITH_TIMEOUT(worker->isFinished(), 5000);
    delete worker;
    EXPECT_TRUE(answer);
    EXPECT_EQ(scripted.texts(), (QStringList{QStringLiteral("zpráva"), QStringLiteral("otázka")}));

    // Cancelled (the window goes away): a waiting question is released with no,
    // and it is never shown afterwards.
    scripted.clear();
    scripted.queue(Interaction::Answer::Yes);
    answer = true;
    worker = QThread::create([&] { answer = ui.askYesNo(QStringLiteral("pozdě")); });
    worker->start();
    QThread::msleep(100); // the question waits: this thread does not run its events
    // cancel() releases the blocked askYesNo with false.
    ui.cancel();
    EXPECT_TRUE(worker->wait(2000));
    delete worker;
    EXPECT_FALSE(answer);
    // Running events after the cancel would show the question if it were still queued; the texts
    // stay empty.
    QCoreApplication::processEvents();
    EXPECT_TRUE(scripted.texts().isEmpty());
}

} // namespace
