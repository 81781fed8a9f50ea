/*
 * Widget tests of the mask workflow: the chooser dialog TVyberMaskyF, the composition window
 * TfMaska, and the commands that reach them from the order editor TFZakazka and the main window
 * TMainF. The MaskWindows fixture starts a TDM on a TestHome, builds the archive and order objects
 * on it and empties the mask catalogue. Each test then adds the masks it needs, usually a 300 ×
 * 200 frame with one single and one multi window. Modal windows spin their own event loops, so
 * tests act inside them through self-deleting polling timers that wait for the active modal widget
 * of the right type. The picture chooser is swapped for a lambda, and results are checked through
 * the composition, the order's rows and the ScriptedInteraction messages.
 */
#include "CreateFromMask.h"
#include "DM.h"
#include "EnvGuard.h"
#include "MaskCatalogRows.h"
#include "MaskComposition.h"
#include "MaskView.h"
#include "Money.h"
#include "Orders.h"
#include "PictureBox.h"
#include "Pictures.h"
#include "ScriptedInteraction.h"
#include "Sql.h"
#include "TArchiv.h"
#include "TFZakazka.h"
#include "TMainF.h"
#include "TUpravaF.h"
#include "TVyberMaskyF.h"
#include "TestHome.h"
#include "TfMaska.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>

namespace {

// A missing child records a non-fatal failure that carries the name, and the null pointer is still
// returned to the caller.
template <typename T> T *child(QWidget *w, const char *name)
{
    T *found = w->findChild<T *>(QLatin1String(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// Acts inside the mask window once it is modal and its composition loaded.
void whenMaskWindowReady(std::function<void(TfMaska *)> act)
{
    // The timer has no parent and deletes itself once it has acted. Until the window is ready it
    // keeps polling every 10 ms.
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        auto *w = qobject_cast<TfMaska *>(QApplication::activeModalWidget());
        // Also waits for loading to end and for no work to be running, so the callback sees a
        // composition that is ready for commands.
        if (!w || !w->isVisible() || !w->isLoaded() || w->isBusy())
            return;
        // Stopped before act runs, because act may start a nested modal loop that would otherwise
        // deliver this timer's timeout again.
        timer->stop();
        timer->deleteLater();
        act(w);
    });
    timer->start();
}

// Acts inside the next modal window of the type, as a user would. Polled, never waited
// for: the windows spin event loops of their own before and while they are modal.
template <typename W> void whenModalOpens(std::function<void(W *)> act)
{
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        // qobject_cast yields null for a modal widget of another type, so other dialogs are passed
        // over until one of type W is active.
        auto *modal = qobject_cast<W *>(QApplication::activeModalWidget());
        if (!modal || !modal->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        act(modal);
    });
    timer->start();
}

// Loose thresholds accept colours shifted by scaling or compression. For example, (250, 10, 5)
// still counts as red.
bool isRed(QRgb c) { return qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60; }
bool isBlue(QRgb c) { return qBlue(c) > 200 && qRed(c) < 60 && qGreen(c) < 60; }
bool isWhite(QRgb c) { return qRed(c) > 240 && qGreen(c) > 240 && qBlue(c) > 240; }

// The masks of these tests: 300 × 200 pixels, window 1 (single) left, window 2 (multi) right.
const QRect kWindow1(QPoint(20, 20), QPoint(140, 180));
// A QRect built from two corners includes both, so kWindow1 covers x 20..140 and y 20..180: 121 ×
// 161 pixels.
const QRect kWindow2(QPoint(160, 20), QPoint(280, 180));

class MaskWindows : public ::testing::Test
{
protected:
    // dm is started here rather than at its declaration, so the EnvGuard for PIXLANE_HOME is
    // already in effect. Clearing the catalogue leaves each test with only the masks it adds.
    void SetUp() override
    {
        dm = home.startDm(ui);
        archiv = std::make_unique<TArchiv>(*dm);
        orders = std::make_unique<Orders>(*dm, *archiv);
        MaskCatalogRows::clear(dm->masterDb());
    }
    // QPointer becomes null for a window that is already gone, and delete on null does nothing.
    void TearDown() override
    {
        for (const QPointer<QWidget> &w : windows)
            delete w.data();
        // Result editors are top-level windows of their own once the mask window is gone.
        QList<QPointer<TUpravaF>> editors;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *editor = qobject_cast<TUpravaF *>(w))
                editors << editor;
        // The editors are first collected as QPointers and checked before each delete, since
        // deleting one window may destroy another along with it. Their modified state is cleared
        // before deletion.
        for (const QPointer<TUpravaF> &editor : editors)
            if (editor) {
                editor->setModified(false);
                delete editor.data();
            }
    }

    // A white frame with black windows: black is the overlay's transparent colour for a
    // PNG that records no background colour.
    int addFramedMask(int id = 10, const QString &name = "Rámeček")
    {
        // Both windows are filled black, edges included, on a white canvas of the mask's size.
        QImage framed(300, 200, QImage::Format_RGB32);
        framed.fill(Qt::white);
        for (const QRect &r : {kWindow1, kWindow2})
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x)
                    framed.setPixel(x, y, qRgb(0, 0, 0));
        const QSqlDatabase db = dm->masterDb();
        // Writes the picture as ramecek.png into the home's masky/<id> folder and adds the
        // catalogue row for it.
        MaskCatalogRows::addBackgroundMask(home, db, id, framed, QStringLiteral("ramecek.png"));
        MaskCatalogRows::addText(db, id, "CZ", name, QStringLiteral("dvě okna"));
        MaskCatalogRows::addWindow(db, id, 1, kWindow1);
        // The last argument marks window 2 as a multi window, which takes a series and is
        // captioned "2. X".
        MaskCatalogRows::addWindow(db, id, 2, kWindow2, true);
        return id;
    }
    // A picture of one colour, so that any cut of it shows that colour.
    QString picture(const QString &name, QColor colour, QSize size = QSize(400, 300))
    {
        // Defaults to 400 × 300, larger than either window.
        QImage img(size, QImage::Format_RGB32);
        img.fill(colour);
        const QString path = pictures.filePath(name);
        EXPECT_TRUE(img.save(path));
        return path;
    }

    // The window is tracked for TearDown and is given its mask and optional order editor before it
    // is shown. Its chooser returns nextPictures as they stand at each call and records the
    // several flag. The wait ends when loading finishes or when the window closes itself, as it
    // does for a missing background, and gives up after 10 s.
    TfMaska *openMaskWindow(int maskId, TFZakazka *editor = nullptr)
    {
        auto *w = new TfMaska(*dm);
        windows << w;
        w->setMaskId(maskId);
        w->setOrderEditor(editor);
        w->setPictureChooser([this](QWidget *, bool several) {
            askedSeveral << several;
            return nextPictures;
        });
        w->show();
        EXPECT_TRUE(QTest::qWaitFor([w] { return w->isLoaded() || !w->isVisible(); }, 10000));
        return w;
    }
    TFZakazka *openOrder(int orderId)
    {
        auto *w = new TFZakazka(*dm, *archiv, *orders);
        windows << w;
        w->setOrderID(orderId);
        w->show();
        return w;
    }
    // A new order row in the user database, whose ID is what insertRow returns.
    int newOrder()
    {
        return insertRow(dm->userDb(), QStringLiteral("zakazka"), {{"Kooperant", "LUM-101"}, {"Prace", 102}, {"Typ", 0}});
    }
    int itemCount(int orderId)
    {
        return Sql::toInt(Sql::scalar(dm->userDb(), QStringLiteral("select count(*) from soubor where ZakazkaID=:z"),
                                      {{"z", orderId}}));
    }
    Money price(int orderId)
    {
        return Money::fromVariant(Sql::scalar(dm->userDb(), QStringLiteral("select Cena from zakazka where ZakazkaID=:z"),
                                              {{"z", orderId}}));
    }
    // The view position that the window maps to the mask pixel, found with the window's own mapping.
    static std::optional<QPoint> viewPointFor(TfMaska *w, QPoint pixel)
    {
        const QSize shown = w->view()->displayedSize();
        const QSize canvas = w->composer().composition().size();
        for (int y = 0; y <= shown.height(); ++y)
            for (int x = 0; x <= shown.width(); ++x)
                if (toMaskPixels(QPoint(x, y), canvas, shown) == pixel)
                    return QPoint(x, y);
        return std::nullopt;
    }

    TestHome home;
    // The masks folder is the home's, as for the running client.
    EnvGuard homeVariable{"PIXLANE_HOME", home.path().toUtf8()};
    ScriptedInteraction ui;
    std::unique_ptr<TDM> dm;
    std::unique_ptr<TArchiv> archiv;
    std::unique_ptr<Orders> orders;
    QTemporaryDir pictures;
    QList<QPointer<QWidget>> windows;
    QStringList nextPictures;
    QList<bool> askedSeveral;
};

} // namespace

// --- the chooser -----------------------------------------------------------------------------

TEST_F(MaskWindows, ChooserListsInstalledMasksOfTheInterfaceLanguage)
{
    const QSqlDatabase db = dm->masterDb();
    addFramedMask(10, QStringLiteral("Rámeček"));
    MaskCatalogRows::addCanvasMask(db, 4, 100, 100);
    MaskCatalogRows::addText(db, 4, "CZ", "Koláž", "bílé plátno");
    MaskCatalogRows::addCanvasMask(db, 5, 100, 100, "EN");
    MaskCatalogRows::addText(db, 5, "EN", "English only", "");
    QImage missing(50, 50, QImage::Format_RGB32);
    MaskCatalogRows::addBackgroundMask(home, db, 6, missing, QStringLiteral("nestazeno.jpg"), false);
    MaskCatalogRows::addText(db, 6, "CZ", "Nestaženo", "");

    TVyberMaskyF dialog(*dm);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Výběr masky"));
    auto *grid = child<QTableWidget>(&dialog, "DBGrid1");
    // Mask 5 is English only and mask 6 has no installed background, so only the two Czech
    // installed masks are listed, Koláž before Rámeček.
    ASSERT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(grid->item(0, 1)->text(), QStringLiteral("Koláž"));
    EXPECT_EQ(grid->item(1, 1)->text(), QStringLiteral("Rámeček"));
    EXPECT_EQ(grid->item(1, 0)->text(), QStringLiteral("CZ"));
    EXPECT_EQ(grid->item(1, 2)->text(), QStringLiteral("dvě okna"));
    EXPECT_EQ(grid->horizontalHeaderItem(1)->text(), QStringLiteral("Název"));
    EXPECT_EQ(grid->horizontalHeaderItem(2)->text(), QStringLiteral("Popis"));
    EXPECT_EQ((QList<int>{grid->columnWidth(0), grid->columnWidth(1), grid->columnWidth(2)}), (QList<int>{25, 100, 190}));
    EXPECT_EQ(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize()) << "a fixed dialog";
    // The first row is current when the dialog opens.
    EXPECT_EQ(dialog.currentMask()->id, 4);

    // A double click on a row is OK.
    dialog.show();
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    grid->setCurrentCell(1, 1);
    const QRect cell = grid->visualItemRect(grid->item(1, 1));
    // A user's double click: press and release, then the second press.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(accepted.count(), 0) << "one click only chooses the row";
    // mouseDClick sends the second press as a double-click event; together with the click above,
    // this makes up a user's double click.
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(accepted.count(), 1);
    EXPECT_EQ(dialog.currentMask()->id, 10);
}

TEST_F(MaskWindows, ChooserPreviewFollowsTheBoxAndTheRow)
{
    addFramedMask(10);
    MaskCatalogRows::addCanvasMask(dm->masterDb(), 11, 100, 100);
    MaskCatalogRows::addText(dm->masterDb(), 11, "CZ", "Plátno", "");
    TVyberMaskyF dialog(*dm);
    dialog.show();
    auto *grid = child<QTableWidget>(&dialog, "DBGrid1");
    auto *box = child<QCheckBox>(&dialog, "cbNahled");
    EXPECT_FALSE(box->isChecked());
    // The preview stays blank until its box is checked.
    EXPECT_EQ(dialog.preview()->size(), TVyberMaskyF::PreviewSize);
    EXPECT_TRUE(dialog.preview()->image().isNull());

    box->click();
    ASSERT_TRUE(box->isChecked());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.preview()->image().isNull(); }, 5000));
    EXPECT_TRUE(dialog.previewFile().endsWith(QStringLiteral("masky/10/ramecek.png")));
    // 300 × 200 fitted into 201 × 205.
    EXPECT_EQ(dialog.preview()->image().size(), QSize(201, 134));
    EXPECT_TRUE(isWhite(dialog.preview()->image().pixel(2, 2)));

    // A mask without background shows nothing; back on the framed one it shows again.
    grid->setCurrentCell(1, 0);
    EXPECT_TRUE(dialog.preview()->image().isNull());
    grid->setCurrentCell(0, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.preview()->image().isNull(); }, 5000));
    box->click();
    // Unchecking the box clears both the picture and the file name.
    EXPECT_TRUE(dialog.preview()->image().isNull());
    EXPECT_TRUE(dialog.previewFile().isEmpty());
}

TEST_F(MaskWindows, OkOnAnEmptyListOpensNoCompositionWindow)
{
    // Only a mask that is not installed: the list is empty.
    QImage missing(50, 50, QImage::Format_RGB32);
    MaskCatalogRows::addBackgroundMask(home, dm->masterDb(), 6, missing, QStringLiteral("nestazeno.jpg"), false);
    MaskCatalogRows::addText(dm->masterDb(), 6, "CZ", "Nestaženo", "");

    bool chooserShown = false;
    bool compositionShown = false;
    whenModalOpens<TVyberMaskyF>([&](TVyberMaskyF *d) {
        chooserShown = true;
        EXPECT_EQ(child<QTableWidget>(d, "DBGrid1")->rowCount(), 0);
        // OK is clicked although no row exists, and this must not open a composition window.
        child<QPushButton>(d, "btOK")->click();
    });
    // Should one open after all, it is noted and closed so the test ends.
    auto *watch = new QTimer;
    watch->setInterval(10);
    QObject::connect(watch, &QTimer::timeout, [&] {
        if (auto *w = qobject_cast<TfMaska *>(QApplication::activeModalWidget())) {
            compositionShown = true;
            w->reject();
        }
    });
    watch->start();
    // CreateFromMask blocks in the chooser's modal loop, and the polling timers act from inside
    // that loop.
    CreateFromMask(*dm, nullptr);
    // Gives a window that was opened late a moment to appear before the watch is removed.
    QTest::qWait(50);
    // Deleted here because its lambda captures locals of this test by reference.
    delete watch;
    EXPECT_TRUE(chooserShown);
    EXPECT_FALSE(compositionShown);
}

// --- the composition window ------------------------------------------------------------------

TEST_F(MaskWindows, WindowChooserCaptionsAndTheMarkedWindow)
{
    TfMaska *w = openMaskWindow(addFramedMask());
    ASSERT_TRUE(w->isLoaded());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Sestavení snímku z masky"));
    EXPECT_TRUE(w->windowFlags() & Qt::WindowMaximizeButtonHint);
    auto *cbOkna = child<QComboBox>(w, "cbOkna");
    QStringList captions;
    for (int i = 0; i < cbOkna->count(); ++i)
        captions << cbOkna->itemText(i);
    // Captions number the windows, and a multi window carries an X after its number.
    EXPECT_EQ(captions, (QStringList{"1.", "2. X"}));
    EXPECT_EQ(child<QLabel>(w, "lbOkna")->text(), QStringLiteral("O&kna :"));
    EXPECT_EQ(child<QAction>(w, "acBuildMask")->shortcut(), QKeySequence(Qt::Key_F9));
    EXPECT_EQ(child<QAction>(w, "acVyberSnimek")->toolTip(), QStringLiteral("Vybrat snímek do okna"));
    EXPECT_TRUE(child<QProgressBar>(w, "PBAll")->isHidden());

    // The composition is the background; the first window is marked with a running frame.
    EXPECT_EQ(w->composer().composition().size(), QSize(300, 200));
    EXPECT_EQ(w->currentWindow(), 0);
    EXPECT_EQ(w->view()->marked(), kWindow1);
    EXPECT_TRUE(w->view()->frameRunning());
    const int offset = w->view()->frameOffset();
    // The frame offset changes within 2 s, which shows that the marked frame is animated.
    EXPECT_TRUE(QTest::qWaitFor([&] { return w->view()->frameOffset() != offset; }, 2000));
    cbOkna->setCurrentIndex(1);
    EXPECT_EQ(w->view()->marked(), kWindow2);

    // Shown fitted, anchored at the top-left corner.
    const QImage shown = w->view()->grab().toImage();
    const QSize fitted = w->view()->displayedSize();
    // The picture keeps its aspect ratio, so one side fills the view exactly.
    EXPECT_TRUE(fitted.width() == w->view()->width() || fitted.height() == w->view()->height());
    EXPECT_TRUE(isWhite(shown.pixel(1, 1)));
    // Nothing to edit yet: no window has a picture.
    EXPECT_FALSE(child<QAction>(w, "acUpravSnimek")->isEnabled());
    // There is no Cancel: Escape does not throw the composition away.
    QTest::keyClick(w, Qt::Key_Escape);
    EXPECT_TRUE(w->isVisible());
}

TEST_F(MaskWindows, ClickOnAWindowChoosesItButNotOnItsEdge)
{
    TfMaska *w = openMaskWindow(addFramedMask());
    ASSERT_TRUE(w->isLoaded());
    // The edge pixels of a window lie inside its QRect, yet a click on them must not choose that
    // window. Only inner pixels do.
    struct Case {
        const char *name;
        QPoint pixel;
        int chosen; // the chosen window afterwards, starting from window 1
    } cases[] = {
        {"inside window 2", QPoint(200, 100), 1},
        {"on window 2's left edge", QPoint(kWindow2.left(), 100), 0},
        {"on window 2's bottom edge", QPoint(200, kWindow2.bottom()), 0},
        {"between the windows", QPoint(150, 100), 0},
        {"inside window 1", QPoint(21, 21), 0},
    };
    // Each case starts from window 1, so an unchanged result means the click chose nothing.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        child<QComboBox>(w, "cbOkna")->setCurrentIndex(0);
        // The click position comes from the window's own mapping, so the mask pixel it hits is
        // exact at whatever scale the view shows.
        const std::optional<QPoint> at = viewPointFor(w, c.pixel);
        ASSERT_TRUE(at.has_value());
        QTest::mouseClick(w->view(), Qt::LeftButton, {}, *at);
        EXPECT_EQ(w->currentWindow(), c.chosen);
        EXPECT_EQ(w->view()->marked(), c.chosen == 0 ? kWindow1 : kWindow2);
    }
}

TEST_F(MaskWindows, ChosenPicturesFillTheirWindowAndASeriesWaits)
{
    TfMaska *w = openMaskWindow(addFramedMask());
    ASSERT_TRUE(w->isLoaded());
    const QImage before = w->composer().composition();

    // A single window takes one file and shows it at once.
    const QString red = picture("red.png", Qt::red);
    nextPictures = {red};
    child<QAction>(w, "acVyberSnimek")->trigger();
    // A single window asks the chooser for one file only.
    EXPECT_EQ(askedSeveral, QList<bool>{false});
    // windowFiles holds one entry per window, and the empty entry is the multi window that has no
    // picture.
    EXPECT_EQ(w->windowFiles(), (QStringList{red, QString()}));
    EXPECT_TRUE(isRed(w->composer().composition().pixel(80, 100)));
    EXPECT_TRUE(isWhite(w->composer().composition().pixel(5, 5)));
    EXPECT_TRUE(isRed(w->view()->image().pixel(80, 100))) << "the view shows the new composition";
    EXPECT_TRUE(child<QAction>(w, "acUpravSnimek")->isEnabled());
    EXPECT_TRUE(child<QLabel>(w, "lbStatus")->text().isEmpty());

    // A multi window takes several, replacing an earlier series, and draws nothing yet.
    const QImage withRed = w->composer().composition();
    child<QComboBox>(w, "cbOkna")->setCurrentIndex(1);
    EXPECT_FALSE(child<QAction>(w, "acUpravSnimek")->isEnabled()) << "a multi window is not edited";
    nextPictures = {picture("a.png", Qt::blue), picture("b.png", Qt::green)};
    child<QAction>(w, "acVyberSnimek")->trigger();
    nextPictures = {picture("c.png", Qt::blue)};
    child<QAction>(w, "acVyberSnimek")->trigger();
    // One call for the single window, then two calls for the multi window, which asks for several
    // files.
    EXPECT_EQ(askedSeveral, (QList<bool>{false, true, true}));
    EXPECT_EQ(w->seriesFiles(), nextPictures);
    // A series is only kept for the build, so the composition still shows just the red picture.
    EXPECT_EQ(w->composer().composition(), withRed);

    // Cancelling the dialog changes nothing.
    nextPictures.clear();
    child<QAction>(w, "acVyberSnimek")->trigger();
    EXPECT_EQ(w->seriesFiles().size(), 1);
    EXPECT_NE(before, withRed);
}

TEST_F(MaskWindows, UnreadablePictureIsReportedAndChangesNothing)
{
    TfMaska *w = openMaskWindow(addFramedMask());
    ASSERT_TRUE(w->isLoaded());
    const QString red = picture("red.png", Qt::red);
    nextPictures = {red};
    child<QAction>(w, "acVyberSnimek")->trigger();
    const QImage composed = w->composer().composition();

    const QString bad = pictures.filePath("broken.jpg");
    Pictures::writeText(bad, "not a picture");
    nextPictures = {bad};
    child<QAction>(w, "acVyberSnimek")->trigger();
    EXPECT_EQ(ui.texts(QStringLiteral("error")).size(), 1);
    EXPECT_EQ(w->windowFiles().first(), red);
    // After the error the file list and the composition are unchanged, the window is not left busy
    // and building is still possible.
    EXPECT_EQ(w->composer().composition(), composed);
    EXPECT_FALSE(w->isBusy());
    EXPECT_TRUE(child<QAction>(w, "acBuildMask")->isEnabled());
}

TEST_F(MaskWindows, EditingAWindowsPictureDrawsTheCutAndKeepsTheFile)
{
    TfMaska *w = openMaskWindow(addFramedMask());
    ASSERT_TRUE(w->isLoaded());
    const QString red = picture("red.png", Qt::red);
    nextPictures = {red};
    child<QAction>(w, "acVyberSnimek")->trigger();

    double ratio = 0;
    bool maskMode = false;
    whenModalOpens<TUpravaF>([&](TUpravaF *editor) {
        ratio = editor->presetRatio;
        maskMode = editor->maskMode;
        // The user paints the picture blue before taking the cut.
        QImage blue(editor->picture().size(), QImage::Format_RGB32);
        blue.fill(Qt::blue);
        editor->setPicture(blue);
        // Takes the painted picture back into the mask window through the editor's mask command.
        editor->commands().mnVlozDoMasky->trigger();
    });
    child<QAction>(w, "acUpravSnimek")->trigger();
    EXPECT_TRUE(maskMode);
    // 160 / 120 is kWindow1's corner-to-corner span in y over its span in x, not QRect's inclusive
    // 161 / 121.
    EXPECT_DOUBLE_EQ(ratio, 160.0 / 120.0);
    EXPECT_TRUE(isBlue(w->composer().composition().pixel(80, 100)));
    EXPECT_EQ(w->windowFiles().first(), red) << "the window keeps the unedited file";
    EXPECT_TRUE(ui.texts(QStringLiteral("error")).isEmpty());
}

TEST_F(MaskWindows, SingleResultForAnOrderBecomesAnItemWithItsPrice)
{
    const int order = newOrder();
    TFZakazka *editor = openOrder(order);
    TfMaska *w = openMaskWindow(addFramedMask(), editor);
    ASSERT_TRUE(w->isLoaded());
    nextPictures = {picture("red.png", Qt::red)};
    child<QAction>(w, "acVyberSnimek")->trigger();
    QSignalSpy accepted(w, &QDialog::accepted);
    // F9 is the build shortcut. With an order it accepts and closes the window and adds the result
    // as one item.
    QTest::keyClick(w, Qt::Key_F9);
    EXPECT_EQ(accepted.count(), 1);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(itemCount(order), 1);
    EXPECT_EQ(editor->findChild<QTreeWidget *>(QStringLiteral("LView"))->topLevelItemCount(), 1);
    EXPECT_GT(price(order), Money());
    // A 300 × 200 picture is too small for the product: the resolution warning comes.
    EXPECT_EQ(ui.texts(QStringLiteral("warning")).size(), 1);
}

TEST_F(MaskWindows, SeriesAddsOneItemPerPictureWithoutWarnings)
{
    const int order = newOrder();
    TFZakazka *editor = openOrder(order);
    TfMaska *w = openMaskWindow(addFramedMask(), editor);
    ASSERT_TRUE(w->isLoaded());
    // Index 1 is the multi window, whose series gives one result per picture.
    child<QComboBox>(w, "cbOkna")->setCurrentIndex(1);
    nextPictures = {picture("s0.png", Qt::red), picture("s1.png", Qt::blue), picture("s2.png", Qt::green)};
    child<QAction>(w, "acVyberSnimek")->trigger();

    // The overall bar is shown while the series runs.
    int largestOverall = -1;
    bool overallShown = false;
    QTimer watch;
    // The watch only fires while the build lets events through, and the 1 ms interval samples the
    // bar as it changes.
    watch.setInterval(1);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto *bar = w->findChild<QProgressBar *>(QStringLiteral("PBAll"));
        if (bar->isVisible()) {
            overallShown = true;
            largestOverall = std::max(largestOverall, bar->maximum());
        }
    });
    watch.start();
    QSignalSpy accepted(w, &QDialog::accepted);
    child<QAction>(w, "acBuildMask")->trigger();
    watch.stop();
    EXPECT_EQ(accepted.count(), 1);
    EXPECT_EQ(itemCount(order), 3);
    EXPECT_EQ(editor->findChild<QTreeWidget *>(QStringLiteral("LView"))->topLevelItemCount(), 3);
    EXPECT_TRUE(ui.texts(QStringLiteral("warning")).isEmpty());
    EXPECT_TRUE(overallShown);
    // A maximum of 3 means one step for each picture of the series.
    EXPECT_EQ(largestOverall, 3);
    EXPECT_TRUE(child<QProgressBar>(w, "PBAll")->isHidden());
    EXPECT_GT(price(order), Money());
}

TEST_F(MaskWindows, WithoutAnOrderTheResultOpensInANewEditorAndTheWindowStays)
{
    TfMaska *w = openMaskWindow(addFramedMask());
    ASSERT_TRUE(w->isLoaded());
    nextPictures = {picture("red.png", Qt::red)};
    child<QAction>(w, "acVyberSnimek")->trigger();
    // A series is ignored without an order.
    child<QComboBox>(w, "cbOkna")->setCurrentIndex(1);
    nextPictures = {picture("s0.png", Qt::blue), picture("s1.png", Qt::blue)};
    child<QAction>(w, "acVyberSnimek")->trigger();

    child<QAction>(w, "acBuildMask")->trigger();
    EXPECT_TRUE(w->isVisible());
    // Only one editor opens, because the series is ignored without an order.
    ASSERT_EQ(w->resultEditors().size(), 1);
    QPointer<TUpravaF> editor = w->resultEditors().first();
    EXPECT_TRUE(editor->isVisible());
    // The result has no file name and is marked modified, so it stays the user's unsaved picture.
    EXPECT_TRUE(editor->fileName.isEmpty());
    EXPECT_TRUE(editor->modified());
    EXPECT_EQ(editor->picture().size(), QSize(300, 200));
    EXPECT_TRUE(isRed(editor->picture().pixel(80, 100)));
    // The multi window shows the background: black.
    EXPECT_LT(qGray(editor->picture().pixel(220, 100)), 30);

    // The result is the user's unsaved picture: it outlives the mask window.
    w->close();
    delete w;
    ASSERT_FALSE(editor.isNull());
    EXPECT_TRUE(editor->isVisible());
    // The editor has no parent, so deleting the mask window did not take it along.
    EXPECT_EQ(editor->parentWidget(), nullptr);
}

TEST_F(MaskWindows, MissingBackgroundIsReportedAndTheWindowCloses)
{
    const int id = addFramedMask();
    // The catalogue row stays, but its background file is gone.
    QFile::remove(home.file(QStringLiteral("masky/%1/ramecek.png").arg(id)));
    TfMaska *w = openMaskWindow(id);
    // The window closes itself after reporting the error, which ends the wait in openMaskWindow.
    EXPECT_TRUE(QTest::qWaitFor([w] { return !w->isVisible(); }, 5000));
    EXPECT_FALSE(w->isLoaded());
    EXPECT_EQ(ui.texts(QStringLiteral("error")).size(), 1);
}

TEST_F(MaskWindows, RealPictureDialogAsksForOneOrSeveralFiles)
{
    // No chooser is set here, so the window uses its real QFileDialog.
    TfMaska *w = new TfMaska(*dm);
    windows << w;
    w->setMaskId(addFramedMask());
    w->show();
    ASSERT_TRUE(QTest::qWaitFor([w] { return w->isLoaded(); }, 10000));
    const QString red = picture("red.png", Qt::red);
    QFileDialog::FileMode mode = QFileDialog::AnyFile;
    whenModalOpens<QFileDialog>([&](QFileDialog *d) {
        mode = d->fileMode();
        d->selectFile(red);
        // accept is queued so that it runs in the dialog's own loop, after this timer callback has
        // returned.
        QMetaObject::invokeMethod(d, "accept", Qt::QueuedConnection);
    });
    child<QAction>(w, "acVyberSnimek")->trigger();
    // A single window asks for one existing file.
    EXPECT_EQ(mode, QFileDialog::ExistingFile);
    EXPECT_EQ(w->windowFiles().first(), red);

    child<QComboBox>(w, "cbOkna")->setCurrentIndex(1);
    const QString blue = picture("blue.png", Qt::blue);
    whenModalOpens<QFileDialog>([&](QFileDialog *d) {
        mode = d->fileMode();
        // Several files are selected by bare names in the quoted, space-separated form that the
        // dialog's file field accepts.
        d->selectFile(QStringLiteral("\"%1\" \"%2\"").arg(QFileInfo(blue).fileName(), QFileInfo(red).fileName()));
        QMetaObject::invokeMethod(d, "accept", Qt::QueuedConnection);
    });
    child<QAction>(w, "acVyberSnimek")->trigger();
    // A multi window asks for several existing files, and both selected names become the series.
    EXPECT_EQ(mode, QFileDialog::ExistingFiles);
    EXPECT_EQ(w->seriesFiles().size(), 2);
}

// --- the whole flow from the order editor and from the main window ---------------------------

TEST_F(MaskWindows, OrderEditorsCommandComposesIntoTheOrder)
{
    const int order = newOrder();
    TFZakazka *editor = openOrder(order);
    const int mask = addFramedMask();
    const QString red = picture("red.png", Qt::red);
    whenModalOpens<TVyberMaskyF>([&](TVyberMaskyF *d) {
        EXPECT_EQ(d->currentMask()->id, mask);
        // Set up before OK is clicked, because the mask window opens modally as soon as the
        // chooser accepts.
        whenMaskWindowReady([&](TfMaska *w) {
            // The order editor creates this window itself, so the test swaps in its chooser only
            // once the window is ready.
            w->setPictureChooser([red](QWidget *, bool) { return QStringList{red}; });
            child<QAction>(w, "acVyberSnimek")->trigger();
            child<QAction>(w, "acBuildMask")->trigger();
            // If building left the window open, rejecting it ends its modal loop so that the
            // command can return.
            if (w->isVisible())
                w->reject();
        });
        child<QPushButton>(d, "btOK")->click();
    });
    QAction *acMaska = editor->findChild<QAction *>(QStringLiteral("acMaska"));
    // The mask command is enabled while an order is open in the editor.
    ASSERT_TRUE(acMaska->isEnabled());
    acMaska->trigger();
    // The build added its result to the open order as one item.
    EXPECT_EQ(itemCount(order), 1);
    EXPECT_TRUE(ui.texts(QStringLiteral("error")).isEmpty());
}

TEST_F(MaskWindows, MainWindowsCommandOpensTheResultInAnEditor)
{
    const int mask = addFramedMask();
    TMainF main;
    main.setDataModule(dm.get());
    const QString red = picture("red.png", Qt::red);
    QPointer<TUpravaF> result;
    whenModalOpens<TVyberMaskyF>([&](TVyberMaskyF *d) {
        whenMaskWindowReady([&](TfMaska *w) {
            EXPECT_EQ(w->maskId(), mask);
            w->setPictureChooser([red](QWidget *, bool) { return QStringList{red}; });
            child<QAction>(w, "acVyberSnimek")->trigger();
            child<QAction>(w, "acBuildMask")->trigger();
            // Without an order the result goes to a new editor, and the mask window stays open.
            ASSERT_EQ(w->resultEditors().size(), 1);
            result = w->resultEditors().first();
            EXPECT_TRUE(w->isVisible()) << "the mask window stays";
            // Closing the mask window ends its modal loop, while the result editor outlives it.
            w->close();
        });
        child<QPushButton>(d, "btOK")->click();
    });
    main.findChild<QAction *>(QStringLiteral("acMaska"))->trigger();
    // The QPointer is still set, so the editor survived the mask window's close.
    ASSERT_FALSE(result.isNull());
    EXPECT_TRUE(result->isVisible());
    EXPECT_TRUE(result->fileName.isEmpty());
}
