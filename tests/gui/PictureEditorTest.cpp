/*
 * Drives the picture editor window through its named actions, buttons, dialogs and synthetic mouse
 * and key events, then checks the picture, the undo and modified state, the enabled commands, and
 * what reaches disk and the database. The fixture builds a data module from a test home and a
 * scripted interaction object: answers to yes/no/cancel questions are queued on that object before
 * the step that asks them, and the texts it recorded are read back afterwards. Modal dialogs are
 * handled by a polling timer that has to be armed before the action that opens them, because the
 * action blocks until the dialog closes. A derived fixture opens editors from an order window to
 * check writes into the archive picture. Windows made during a test are tracked through guarded
 * pointers and deleted at teardown.
 */
#include "DM.h"
#include "EnvGuard.h"
#include "MagicWand.h"
#include "Money.h"
#include "Orders.h"
#include "PictureBox.h"
#include "PictureCanvas.h"
#include "PictureEdit.h"
#include "Pictures.h"
#include "PixlaneError.h"
#include "SaveOptionsDialog.h"
#include "ScriptedInteraction.h"
#include "Sql.h"
#include "TArchiv.h"
#include "TFZakazka.h"
#include "TMainF.h"
#include "TUpravaF.h"
#include "TestHome.h"
#include "TfRotate.h"
#include "ThumbnailView.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace
{

// Finds a descendant by object name and type. A missing name is reported as a non-fatal failure
// carrying that name, but the test goes on with the null result.
template <typename T> T *child(QObject *w, const char *name)
{
    T *found = w->findChild<T *>(QLatin1String(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// Shorthand for the named QAction lookup, with the same failure report.
QAction *action(QObject *w, const char *name)
{
    return child<QAction>(w, name);
}

// A picture whose orientation shows: a white top-left quadrant on a coloured ground.
QImage marked(int width, int height)
{
    // RGB32 lets setPixel take plain qRgb values. For a 300 × 200 picture the white block covers x
    // 0–149 and y 0–99.
    QImage img(width, height, QImage::Format_RGB32);
    img.fill(QColor(200, 30, 30));
    for (int y = 0; y < height / 2; ++y)
        for (int x = 0; x < width / 2; ++x)
            img.setPixel(x, y, qRgb(255, 255, 255));
    return img;
}

bool isWhite(QRgb c)
{
    // Tests against a margin below 255 rather than exact white, so near-white pixels also count.
    return qRed(c) > 240 && qGreen(c) > 240 && qBlue(c) > 240;
}

// The quadrant (0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right) that is white.
int whiteQuadrant(const QImage &img)
{
    // Samples the centre of each quadrant. For 80 × 60 these are (20,15), (60,15), (20,45) and
    // (60,45). The first white one in the order 0 to 3 wins, and -1 means none is white.
    const int w = img.width(), h = img.height();
    const QPoint centres[] = {{w / 4, h / 4}, {3 * w / 4, h / 4}, {w / 4, 3 * h / 4}, {3 * w / 4, 3 * h / 4}};
    for (int i = 0; i < 4; ++i)
        if (isWhite(img.pixel(centres[i])))
            return i;
    return -1;
}

// Acts inside the modal window that opens next, as a user would. Polled, never waited
// for: the editor's own picture work spins event loops before the window opens.
template <typename F> void whenModalOpens(F &&act)
{
    // The timer has no parent. It removes itself with deleteLater only once a modal widget is
    // found, so until then it keeps ticking every 10 ms.
    auto *timer = new QTimer;
    timer->setInterval(10);
    // The callable is moved into the lambda, and mutable lets a non-const callable be invoked.
    QObject::connect(timer, &QTimer::timeout, [timer, act = std::forward<F>(act)]() mutable {
        QWidget *modal = QApplication::activeModalWidget();
        // Returns while no modal widget is active yet. That covers the event loops the editor
        // spins before the dialog appears.
        if (!modal)
            return;
        // Stopping happens before act runs, since act may itself spin an event loop. Another tick
        // meanwhile would run act a second time.
        timer->stop();
        timer->deleteLater();
        act(modal);
    });
    // Ticks are only handled once the caller enters an event loop. In practice that is the
    // dialog's own loop, opened by the action triggered right after this call.
    timer->start();
}

// Fixture shared by the editor tests. Members are destroyed in reverse order, so the windows list
// and the temporary directory go before orders, archive and data module.
class PictureEditor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The data module is started with the scripted interaction, and every window below is
        // given that same object. Queued answers and recorded texts therefore cover all of them.
        dm = home.startDm(ui);
        // The archive needs the data module, and orders need both, so this order of creation is
        // required.
        archiv = std::make_unique<TArchiv>(*dm);
        orders = std::make_unique<Orders>(*dm, *archiv);
    }
    void TearDown() override
    {
        // A guarded pointer is null once its window has deleted itself, for example after a close
        // that went through. Deleting null does nothing, so such windows are not deleted twice.
        for (const QPointer<QWidget> &w : windows)
            delete w.data();
    }

    // Every path lives inside the temporary directory, which disappears with the fixture.
    QString file(const QString &name) const { return dir.filePath(name); }
    QString writeMarked(const QString &name, int width, int height)
    {
        const QString path = file(name);
        // EXPECT rather than ASSERT, so the path is still returned when the save fails.
        EXPECT_TRUE(marked(width, height).save(path));
        return path;
    }
    TUpravaF *editor()
    {
        // Every call makes a new window and registers it for teardown.
        auto *w = new TUpravaF(ui);
        windows << w;
        return w;
    }
    // An editor opened on the file through its own open command.
    TUpravaF *openOn(const QString &path)
    {
        TUpravaF *w = editor();
        // The open hook stands in for the file dialog and returns the same path whatever parent
        // and filter it gets.
        w->chooseOpenFile = [path](QWidget *, const QString &) { return path; };
        w->show();
        // Opening goes through the menu action, so enabling and title logic run as they would for
        // a user.
        action(w, "mnOtevrit")->trigger();
        return w;
    }
    // Inserts an order row with status InProgress by default and returns insertRow's result, which
    // callers use as the order id.
    int order(int status = Orders::InProgress)
    {
        return insertRow(dm->userDb(), QStringLiteral("zakazka"),
                         {{"Kooperant", "LUM-101"}, {"Prace", 102}, {"Typ", 0}, {"Status", status}});
    }
    TFZakazka *openOrder(int orderId)
    {
        auto *w = new TFZakazka(*dm, *archiv, *orders);
        // The id is set before showing, so the window is filled when it appears.
        w->setOrderID(orderId);
        w->show();
        windows << w;
        return w;
    }
    // The column name is spliced into the SQL text, and only the archive id is a bound value.
    // Callers therefore pass literal column names.
    QVariant archiveValue(int archiveId, const char *column)
    {
        return Sql::scalar(dm->userDb(),
                           QStringLiteral("select %1 from archiv where ArchivID=:a").arg(column),
                           {{"a", archiveId}});
    }
    // The picture editor windows now open.
    static QList<TUpravaF *> editors()
    {
        // Only visible editors count, so one that has closed but is not yet deleted is skipped. No
        // fixture state is used, hence static.
        QList<TUpravaF *> found;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *e = qobject_cast<TUpravaF *>(w); e && e->isVisible())
                found << e;
        return found;
    }

    TestHome home;
    ScriptedInteraction ui;
    std::unique_ptr<TDM> dm;
    std::unique_ptr<TArchiv> archiv;
    std::unique_ptr<Orders> orders;
    QTemporaryDir dir;
    QList<QPointer<QWidget>> windows;
    // Sets the named environment variable to "no" for as long as the fixture exists.
    EnvGuard autoAnswer{"PIXLANE_TEST_AUTOANSWER", QByteArray("no")};
};

// --- opening, enabled state, zoom --------------------------------------------------------------

TEST_F(PictureEditor, EmptyEditorThenLoadedPictureEnablesTheCommands)
{
    TUpravaF *w = editor();
    w->show();
    // Commands that need a picture; each must go from disabled to enabled once a file is loaded.
    const char *const fileCommands[] = {"mnUlozit", "mnUlozitJako",     "mnVyjmout", "mnKopirovat",
                                        "mnVlozit", "mnVlozitDoVyberu", "mnNegativ", "mnRotace",
                                        "mnEfekty", "mnUpravaBarev"};
    for (const char *name : fileCommands)
        EXPECT_FALSE(action(w, name)->isEnabled()) << name;
    EXPECT_FALSE(child<QToolButton>(w, "btUlozit")->isEnabled());
    EXPECT_FALSE(child<QComboBox>(w, "cbZoom")->isEnabled());
    // Rectangular selection is the tool that is down in an empty editor.
    EXPECT_TRUE(child<QToolButton>(w, "btVyber")->isChecked());
    // The mask command stays hidden outside mask mode.
    EXPECT_FALSE(action(w, "mnVlozDoMasky")->isVisible());

    const QString path = writeMarked("a.png", 300, 200);
    // The same window is reused instead of openOn, so the change from empty to loaded is what gets
    // observed.
    w->chooseOpenFile = [path](QWidget *, const QString &) { return path; };
    action(w, "mnOtevrit")->trigger();
    for (const char *name : fileCommands)
        EXPECT_TRUE(action(w, name)->isEnabled()) << name;
    EXPECT_TRUE(child<QToolButton>(w, "btUlozit")->isEnabled());
    // Nothing to undo yet.
    EXPECT_FALSE(action(w, "mnZpet")->isEnabled());
    // The title is the full path as returned by the hook.
    EXPECT_EQ(w->windowTitle(), path);
    EXPECT_EQ(w->picture().size(), QSize(300, 200));
    EXPECT_FALSE(w->modified());
    EXPECT_EQ(child<QComboBox>(w, "cbZoom")->currentText(), QStringLiteral("Fit"));
    // The slider holds the zoom times ten, truncated. With Fit the zoom is computed, and the
    // slider follows it.
    EXPECT_EQ(child<QSlider>(w, "tbZoom")->value(), int(w->view()->zoom() * 10));
    EXPECT_EQ(w->jpegQuality(), 80);
    EXPECT_EQ(w->jpegSmoothing(), 10);
}

TEST_F(PictureEditor, MenusCaptionsAndShortcuts)
{
    TUpravaF *w = editor();
    struct Command {
        const char *name;
        QString caption;
        QKeySequence shortcut;
    };
    // Mnemonic ampersands are part of text(), so captions are compared with them. An empty key
    // sequence means no shortcut.
    const Command commands[] = {
        {"mnNovy", "&Nový", QKeySequence(Qt::CTRL | Qt::Key_N)},
        {"mnOtevrit", "&Otevřít", QKeySequence(Qt::CTRL | Qt::Key_O)},
        {"mnUlozit", "&Uložit", QKeySequence(Qt::CTRL | Qt::Key_S)},
        {"mnUlozitJako", "Uložit &Jako...", {}},
        {"mnZpet", "&Zpět", {}},
        {"mnVyjmout", "&Vyjmout", QKeySequence(Qt::CTRL | Qt::Key_X)},
        {"mnKopirovat", "&Kopírovat", QKeySequence(Qt::CTRL | Qt::Key_C)},
        {"mnVlozit", "V&ložit", QKeySequence(Qt::CTRL | Qt::Key_V)},
        {"mnVlozitDoVyberu", "Vl&ožit do výběru", {}},
        {"mnOriznout", "Oříznout", {}},
        {"mnUpravaBarev", "Úprava &Barev...", {}},
        {"mnNegativ", "&Negativ", {}},
        {"mnStupneSedi", "&Stupně šedi", {}},
        {"mnCernobile", "Převeď na černobílé", {}},
        {"mnTrueColor", "Převeď na True color", {}},
        {"mnVymaz", "&Vymaž", {}},
        {"mnEfekty", "&Efekty...", {}},
        {"mnRotace", "&Rotace", {}},
        {"mnVertikalni", "&Vertikální zrcadlo", {}},
        {"mnHorizontalni", "&Horizontální zrcadlo", {}},
        {"mnVlozDoMasky", "Vlož do masky", {}},
    };
    for (const Command &c : commands) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(action(w, c.name)->text(), c.caption);
        EXPECT_EQ(action(w, c.name)->shortcut(), c.shortcut);
    }
    QStringList menus;
    for (QAction *a : w->menuBar()->actions())
        menus << a->text();
    // The mask command also appears as its own entry on the menu bar, after the four menus.
    EXPECT_EQ(menus, (QStringList{"&Soubor", "Úpr&avy", "&Obraz", "&Nástroje", "Vlož do masky"}));
    QStringList tools;
    for (QToolButton *b : w->commands().tools)
        tools << b->toolTip();
    // The tool list starts with four buttons sharing one tooltip, followed by the four other
    // tools.
    EXPECT_EQ(tools,
              (QStringList{"Vybrat", "Vybrat", "Vybrat", "Vybrat", "Kouzelná ruka", "Text", "Ruka", "Lupa"}));
    QStringList popup;
    for (QAction *a : child<QMenu>(w, "pmText")->actions())
        popup << a->text();
    // The empty entry is the separator, whose text is empty.
    EXPECT_EQ(popup, (QStringList{"Písmo", "Barva", "Roztáhni", "", "Odstraň"}));
    EXPECT_EQ(child<QCheckBox>(w, "cbPomer")->text(), QStringLiteral("Poměr stran"));
}

TEST_F(PictureEditor, ZoomBoxAndSliderFollowEachOther)
{
    TUpravaF *w = openOn(writeMarked("z.png", 400, 300));
    auto *box = child<QComboBox>(w, "cbZoom");
    auto *slider = child<QSlider>(w, "tbZoom");
    // Ten preset entries, the last being 1600.
    EXPECT_EQ(box->count(), 10);
    EXPECT_EQ(box->itemText(9), QStringLiteral("1600"));
    EXPECT_EQ(slider->minimum(), 1);
    // The slider is in tenths of a percent, so 1 to 20000 spans 0.1 % to 2000 %.
    EXPECT_EQ(slider->maximum(), 20000);
    EXPECT_EQ(slider->pageStep(), 25);
    EXPECT_EQ(slider->tickInterval(), 1000);

    struct Case {
        QString text;
        int slider;
        double zoom;
    };
    for (const Case &c :
         {Case{"200", 2000, 200}, Case{"33", 330, 33}, Case{"12.5", 125, 12.5}, Case{"abc", 100, 10}}) {
        SCOPED_TRACE(c.text.toStdString());
        box->setEditText(c.text);
        // Return in the combo's line edit is what commits the typed text.
        QTest::keyClick(box->lineEdit(), Qt::Key_Return);
        EXPECT_EQ(slider->value(), c.slider);
        EXPECT_DOUBLE_EQ(w->view()->zoom(), c.zoom);
    }
    // Going the other way, 505 tenths becomes zoom 50.5, and the box shows it with no trailing
    // zeros.
    slider->setValue(505);
    EXPECT_DOUBLE_EQ(w->view()->zoom(), 50.5);
    EXPECT_EQ(box->currentText(), QStringLiteral("50.5"));
    // Fit is computed from the picture and window sizes, so the slider is checked against the
    // resulting zoom.
    w->zoomBoxChange(QStringLiteral("Fit"));
    EXPECT_EQ(slider->value(), int(w->view()->zoom() * 10));
}

// --- ratio lock and crop -----------------------------------------------------------------------

class OrderItemEditor : public PictureEditor
{
protected:
    // An order with one 10×15 item on a picture of the given size, its window open.
    void openItem(int width, int height)
    {
        orderId = order();
        // Writes a picture file of the given size, which becomes the order's only item.
        const QString path = Pictures::write(file(QStringLiteral("item.jpg")), width, height);
        itemId = orders->AddPicture(orderId, path, 0, 102, 1, 0);
        ASSERT_GT(itemId, 0);
        // The archive row belongs to the file row that AddPicture returned.
        archiveId = Sql::toInt(Sql::scalar(
            dm->userDb(), QStringLiteral("select ArchivID from soubor where SouborID=:s"), {{"s", itemId}}));
        orderWindow = openOrder(orderId);
        auto *list = child<QTreeWidget>(orderWindow, "LView");
        // The edit action works on the current row, so the first row is made current first.
        list->setCurrentItem(list->topLevelItem(0));
        action(orderWindow, "acUpravy")->trigger();
        // The action does not hand back the editor, so it is found among the visible top-level
        // windows, and exactly one must exist.
        ASSERT_EQ(editors().size(), 1);
        w = editors().first();
        // Registered so that teardown deletes it if the test leaves it open.
        windows << w.data();
        archiveFile = archiv->GetArchiveFile(archiveId);
        // The archive file's bytes as they were before editing, compared later to prove a write
        // did or did not happen.
        before = Pictures::read(archiveFile);
    }
    int orderId = 0, itemId = 0, archiveId = 0;
    // Guarded pointers let tests wait for these windows to delete themselves after closing.
    QPointer<TFZakazka> orderWindow;
    QPointer<TUpravaF> w;
    QString archiveFile;
    QByteArray before;
};

TEST_F(OrderItemEditor, InitialSelectionAndRatioLockOnTheProduct)
{
    openItem(1600, 1200);
    EXPECT_DOUBLE_EQ(w->presetRatio, 10.0 / 15.0);
    // Ratio 10/15 on 1600 × 1200: the full width 1600 gives a height of 1066. Centred, that leaves
    // (1200 − 1066) / 2 = 67 rows above it, hence rows 67 to 1132.
    EXPECT_EQ(w->view()->selectionRect(), QRect(QPoint(0, 67), QPoint(1599, 1132)));
    // From an order the picture cannot be swapped for another.
    EXPECT_FALSE(action(w, "mnNovy")->isEnabled());
    EXPECT_FALSE(action(w, "mnOtevrit")->isEnabled());
    EXPECT_FALSE(child<QToolButton>(w, "btNovy")->isVisible());
    EXPECT_FALSE(child<QToolButton>(w, "btOtevrit")->isVisible());

    child<QCheckBox>(w, "cbPomer")->click();
    EXPECT_DOUBLE_EQ(w->lockedRatio(), 10.0 / 15.0);
    // A drag 500 wide from (100, 900), at 25 % so that screen and picture pixels meet exactly.
    w->zoomBoxChange(QStringLiteral("25"));
    PictureCanvas *view = w->view();
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, view->toView(QPointF(100, 900)).toPoint());
    QTest::mouseMove(view->viewport(), view->toView(QPointF(600, 1000)).toPoint());
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, view->toView(QPointF(600, 1000)).toPoint());
    // Locked at 10/15, a drag 500 wide gives a height of 333. Starting at row 900 that would end
    // past row 1199, so the box is pushed up to 1200 − 333 = 867.
    EXPECT_EQ(view->selectionRect(), QRect(QPoint(100, 867), QPoint(599, 1199)));
    // The status shows the top-left corner and the exclusive bottom-right corner.
    EXPECT_EQ(w->statusText(), QStringLiteral("100x867  600x1200"));

    action(w, "mnOriznout")->trigger();
    // Cropping keeps exactly the selection, 500 × 333.
    EXPECT_EQ(w->picture().size(), QSize(500, 333));
    EXPECT_TRUE(w->modified());
    // The cut is no undo step of its own.
    EXPECT_FALSE(action(w, "mnZpet")->isEnabled());
}

TEST_F(OrderItemEditor, ClosingWithSaveRefreshesTheOrder)
{
    openItem(1600, 1200);
    auto *list = child<QTreeWidget>(orderWindow, "LView");
    EXPECT_EQ(list->topLevelItem(0)->data(0, TFZakazka::LightRole).toInt(), TFZakazka::LightOk);
    // Switches the preview tabs before reading the output picture box.
    child<QTabWidget>(orderWindow, "PCPreview")->setCurrentIndex(2);
    auto *out = child<PictureBox>(orderWindow, "ImageOut");
    const QImage outputBefore = out->image();
    ASSERT_FALSE(outputBefore.isNull());
    const auto orderSize = [this] {
        return Sql::toInt(Sql::scalar(dm->userDb(),
                                      QStringLiteral("select Velikost from zakazka where ZakazkaID=:z"),
                                      {{"z", orderId}}));
    };
    const int sizeBefore = orderSize();

    w->view()->setSelectionRect(QRect(0, 0, 300, 200));
    action(w, "mnOriznout")->trigger();
    // Answers the save question that closing asks.
    ui.queue(Interaction::Answer::Yes);
    w->close();
    // A closed editor deletes itself, and the guarded pointer turns null when it does. The wait
    // allows up to 5 s for that.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.isNull(); }, 5000));

    EXPECT_NE(Pictures::read(archiveFile), before);
    EXPECT_EQ(QImage(archiveFile).size(), QSize(300, 200));
    EXPECT_EQ(archiveValue(archiveId, "Sirka").toInt(), 300);
    EXPECT_EQ(archiveValue(archiveId, "Vyska").toInt(), 200);
    // The list, its light, the output preview and the stored totals follow the new picture.
    EXPECT_EQ(list->topLevelItem(0)->data(0, TFZakazka::LightRole).toInt(), TFZakazka::LightTooSmall);
    EXPECT_TRUE(list->topLevelItem(0)->isSelected());
    EXPECT_NE(out->image(), outputBefore);
    // The order has only this item, so its stored size must equal the new archive file's byte
    // size.
    EXPECT_EQ(orderSize(), int(QFileInfo(archiveFile).size()));
    EXPECT_NE(orderSize(), sizeBefore);
}

TEST_F(OrderItemEditor, ThumbnailFollowsTheEditedPicture)
{
    openItem(1600, 1200);
    child<QTabWidget>(orderWindow, "PageControl2")->setCurrentIndex(1);
    auto *thumbs = child<ThumbnailView>(orderWindow, "Thumbs");
    // Thumbnails load in the background, so the test waits until the single one is in.
    ASSERT_TRUE(QTest::qWaitFor([&] { return thumbs->loadedCount() == 1; }, 5000));
    const QImage wide = thumbs->item(0)->data(ThumbnailView::ImageRole).value<QImage>();
    EXPECT_GT(wide.width(), wide.height());

    // A 200 × 300 crop turns the landscape picture portrait, which the reloaded thumbnail must
    // show.
    w->view()->setSelectionRect(QRect(0, 0, 200, 300));
    action(w, "mnOriznout")->trigger();
    ui.queue(Interaction::Answer::Yes);
    w->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.isNull(); }, 5000));
    // Waits again for the thumbnail to reload after the save.
    ASSERT_TRUE(QTest::qWaitFor([&] { return thumbs->loadedCount() == 1; }, 5000));
    const QImage tall = thumbs->item(0)->data(ThumbnailView::ImageRole).value<QImage>();
    EXPECT_LT(tall.width(), tall.height());
}

TEST_F(OrderItemEditor, ProductWithoutASizeGivesNoPresetSelection)
{
    orderId = order();
    const QString path = Pictures::write(file(QStringLiteral("cd.jpg")), 400, 300);
    // openItem always uses product 102, so its steps are repeated here with product 190, which
    // yields no ratio and no selection.
    itemId = orders->AddPicture(orderId, path, 0, 190, 1, 0);
    orderWindow = openOrder(orderId);
    auto *list = child<QTreeWidget>(orderWindow, "LView");
    list->setCurrentItem(list->topLevelItem(0));
    action(orderWindow, "acUpravy")->trigger();
    ASSERT_EQ(editors().size(), 1);
    w = editors().first();
    windows << w.data();
    EXPECT_EQ(w->presetRatio, 0);
    EXPECT_FALSE(w->view()->hasSelection());
}

// Once the order window has gone, saving into the archive is refused. The only way out that writes
// anything is saving under another name.
TEST_F(OrderItemEditor, OrderWindowClosedFirstNeverWritesTheArchivePicture)
{
    openItem(400, 300);
    action(w, "mnNegativ")->trigger();
    orderWindow->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return orderWindow.isNull(); }, 5000));

    // Declining the other place: nothing written, the window stays.
    ui.clear();
    ui.queue(Interaction::Answer::Yes); // save changes?
    ui.queue(Interaction::Answer::No);  // save elsewhere?
    w->close();
    ASSERT_FALSE(w.isNull());
    EXPECT_EQ(Pictures::read(archiveFile), before);
    // Exactly one warning is shown for the refused archive save.
    ASSERT_EQ(ui.texts(QStringLiteral("warning")).size(), 1);
    EXPECT_TRUE(w->modified());

    // Accepting it: "Uložit Jako..." writes the other file and the window closes.
    const QString elsewhere = file(QStringLiteral("elsewhere.png"));
    w->chooseSaveFile = [elsewhere](QWidget *, const QString &) { return elsewhere; };
    // Yes to saving the changes, then Yes to saving elsewhere. The save hook supplies the other
    // path.
    ui.queue(Interaction::Answer::Yes);
    ui.queue(Interaction::Answer::Yes);
    w->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.isNull(); }, 5000));
    EXPECT_EQ(Pictures::read(archiveFile), before);
    EXPECT_EQ(QImage(elsewhere).size(), QSize(400, 300));
}

TEST_F(OrderItemEditor, OrderLeavingTheEditingStateIsNotWrittenInto)
{
    // Each round opens a new order and item, then moves the order out of the editing state behind
    // the editor's back.
    for (int status : {int(Orders::Confirmed), int(Orders::Sent)}) {
        SCOPED_TRACE(status);
        openItem(400, 300);
        action(w, "mnHorizontalni")->trigger();
        Sql::run(dm->userDb(), QStringLiteral("update zakazka set Status=:s where ZakazkaID=:z"),
                 {{"s", status}, {"z", orderId}});
        ui.clear();
        ui.queue(Interaction::Answer::No); // not elsewhere either
        // Saving returns false when the write into the archive is refused and no other place is
        // taken.
        EXPECT_FALSE(w->mnUlozitClick());
        EXPECT_EQ(Pictures::read(archiveFile), before);
        EXPECT_EQ(ui.texts(QStringLiteral("warning")).size(), 1);
        ui.queue(Interaction::Answer::No); // close without saving
        w->close();
        ASSERT_TRUE(QTest::qWaitFor([&] { return w.isNull(); }, 5000));
        EXPECT_EQ(Pictures::read(archiveFile), before);
        // Deletes this round's order window before the next round opens another.
        delete orderWindow.data();
    }
}

// --- processing commands and undo --------------------------------------------------------------

TEST_F(PictureEditor, ProcessingCommandsChangeThePictureAndUndoOneStep)
{
    // Expected pictures come from the PictureEdit functions applied to the picture as loaded, so
    // each command must give exactly their result.
    struct Case {
        const char *action;
        std::function<QImage(const QImage &)> expected;
    };
    const Case cases[] = {
        {"mnNegativ", [](const QImage &s) { return PictureEdit::negative(s); }},
        {"mnStupneSedi", [](const QImage &s) { return PictureEdit::greyScale(s); }},
        {"mnCernobile", [](const QImage &s) { return PictureEdit::toBlackAndWhite(s); }},
        {"mnVymaz", [](const QImage &s) { return PictureEdit::clear(s); }},
        {"mnVertikalni", [](const QImage &s) { return PictureEdit::mirrorVertical(s); }},
        {"mnHorizontalni", [](const QImage &s) { return PictureEdit::mirrorHorizontal(s); }},
    };
    const QString path = writeMarked("p.png", 64, 48);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.action);
        // A fresh editor on the unchanged file for each command, so every case starts from the
        // same picture.
        TUpravaF *w = openOn(path);
        const QImage original = w->picture();
        action(w, c.action)->trigger();
        EXPECT_EQ(w->picture(), c.expected(original));
        EXPECT_TRUE(w->modified());
        EXPECT_TRUE(action(w, "mnZpet")->isEnabled());
        action(w, "mnZpet")->trigger();
        EXPECT_EQ(w->picture(), original);
        // One step of undo, and then nothing is left to undo.
        EXPECT_FALSE(action(w, "mnZpet")->isEnabled());
        w->setModified(false);
        w->close();
    }
}

TEST_F(PictureEditor, MirrorsAndUndoAfterCropGoesBackPastTheCrop)
{
    TUpravaF *w = openOn(writeMarked("m.png", 80, 60));
    action(w, "mnHorizontalni")->trigger();
    // The horizontal mirror moves the white block from top-left to top-right, and the vertical
    // mirror then moves it to bottom-right.
    EXPECT_EQ(whiteQuadrant(w->picture()), 1);
    action(w, "mnVertikalni")->trigger();
    EXPECT_EQ(whiteQuadrant(w->picture()), 3);
    w->view()->setSelectionRect(QRect(0, 0, 40, 30));
    action(w, "mnOriznout")->trigger();
    EXPECT_EQ(w->picture().size(), QSize(40, 30));
    // One level: back to before the last processing command, the crop included.
    action(w, "mnZpet")->trigger();
    EXPECT_EQ(w->picture().size(), QSize(80, 60));
    // Quadrant 1 is the picture after the horizontal mirror alone. Undo therefore went back past
    // both the crop and the vertical mirror.
    EXPECT_EQ(whiteQuadrant(w->picture()), 1);
}

TEST_F(PictureEditor, BlackAndWhiteAndTrueColourOnlyFromTheOtherKind)
{
    TUpravaF *w = openOn(writeMarked("c.png", 32, 32));
    // The picture already has true colour, so converting to it changes nothing and leaves it
    // unmodified.
    action(w, "mnTrueColor")->trigger();
    EXPECT_FALSE(w->modified());
    action(w, "mnCernobile")->trigger();
    EXPECT_TRUE(PictureEdit::isBlackAndWhite(w->picture()));
    const QImage mono = w->picture();
    // A second black-and-white conversion leaves the picture as it was.
    action(w, "mnCernobile")->trigger();
    EXPECT_EQ(w->picture(), mono);
    action(w, "mnTrueColor")->trigger();
    EXPECT_TRUE(PictureEdit::isTrueColour(w->picture()));
}

TEST_F(PictureEditor, ColourAdjustmentAndEffectsDialogsChangeThePictureOnOkOnly)
{
    for (const char *command : {"mnUpravaBarev", "mnEfekty"}) {
        SCOPED_TRACE(command);
        QPointer<TUpravaF> w = openOn(writeMarked("adj.png", 120, 90));
        const QImage original = w->picture();
        // Armed before the trigger, because the action blocks while its dialog is open.
        whenModalOpens([](QWidget *dialog) { child<QPushButton>(dialog, "btZrusit")->click(); });
        action(w, command)->trigger();
        // Cancel leaves both the picture and the modified flag alone.
        EXPECT_FALSE(w->modified());
        EXPECT_EQ(w->picture(), original);

        whenModalOpens([](QWidget *dialog) { child<QPushButton>(dialog, "btOK")->click(); });
        action(w, command)->trigger();
        // OK is checked through the modified flag and the undo step it adds, not through any
        // particular pixels.
        EXPECT_TRUE(w->modified());
        EXPECT_TRUE(action(w, "mnZpet")->isEnabled());
        action(w, "mnZpet")->trigger();
        EXPECT_EQ(w->picture(), original);
        w->setModified(false);
        w->close();
    }
}

// --- rotation ----------------------------------------------------------------------------------

TEST_F(PictureEditor, RotationDialogPreviewsFromTheUnrotatedPictureAndResetsOnOpening)
{
    TfRotate dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Rotace"));
    EXPECT_EQ(dialog.size(), QSize(333, 254));
    dialog.setPicture(marked(370, 200));
    // The preview of a 370-wide picture is 185 wide.
    EXPECT_EQ(dialog.preview().width(), 185);
    child<QRadioButton>(&dialog, "rb90")->click();
    // At 90 the white block moves from top-left to bottom-left.
    EXPECT_EQ(whiteQuadrant(dialog.preview()), 2);
    child<QRadioButton>(&dialog, "rb270")->click();
    // From the unrotated picture: 270 counter-clockwise, not 90 + 270.
    EXPECT_EQ(whiteQuadrant(dialog.preview()), 1);
    // 270 from the unrotated picture puts the block top-right, as checked above.
    EXPECT_EQ(dialog.angle(), 270);

    child<QRadioButton>(&dialog, "rb180")->click();
    child<QCheckBox>(&dialog, "cbAntialiasing")->click();
    EXPECT_TRUE(dialog.antialiasing());
    // Giving the dialog a picture again resets the angle to 0, turns antialiasing off and shows
    // the preview unrotated.
    dialog.setPicture(marked(370, 200));
    EXPECT_EQ(dialog.angle(), 0);
    EXPECT_FALSE(dialog.antialiasing());
    EXPECT_EQ(whiteQuadrant(dialog.preview()), 0);
}

TEST_F(PictureEditor, RotationThroughTheDialogOnlyOnOk)
{
    TUpravaF *w = openOn(writeMarked("r.png", 120, 80));
    whenModalOpens([](QWidget *dialog) {
        child<QRadioButton>(dialog, "rb90")->click();
        child<QPushButton>(dialog, "btOK")->click();
    });
    action(w, "mnRotace")->trigger();
    // 120 × 80 turned by 90 becomes 80 × 120, with the white block bottom-left.
    EXPECT_EQ(w->picture().size(), QSize(80, 120));
    EXPECT_EQ(whiteQuadrant(w->picture()), 2);

    whenModalOpens([](QWidget *dialog) {
        child<QRadioButton>(dialog, "rb180")->click();
        // Escape closes the dialog without applying 180, as btZrus does below for 270.
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    action(w, "mnRotace")->trigger();
    EXPECT_EQ(w->picture().size(), QSize(80, 120));
    EXPECT_EQ(whiteQuadrant(w->picture()), 2);

    whenModalOpens([](QWidget *dialog) {
        child<QRadioButton>(dialog, "rb270")->click();
        child<QPushButton>(dialog, "btZrus")->click();
    });
    action(w, "mnRotace")->trigger();
    EXPECT_EQ(whiteQuadrant(w->picture()), 2);
}

// --- clipboard ---------------------------------------------------------------------------------

TEST_F(PictureEditor, ClipboardCutCopyPasteAndPasteIntoSelection)
{
    TUpravaF *w = openOn(writeMarked("k.png", 100, 80));
    QClipboard *clip = QApplication::clipboard();
    // With no selection, copying takes the whole picture.
    action(w, "mnKopirovat")->trigger();
    EXPECT_EQ(clip->image().size(), QSize(100, 80));

    w->view()->setSelectionRect(QRect(60, 50, 20, 10));
    action(w, "mnVyjmout")->trigger();
    EXPECT_EQ(clip->image().size(), QSize(20, 10));
    // The cut area (60,50)–(80,60) lies outside the white block, so the clipboard holds red
    // ground.
    EXPECT_EQ(QColor(clip->image().pixel(5, 5)), QColor(200, 30, 30));
    // Only the cut area is whited out. (70,55) is inside it and (90,70) is not.
    EXPECT_TRUE(isWhite(w->picture().pixel(70, 55)));
    EXPECT_FALSE(isWhite(w->picture().pixel(90, 70)));
    EXPECT_TRUE(w->modified());

    QImage blue(10, 10, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    clip->setImage(blue);
    w->view()->setSelectionRect(QRect(0, 0, 50, 40));
    // The 10 × 10 clipboard picture is stretched over the 50 × 40 selection, reaching its last
    // pixel (49,39). The picture keeps its size, and pixels outside stay red.
    action(w, "mnVlozitDoVyberu")->trigger();
    EXPECT_EQ(w->picture().size(), QSize(100, 80));
    EXPECT_EQ(QColor(w->picture().pixel(25, 20)), QColor(Qt::blue));
    EXPECT_EQ(QColor(w->picture().pixel(49, 39)), QColor(Qt::blue));
    EXPECT_EQ(QColor(w->picture().pixel(90, 70)), QColor(200, 30, 30));

    // Plain paste replaces the whole picture with the clipboard's size, and undo brings back 100 ×
    // 80.
    action(w, "mnVlozit")->trigger();
    EXPECT_EQ(w->picture().size(), QSize(10, 10));
    action(w, "mnZpet")->trigger();
    EXPECT_EQ(w->picture().size(), QSize(100, 80));
}

// --- tools and text objects ------------------------------------------------------------------

TEST_F(PictureEditor, ToolButtonsAtMostOneDownAndMagicWandSelectsTheArea)
{
    TUpravaF *w = openOn(writeMarked("t.png", 100, 80));
    auto *rect = child<QToolButton>(w, "btVyber");
    auto *wand = child<QToolButton>(w, "btKouzelnaRuka");
    // Tool buttons are exclusive, so pressing the wand releases rectangular selection.
    wand->click();
    EXPECT_TRUE(wand->isChecked());
    EXPECT_FALSE(rect->isChecked());
    EXPECT_EQ(w->view()->tool(), PictureCanvas::ToolWand);
    QTest::mouseClick(w->view()->viewport(), Qt::LeftButton, {},
                      w->view()->toView(QPointF(10, 10)).toPoint());
    // A click at (10,10) inside the white block selects that block, whose bounding box is 0,0 to
    // 50 × 40.
    EXPECT_EQ(w->view()->selectionRect(), QRect(0, 0, 50, 40));
    // Pressing the button that is down lifts it: no tool, no selection shown.
    wand->click();
    EXPECT_FALSE(wand->isChecked());
    EXPECT_EQ(w->view()->tool(), PictureCanvas::ToolNone);

    // The magnifier switches the pop-up menu off, the raster tools on again; a click zooms in.
    child<QToolButton>(w, "btLupa")->click();
    EXPECT_FALSE(w->view()->popupEnabled());
    const double zoom = w->view()->zoom();
    QTest::mouseClick(w->view()->viewport(), Qt::LeftButton, {},
                      w->view()->toView(QPointF(50, 40)).toPoint());
    // A left click doubles the zoom and a right click halves it back.
    EXPECT_DOUBLE_EQ(w->view()->zoom(), zoom * 2);
    QTest::mouseClick(w->view()->viewport(), Qt::RightButton, {},
                      w->view()->toView(QPointF(50, 40)).toPoint());
    EXPECT_DOUBLE_EQ(w->view()->zoom(), zoom);
    child<QToolButton>(w, "btRuka")->click();
    EXPECT_TRUE(w->view()->popupEnabled());
}

TEST_F(PictureEditor, EllipseAndPolygonSelections)
{
    TUpravaF *w = openOn(writeMarked("s.png", 100, 80));
    // At 100 %, picture and view coordinates differ only by the view's offset, so the drags below
    // land on whole picture pixels.
    w->zoomBoxChange(QStringLiteral("100"));
    PictureCanvas *view = w->view();
    const auto at = [view](int x, int y) { return view->toView(QPointF(x, y)).toPoint(); };

    child<QToolButton>(w, "btElipsa")->click();
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, at(10, 10));
    QTest::mouseMove(view->viewport(), at(50, 40));
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, at(50, 40));
    // The drag from (10,10) to (50,40) gives a 40 × 30 ellipse. Its bounding corner (11,11) lies
    // outside the ellipse, and its centre lies inside.
    EXPECT_EQ(view->selectionRect(), QRect(10, 10, 40, 30));
    EXPECT_FALSE(view->selectionIsRectangle());
    EXPECT_FALSE(view->selection().contains(QPointF(11, 11)));
    EXPECT_TRUE(view->selection().contains(QPointF(30, 25)));

    child<QToolButton>(w, "btPolygon")->click();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at(10, 10));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at(60, 10));
    // Two clicks and a double-click close the triangle (10,10), (60,10), (60,50). Its edge from
    // (10,10) to (60,50) runs at y = 10 + 0.8(x − 10). (55,15) lies above that edge and inside.
    // (15,45) lies below it and outside.
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at(60, 50));
    EXPECT_EQ(view->selectionRect(), QRect(10, 10, 50, 40));
    EXPECT_TRUE(view->selection().contains(QPointF(55, 15)));
    EXPECT_FALSE(view->selection().contains(QPointF(15, 45)));

    // Cutting an ellipse whites out the ellipse, not its corners.
    child<QToolButton>(w, "btElipsa")->click();
    // Sets an ellipse path directly rather than dragging, covering the bottom-right quadrant.
    view->setSelectionPath([] {
        QPainterPath p;
        p.addEllipse(QRectF(50, 40, 50, 40));
        return p;
    }());
    action(w, "mnVyjmout")->trigger();
    // The ellipse centre (75,60) is whited out, while the corner (98,78) outside the ellipse keeps
    // its red.
    EXPECT_TRUE(isWhite(w->picture().pixel(75, 60)));
    EXPECT_FALSE(isWhite(w->picture().pixel(98, 78)));
}

TEST(MagicWandMask, ToleranceDecidesWhatCounts)
{
    // Red rises from 100 to 190 in steps of 10 along one row, and the seed is the first pixel.
    QImage img(10, 1, QImage::Format_RGB32);
    for (int x = 0; x < 10; ++x)
        img.setPixel(x, 0, qRgb(100 + x * 10, 100, 100));
    for (const auto &[tolerance, count] :
         {std::pair{0, 1}, std::pair{10, 2}, std::pair{35, 4}, std::pair{255, 10}}) {
        const QImage mask = MagicWand::mask(img, QPoint(0, 0), tolerance);
        int selected = 0;
        for (int x = 0; x < 10; ++x)
            selected += mask.pixelIndex(x, 0);
        EXPECT_EQ(selected, count) << tolerance;
    }
    // A seed outside the picture gives a null mask.
    EXPECT_TRUE(MagicWand::mask(img, QPoint(20, 0), 10).isNull());
}

TEST_F(PictureEditor, TextObjectIsDrawnIntoThePictureOnlyWhenSaving)
{
    const QString path = file(QStringLiteral("text.png"));
    QImage white(200, 100, QImage::Format_RGB32);
    white.fill(Qt::white);
    ASSERT_TRUE(white.save(path));
    TUpravaF *w = openOn(path);

    child<QToolButton>(w, "btText")->click();
    PictureCanvas *view = w->view();
    w->zoomBoxChange(QStringLiteral("100"));
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, view->toView(QPointF(10, 10)).toPoint());
    QTest::mouseMove(view->viewport(), view->toView(QPointF(190, 60)).toPoint());
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, view->toView(QPointF(190, 60)).toPoint());
    // Dragging with the text tool opens a line edit inside the view for typing the text.
    auto *typing = view->findChild<QLineEdit *>(QStringLiteral("edText"));
    ASSERT_NE(typing, nullptr);
    QTest::keyClicks(typing, QStringLiteral("Ahoj"));
    // Return commits the typed text as one text object.
    QTest::keyClick(typing, Qt::Key_Return);
    ASSERT_EQ(view->textObjects().size(), 1);
    EXPECT_EQ(view->textObjects().first().text, QStringLiteral("Ahoj"));
    // Placing a text hands over to the object selection; the picture itself is unchanged.
    EXPECT_TRUE(child<QToolButton>(w, "btObjekt")->isChecked());
    EXPECT_FALSE(w->modified());
    // The picture itself is compared in its own format, since the loaded one may differ from the
    // white one saved.
    EXPECT_EQ(w->picture(), white.convertToFormat(w->picture().format()));

    // "Barva" turns the selected text red.
    w->chooseColour = [](QWidget *, QColor &c) {
        c = Qt::red;
        return true;
    };
    action(w, "mnBarva")->trigger();
    EXPECT_EQ(view->textObjects().first().colour, QColor(Qt::red));

    // Saving draws the text objects into the picture and then drops them.
    ASSERT_TRUE(w->mnUlozitClick());
    EXPECT_TRUE(view->textObjects().isEmpty());
    const QImage saved(path);
    int red = 0;
    for (int y = 0; y < saved.height(); ++y)
        for (int x = 0; x < saved.width(); ++x)
            red += qRed(saved.pixel(x, y)) > 150 && qGreen(saved.pixel(x, y)) < 100;
    EXPECT_GT(red, 10);
}

TEST_F(PictureEditor, TextObjectMenuStretchesAndRemoves)
{
    TUpravaF *w = openOn(writeMarked("o.png", 200, 100));
    TextObject o;
    o.box = QRect(10, 10, 100, 30);
    o.text = QStringLiteral("x");
    o.font = w->textFont();
    o.pixelHeight = 21;
    o.colour = Qt::black;
    w->view()->addTextObject(o);
    // Checked first, so the trigger below unchecks it.
    action(w, "mnRoztahni")->setChecked(true);
    action(w, "mnRoztahni")->trigger(); // unchecks: font height from the point size
    EXPECT_EQ(w->view()->textObjects().first().pixelHeight,
              int(std::trunc(w->screen()->logicalDotsPerInchY() * 16 / 72.0)));
    action(w, "mnRoztahni")->trigger();
    // Checked again, the height becomes 0.
    EXPECT_EQ(w->view()->textObjects().first().pixelHeight, 0);
    // "Písmo": the chosen font goes to the selected object and, at 16 points, to new ones.
    w->chooseFont = [](QWidget *, QFont &f) {
        f.setBold(true);
        f.setPointSize(30);
        return true;
    };
    action(w, "mnPismo")->trigger();
    EXPECT_TRUE(w->view()->textObjects().first().font.bold());
    EXPECT_TRUE(w->view()->newObjectTemplate.font.bold());
    // The bold font reaches both the selected object and the template for new objects, yet the
    // editor's text font stays at 16 points, not the chosen 30.
    EXPECT_EQ(w->textFont().pointSize(), 16);
    action(w, "mnOdstran")->trigger();
    EXPECT_TRUE(w->view()->textObjects().isEmpty());
}

// --- new, save, close: the questions -----------------------------------------------------------

TEST_F(PictureEditor, NewOnAModifiedPictureAsksFirst)
{
    const QString path = writeMarked("n.png", 50, 50);
    const QByteArray original = Pictures::read(path);
    TUpravaF *w = openOn(path);
    action(w, "mnNegativ")->trigger();

    // Cancel leaves the modified picture in place. The question names the file, as checked below.
    ui.queue(Interaction::Answer::Cancel);
    action(w, "mnNovy")->trigger();
    EXPECT_EQ(ui.texts(QStringLiteral("yesnocancel")),
              QStringList{QStringLiteral("Uložit změny ") + path + "?"});
    EXPECT_EQ(w->picture().size(), QSize(50, 50));
    EXPECT_TRUE(w->modified());

    // No discards the changes without writing. The new picture is 300 × 300 with no file name, no
    // title, no undo and not modified.
    ui.queue(Interaction::Answer::No);
    action(w, "mnNovy")->trigger();
    EXPECT_EQ(Pictures::read(path), original);
    EXPECT_EQ(w->picture().size(), QSize(300, 300));
    EXPECT_TRUE(w->fileName.isEmpty());
    EXPECT_TRUE(w->windowTitle().isEmpty());
    EXPECT_FALSE(w->modified());
    EXPECT_FALSE(action(w, "mnZpet")->isEnabled());

    // Yes saves first.
    TUpravaF *second = openOn(path);
    action(second, "mnNegativ")->trigger();
    ui.queue(Interaction::Answer::Yes);
    action(second, "mnNovy")->trigger();
    EXPECT_NE(Pictures::read(path), original);
}

TEST_F(PictureEditor, AFailedSaveShowsTheErrorAndKeepsThePictureModified)
{
    const QString path = writeMarked("f.png", 40, 40);
    TUpravaF *w = openOn(path);
    action(w, "mnNegativ")->trigger();
    // The folder vanished under the editor.
    w->fileName = file(QStringLiteral("gone/f.png"));
    ui.clear();
    ui.queue(Interaction::Answer::Yes);
    w->close();
    // After the failed save the window stays open, one error is shown, and the picture stays
    // modified.
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(ui.texts(QStringLiteral("error")).size(), 1);
    EXPECT_TRUE(w->modified());
    EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("gone/f.png"))));
}

TEST_F(PictureEditor, YesOnAnUnmodifiedPictureWritesNothing)
{
    const QString path = file(QStringLiteral("u.jpg"));
    Pictures::write(path, 64, 48);
    const QByteArray original = Pictures::read(path);
    const QDateTime written = QFileInfo(path).lastModified();
    QPointer<TUpravaF> w = openOn(path);
    ui.queue(Interaction::Answer::Yes);
    w->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.isNull(); }, 5000));
    // The question is still asked, as always on closing.
    EXPECT_EQ(ui.texts(QStringLiteral("yesnocancel")).size(), 1);
    EXPECT_EQ(Pictures::read(path), original);
    // The modification time is compared too, so even rewriting identical bytes would show.
    EXPECT_EQ(QFileInfo(path).lastModified(), written);
}

TEST_F(PictureEditor, CancelOnClosingKeepsTheWindow)
{
    QPointer<TUpravaF> w = openOn(writeMarked("c.png", 40, 40));
    ui.queue(Interaction::Answer::Cancel);
    w->close();
    EXPECT_TRUE(w->isVisible());
    ui.queue(Interaction::Answer::No);
    w->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.isNull(); }, 5000));
}

// --- callers -----------------------------------------------------------------------------------

TEST_F(PictureEditor, AnUnreadableFileChangesNothing)
{
    const QString good = writeMarked("good.png", 40, 30);
    const QString bad = file(QStringLiteral("bad.jpg"));
    // A file with a picture extension but text contents, so loading it fails.
    Pictures::writeText(bad, "not a picture at all");
    TUpravaF *w = openOn(good);
    ui.clear();
    w->chooseOpenFile = [bad](QWidget *, const QString &) { return bad; };
    action(w, "mnOtevrit")->trigger();
    EXPECT_EQ(ui.texts(QStringLiteral("error")).size(), 1);
    // After the failed open the name, title and picture are those of the file loaded before.
    EXPECT_EQ(w->fileName, good);
    EXPECT_EQ(w->windowTitle(), good);
    EXPECT_EQ(w->picture().size(), QSize(40, 30));

    // A caller handing in such a file gets the error and no window.
    EXPECT_THROW(TUpravaF::openMaskResult(ui, bad), PixlaneError);
    EXPECT_EQ(editors().size(), 1);
}

TEST_F(PictureEditor, MainWindowOpensAnEmptyEditor)
{
    TMainF main;
    main.setDataModule(dm.get());
    // Shows folder 0 in the main window before its edit action is used.
    main.ShowFolder(0);
    QAction *open = action(&main, "acEditujSnimek");
    ASSERT_TRUE(open->isEnabled());
    open->trigger();
    open->trigger();
    // Every use a new window.
    const QList<TUpravaF *> opened = editors();
    ASSERT_EQ(opened.size(), 2);
    for (TUpravaF *e : opened) {
        // Registered because these editors were not made through the fixture.
        windows << e;
        EXPECT_TRUE(e->picture().isNull());
        EXPECT_FALSE(action(e, "mnUlozit")->isEnabled());
    }
}

TEST_F(PictureEditor, MaskModeWritesTheCutWithoutTextObjects)
{
    const QString source = Pictures::write(file(QStringLiteral("mask.png")), 400, 300, Qt::white);
    const QString out = file(QStringLiteral("out.jpg"));
    // A stand-in mask window 200 × 100.
    QPointer<TUpravaF> w =
        TUpravaF::prepareMaskWindow(ui, source, QRect(QPoint(10, 10), QSize(200, 100)), out);
    windows << w.data();
    EXPECT_DOUBLE_EQ(w->presetRatio, 0.5);
    EXPECT_TRUE(w->maskMode);
    // Starts out modified, with the output file already as its name.
    EXPECT_TRUE(w->modified());
    EXPECT_EQ(w->fileName, out);
    // On the 400 × 300 source, the full width 400 at ratio 0.5 gives a height of 200. Centred, it
    // starts at (300 − 200) / 2 = 50.
    EXPECT_EQ(w->view()->selectionRect(), QRect(0, 50, 400, 200));
    w->show();
    EXPECT_TRUE(action(w, "mnVlozDoMasky")->isVisible());
    EXPECT_FALSE(child<QMenu>(w, "mnSoubor")->menuAction()->isVisible());
    EXPECT_FALSE(child<QCheckBox>(w, "cbPomer")->isVisible());

    TextObject o;
    o.box = QRect(0, 50, 400, 200);
    o.text = QStringLiteral("XXXXXXXX");
    o.pixelHeight = 0;
    o.colour = Qt::black;
    // A black text object filling the selection, used to show that mask output leaves text objects
    // out.
    w->view()->addTextObject(o);
    action(w, "mnVlozDoMasky")->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.isNull(); }, 5000));
    // Mask output closes the window without asking whether to save.
    EXPECT_TRUE(ui.texts(QStringLiteral("yesnocancel")).isEmpty());
    const QImage cut(out);
    ASSERT_EQ(cut.size(), QSize(400, 200));
    int dark = 0;
    for (int y = 0; y < cut.height(); ++y)
        for (int x = 0; x < cut.width(); ++x)
            dark += qGray(cut.pixel(x, y)) < 100;
    // No dark pixel in the written cut, so the black text was not drawn.
    EXPECT_EQ(dark, 0);
}

TEST_F(PictureEditor, MaskWindowEditIsModalAndReportsTheCut)
{
    const QString source = Pictures::write(file(QStringLiteral("modal.png")), 300, 300);
    const QString out = file(QStringLiteral("modal-out.jpg"));
    // editMaskWindow opens the editor modally, so the mask command is triggered from the polling
    // timer.
    whenModalOpens([](QWidget *editor) { action(editor, "mnVlozDoMasky")->trigger(); });
    EXPECT_TRUE(TUpravaF::editMaskWindow(ui, source, QRect(0, 0, 100, 100), out));
    // A 100 × 100 window gives ratio 1, and on a 300 × 300 source the cut is the whole picture.
    EXPECT_EQ(QImage(out).size(), QSize(300, 300));
}

TEST_F(PictureEditor, SaveDialogOffersTiffFirstAndAddsTheExtension)
{
    TUpravaF *w = openOn(writeMarked("sv.png", 30, 20));
    const QString chosen = file(QStringLiteral("saved"));
    whenModalOpens([chosen](QWidget *dialog) {
        auto *d = qobject_cast<QFileDialog *>(dialog);
        ASSERT_NE(d, nullptr);
        // Seven name filters, with the TIFF one selected when the dialog opens.
        EXPECT_EQ(d->nameFilters().size(), 7);
        EXPECT_TRUE(d->selectedNameFilter().startsWith(QStringLiteral("TIFF Bitmap (TIF)")));
        d->selectFile(chosen);
        QMetaObject::invokeMethod(d, "accept");
    });
    EXPECT_TRUE(w->mnUlozitJakoClick());
    // The name was chosen without an extension, and the selected TIFF filter adds ".tif".
    EXPECT_EQ(w->fileName, chosen + QStringLiteral(".tif"));
    EXPECT_EQ(w->windowTitle(), w->fileName);
    EXPECT_EQ(QImage(w->fileName).size(), QSize(30, 20));
}

TEST_F(PictureEditor, DegenerateMaskWindowGivesNoPresetRatio)
{
    const QString source = Pictures::write(file(QStringLiteral("d.png")), 100, 100);
    TUpravaF *w = TUpravaF::prepareMaskWindow(ui, source, QRect(QPoint(10, 10), QSize(0, 50)),
                                              file(QStringLiteral("o.jpg")));
    windows << w;
    EXPECT_EQ(w->presetRatio, 0);
    EXPECT_FALSE(w->view()->hasSelection());
}

TEST_F(PictureEditor, MaskResultIsANewUnsavedPicture)
{
    const QString source = writeMarked("res.png", 60, 40);
    QPointer<TUpravaF> w = TUpravaF::openMaskResult(ui, source);
    windows << w.data();
    EXPECT_TRUE(w->fileName.isEmpty());
    EXPECT_TRUE(w->windowTitle().isEmpty());
    EXPECT_TRUE(w->modified());
    EXPECT_EQ(w->picture().size(), QSize(60, 40));
    const QString saved = file(QStringLiteral("res-saved.png"));
    w->chooseSaveFile = [saved](QWidget *, const QString &) { return saved; };
    ui.queue(Interaction::Answer::Yes);
    w->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.isNull(); }, 5000));
    EXPECT_EQ(QImage(saved).size(), QSize(60, 40));
}

} // namespace

namespace
{

// The first value of a JPEG's first quantisation table (the luminance DC step): libjpeg's
// table at quality q is the standard one (DC 16) scaled by 5000/q % below 50, 200 − 2q % above,
// so quality 50 gives 16 and quality 80 gives 6.
int luminanceDcStep(const QByteArray &jpeg)
{
    // Starts after the two-byte start-of-image marker. Each segment is 0xff, a marker byte and a
    // big-endian length that includes its own two bytes, so the next segment is at i + 2 + length.
    // The bound keeps jpeg[i + 5] inside the data. A missing 0xff or running out of segments gives
    // -1.
    for (qsizetype i = 2; i + 5 < jpeg.size();) {
        if (uchar(jpeg[i]) != 0xff)
            return -1;
        const int marker = uchar(jpeg[i + 1]);
        const int length = (uchar(jpeg[i + 2]) << 8) | uchar(jpeg[i + 3]);
        if (marker == 0xdb) // DQT: precision/id byte, then 64 steps in zig-zag order
            return uchar(jpeg[i + 5]);
        i += 2 + length;
    }
    return -1;
}

QByteArray contents(const QString &path)
{
    // An unreadable file yields empty bytes, so the comparisons fail rather than the helper.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST_F(PictureEditor, SaveDialogFormatOptionsApplyToTheSaveAndStay)
{
    TUpravaF *w = openOn(writeMarked("opt.png", 64, 48));
    // The JPEG filter is the first entry of the editor's ";;"-separated filter list.
    const QString jpegFilter = PictureEdit::saveFilter().split(QStringLiteral(";;")).first();
    // Saves through the real dialog as JPEG; quality > 0 is typed into the options first.
    auto saveAs = [&](const QString &path, int quality, bool acceptFile = true) {
        whenModalOpens([=](QWidget *dialog) {
            auto *d = qobject_cast<QFileDialog *>(dialog);
            ASSERT_NE(d, nullptr);
            auto *options = d->findChild<QPushButton *>(QStringLiteral("btMoznosti"));
            ASSERT_NE(options, nullptr);
            // Options are enabled both for the TIFF filter selected at opening and after switching
            // to JPEG.
            EXPECT_TRUE(options->isEnabled()); // TIFF has options
            d->selectNameFilter(jpegFilter);
            EXPECT_TRUE(options->isEnabled());
            if (quality > 0) {
                // The file dialog is modal already: wait for the options dialog itself.
                auto *timer = new QTimer;
                timer->setInterval(10);
                QObject::connect(timer, &QTimer::timeout, [timer, quality] {
                    QWidget *box = QApplication::activeModalWidget();
                    // The quality spin box is looked up inside the modal widget, so polling
                    // continues while the file dialog is still the active one.
                    auto *q = box ? box->findChild<QSpinBox *>(QStringLiteral("seKvalita")) : nullptr;
                    if (!q)
                        return;
                    timer->stop();
                    timer->deleteLater();
                    q->setValue(quality);
                    child<QPushButton>(box, "btOK")->click();
                });
                timer->start();
                options->click();
            }
            d->selectFile(path);
            // selectFile() leaves the name field alone while it has the focus (as it may
            // have again after the options dialog), so the name is typed in as a user would.
            if (auto *name = d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                name->setText(QFileInfo(path).fileName());
            // The typed name must resolve to the exact path wanted before accepting.
            EXPECT_EQ(d->selectedFiles().value(0), path);
            // Invoked by name through the meta-object system; rejecting lets the test see options
            // chosen in a cancelled dialog.
            QMetaObject::invokeMethod(d, acceptFile ? "accept" : "reject");
        });
        return w->mnUlozitJakoClick();
    };

    // Untouched, the editor's own settings: quality 80 (DC step 6), smoothing 10.
    const QString plain = file(QStringLiteral("plain.jpg"));
    ASSERT_TRUE(saveAs(plain, 0));
    EXPECT_EQ(luminanceDcStep(contents(plain)), 6);
    // The saved bytes equal PictureEdit's own JPEG encoding at quality 80 with smoothing 10.
    EXPECT_EQ(contents(plain), PictureEdit::encodePicture(w->picture(), PictureEdit::SaveFormat::Jpeg,
                                                          PictureEdit::JpegSettings{80, 10}));

    const QString half = file(QStringLiteral("half.jpg"));
    ASSERT_TRUE(saveAs(half, 50));
    // Quality 50 gives DC step 16, and the editor now holds 50 while smoothing stays at 10.
    EXPECT_EQ(luminanceDcStep(contents(half)), 16);
    EXPECT_EQ(w->jpegQuality(), 50);
    EXPECT_EQ(w->jpegSmoothing(), 10);

    // Options chosen in a dialog that is then cancelled change nothing.
    EXPECT_FALSE(saveAs(file(QStringLiteral("never.jpg")), 30, false));
    EXPECT_EQ(w->jpegQuality(), 50);

    // The next save keeps the choice; loading a picture brings JPEG back to the editor's own.
    const QString again = file(QStringLiteral("again.jpg"));
    ASSERT_TRUE(saveAs(again, 0));
    // No options this time, and the DC step is still 16, so the earlier choice of 50 was used.
    EXPECT_EQ(luminanceDcStep(contents(again)), 16);
    w->chooseOpenFile = [plain](QWidget *, const QString &) { return plain; };
    // Loading a picture resets the JPEG settings to 80 and 10.
    action(w, "mnOtevrit")->trigger();
    EXPECT_EQ(w->jpegQuality(), 80);
    EXPECT_EQ(w->jpegSmoothing(), 10);
}

TEST_F(PictureEditor, SaveOptionsDialogShowsOnlyTheFormatsPart)
{
    // Only the PNG level differs from the defaults; the checks below show JPEG quality 80 and TIFF
    // Lzw as those defaults.
    PictureEdit::SaveOptions start;
    start.pngLevel = 3;
    struct Case {
        PictureEdit::SaveFormat format;
        const char *control; // nullptr: nothing to set
    };
    const Case cases[] = {{PictureEdit::SaveFormat::Jpeg, "seKvalita"},
                          {PictureEdit::SaveFormat::Png, "seKomprese"},
                          {PictureEdit::SaveFormat::Tiff, "cbKomprese"},
                          {PictureEdit::SaveFormat::Gif, nullptr}};
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.format));
        SaveOptionsDialog d(nullptr, c.format, start);
        // A format has options exactly when it has a control: JPEG, PNG and TIFF do, GIF does not.
        EXPECT_EQ(SaveOptionsDialog::hasOptions(c.format), c.control != nullptr);
        if (c.control)
            EXPECT_NE(d.findChild<QWidget *>(QLatin1String(c.control)), nullptr);
    }
    SaveOptionsDialog png(nullptr, PictureEdit::SaveFormat::Png, start);
    // The PNG dialog starts from the level passed in, 3.
    EXPECT_EQ(png.findChild<QSpinBox *>(QStringLiteral("seKomprese"))->value(), 3);
    png.findChild<QSpinBox *>(QStringLiteral("seKomprese"))->setValue(9);
    const PictureEdit::SaveOptions chosen = png.options();
    EXPECT_EQ(chosen.pngLevel, 9);
    // Changing the PNG level leaves the JPEG and TIFF parts as they came in.
    EXPECT_EQ(chosen.jpeg.quality, 80); // the other formats' parts untouched
    EXPECT_EQ(chosen.tiff, PictureEdit::TiffCompression::Lzw);

    SaveOptionsDialog tiff(nullptr, PictureEdit::SaveFormat::Tiff, start);
    // The first TIFF compression entry maps to no compression.
    tiff.findChild<QComboBox *>(QStringLiteral("cbKomprese"))->setCurrentIndex(0);
    EXPECT_EQ(tiff.options().tiff, PictureEdit::TiffCompression::None);
}
