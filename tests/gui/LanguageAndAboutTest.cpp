/*
 * Tests the price list window TPraceF, the translation menu built from Pixlane.* files, and the
 * TSplashF about box together with its settings reader. The price list tests start a database
 * module in a TestHome through a ScriptedInteraction. They show the window modally, with a zero
 * timer that inspects and then closes it, and compare the grid model cell by cell. The language
 * tests point PIXLANE_HOME at a temporary folder holding translation files. The about box tests
 * route http, https, file and javascript URLs to a UrlRecorder, so clicks are recorded instead of
 * opening anything.
 */
#include "AboutSettings.h"
#include "DM.h"
#include "EnvGuard.h"
#include "LanguageMenu.h"
#include "Languages.h"
#include "PixlaneVersion.h"
#include "ScriptedInteraction.h"
#include "Sql.h"
#include "TMainF.h"
#include "TPraceF.h"
#include "TSplashF.h"
#include "TestHome.h"
#include "UrlRecorder.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QSettings>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace
{

// ASSERT inside a void helper returns only from the helper, so the calling test carries on after a
// failed open.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(bytes);
}

// Reads a compiled translation from the test data folder; if it cannot be opened, a failure is
// recorded and an empty array comes back.
QByteArray englishFixture()
{
    QFile f(QStringLiteral(PIXLANE_TEST_TRANSLATIONS_DIR "/fixture_en.qm"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

// ---- "Ceník prací" ----

class PriceListWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Clears the stored TPraceF group, so no placement saved by an earlier test leaks into
        // this one.
        QSettings(QStringLiteral("ORVANE"), QStringLiteral("Pixlane")).remove(QStringLiteral("TPraceF"));
    }
    // The display texts of one grid row, in column order.
    QStringList row(const TPraceF &w, int r)
    {
        QStringList texts;
        const QAbstractItemModel *model = w.grid()->model();
        for (int c = 0; c < model->columnCount(); ++c)
            texts << model->index(r, c).data().toString();
        return texts;
    }
    // Shows the window modally as the main window does and closes it once it is up.
    void showAndClose(TPraceF &w, const std::function<void()> &whileShown)
    {
        bool seen = false;
        // ShowModal blocks, and the zero timer fires inside its loop. It records whether the
        // window is the active modal widget, runs the check, then closes the window, which ends
        // ShowModal.
        QTimer::singleShot(0, [&] {
            seen = QApplication::activeModalWidget() == &w;
            whileShown();
            w.close();
        });
        w.ShowModal();
        EXPECT_TRUE(seen);
    }

    // Members are built in declaration order, so home and ui both exist before startDm uses them.
    TestHome home;
    ScriptedInteraction ui;
    std::unique_ptr<TDM> dm = home.startDm(ui);
};

TEST_F(PriceListWindow, ColumnsRowsAndReadOnly)
{
    TPraceF w(*dm);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Ceník prací"));
    const QAbstractItemModel *model = w.grid()->model();
    QStringList headers;
    for (int c = 0; c < model->columnCount(); ++c)
        headers << model->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(headers, QStringList({"Prace", "Popis", "Cena", "Režie", "Termín"}));
    const QHeaderView *header = w.grid()->horizontalHeader();
    // Only the first two columns have set widths; the rest keep the header's default size.
    EXPECT_EQ(header->sectionSize(TPraceF::ColPrace), 50);
    EXPECT_EQ(header->sectionSize(TPraceF::ColPopis), 226);
    for (int c : {TPraceF::ColCena, TPraceF::ColRezie, TPraceF::ColVyhotoveni})
        EXPECT_EQ(header->sectionSize(c), header->defaultSectionSize()) << c;
    EXPECT_EQ(w.grid()->editTriggers(), QAbstractItemView::NoEditTriggers);

    showAndClose(w, [&] {
        // An ASSERT here ends only the lambda, and showAndClose still closes the window
        // afterwards.
        ASSERT_EQ(model->rowCount(), 16);
        // The service's money pattern (FORMATMENY "%.2f Kč") in the Czech format.
        EXPECT_EQ(row(w, 0), QStringList({"101", "Fotografie 9×13", "3,90 Kč", "0,00 Kč", "do 3 dnů"}));
        EXPECT_EQ(row(w, 15).first(), QStringLiteral("304"));
        EXPECT_FALSE(model->flags(model->index(0, TPraceF::ColCena)) & Qt::ItemIsEditable);
    });
    // Nothing is kept between showings.
    EXPECT_EQ(model->rowCount(), 0);
}

TEST_F(PriceListWindow, EveryShowingReadsTheCatalogueAgain)
{
    TPraceF w(*dm);
    int before = 0;
    showAndClose(w, [&] { before = w.grid()->model()->rowCount(); });
    // Between showings, a price is changed and work 700 is added, with its description and price,
    // straight into the master database.
    Sql::run(dm->masterDb(), QStringLiteral("update cenik set Cena=5 where Prace=101 and ID_Obch_Skupina=1"));
    Sql::run(dm->masterDb(),
             QStringLiteral("insert into prace (Prace, Povolena, Vyhotoveni) values (700, 1, 'ihned')"));
    Sql::run(dm->masterDb(), QStringLiteral("insert into popis_prace values (700, 'CZ', 'Nová práce')"));
    Sql::run(dm->masterDb(), QStringLiteral("insert into cenik values (700, 1, 1, 0)"));
    showAndClose(w, [&] {
        // The new work is the last row, at index before, and row 0 shows the new price of 5.
        EXPECT_EQ(w.grid()->model()->rowCount(), before + 1);
        EXPECT_EQ(row(w, 0).at(TPraceF::ColCena), QStringLiteral("5,00 Kč"));
        EXPECT_EQ(row(w, before).first(), QStringLiteral("700"));
    });
}

TEST_F(PriceListWindow, CatalogueInTheRunningLanguage)
{
    QTemporaryDir folder;
    writeFile(folder.filePath(QStringLiteral("Pixlane.EN")), englishFixture());
    // Loading the English file changes both the window title and the descriptions read from the
    // catalogue.
    const ClientTranslation english(folder.path() + QLatin1Char('/'), QStringLiteral("EN"));
    ASSERT_EQ(english.outcome(), ClientTranslation::Outcome::Loaded);
    TPraceF w(*dm);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Price list"));
    // FormShow fills the grid without entering a modal loop.
    w.FormShow();
    EXPECT_EQ(row(w, 0).at(TPraceF::ColPopis), QStringLiteral("Photo print 9×13"));
}

TEST_F(PriceListWindow, PlacementComesBack)
{
    const QRect placed(60, 50, 700, 450);
    {
        TPraceF w(*dm);
        // The geometry set while shown is kept and read back by the next window; only the size is
        // compared.
        showAndClose(w, [&] { w.setGeometry(placed); });
    }
    TPraceF again(*dm);
    EXPECT_EQ(again.geometry().size(), placed.size());
}

TEST_F(PriceListWindow, MainWindowCommandShowsItModally)
{
    TMainF main;
    QAction *command = main.findChild<QAction *>(QStringLiteral("acCenaPrace"));
    ASSERT_NE(command, nullptr);
    // The command stays disabled until a price list window is handed to the main window.
    EXPECT_FALSE(command->isEnabled());
    TPraceF w(*dm, &main);
    main.setPriceListWindow(&w);
    ASSERT_TRUE(command->isEnabled());
    int rows = -1;
    // Rows are read only if the window is the active modal widget, so a -1 left behind means
    // trigger did not show it modally.
    QTimer::singleShot(0, [&] {
        if (QApplication::activeModalWidget() == &w)
            rows = w.grid()->model()->rowCount();
        w.close();
    });
    command->trigger();
    EXPECT_EQ(rows, 16);
}

// ---- "Preklad" ----

class LanguageMenuTest : public ::testing::Test
{
protected:
    // The folder path with a trailing slash, the form that BuildLanguageMenu is given.
    QString folder() const { return dir.path() + QLatin1Char('/'); }
    QTemporaryDir dir;
};

TEST_F(LanguageMenuTest, DisabledAndEmptyWithoutFiles)
{
    // A file named Pixlane without a suffix gives no menu items, so the menu stays disabled and
    // empty.
    writeFile(folder() + QStringLiteral("Pixlane"), "not a translation");
    const EnvGuard home("PIXLANE_HOME", dir.path().toUtf8());
    TMainF main;
    auto *menu = main.findChild<QMenu *>(QStringLiteral("mnPreklad"));
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(menu->menuAction()->isEnabled());
    EXPECT_TRUE(menu->actions().isEmpty());
}

TEST_F(LanguageMenuTest, ItemsOfTheFilesAndTheirChoice)
{
    // Each suffix becomes an item named after it plus 1, following a Dflt1 item for the default
    // language.
    writeFile(folder() + QStringLiteral("Pixlane.DE"), "x");
    writeFile(folder() + QStringLiteral("Pixlane.DEU"), "x");
    const EnvGuard home("PIXLANE_HOME", dir.path().toUtf8());
    TMainF main;
    auto *menu = main.findChild<QMenu *>(QStringLiteral("mnPreklad"));
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->menuAction()->isEnabled());
    QStringList items;
    for (const QAction *a : menu->actions())
        items << a->objectName() + QLatin1Char('=') + a->text();
    EXPECT_EQ(items, QStringList({"Dflt1=[default]", "DE1=German", "DEU1=German (Germany)"}));

    QMenu own;
    ScriptedInteraction ui;
    BuildLanguageMenu(&own, folder(), &ui);
    // Choosing an item stores its suffix, and choosing the default stores an empty choice; each
    // choice shows one information message.
    own.findChild<QAction *>(QStringLiteral("DEU1"))->trigger();
    EXPECT_EQ(Languages::storedChoice(), QStringLiteral("DEU"));
    own.findChild<QAction *>(QStringLiteral("Dflt1"))->trigger();
    EXPECT_EQ(Languages::storedChoice(), QString());
    EXPECT_EQ(ui.texts(QStringLiteral("information")),
              QStringList({QStringLiteral("Restart this program"), QStringLiteral("Restart this program")}));
}

// ---- "O aplikaci" ----

class AboutBox : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Every scheme a clicked address might use goes to the recorder's open slot, so the tests
        // never launch anything.
        for (const char *scheme : {"http", "https", "file", "javascript"})
            QDesktopServices::setUrlHandler(QLatin1String(scheme), &recorder, "open");
    }
    void TearDown() override
    {
        // Removes the handlers so later tests get the platform's own again.
        for (const char *scheme : {"http", "https", "file", "javascript"})
            QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
    }
    QLabel *label(TSplashF &box, const char *name) { return box.findChild<QLabel *>(QLatin1String(name)); }

    UrlRecorder recorder;
};

TEST_F(AboutBox, TextsAndLabels)
{
    TestHome home;
    ScriptedInteraction ui;
    const std::unique_ptr<TDM> dm = home.startDm(ui);
    TSplashF box;
    box.readSettings(*dm);
    EXPECT_EQ(box.windowTitle(), QStringLiteral("O aplikaci"));
    EXPECT_EQ(box.size(), QSize(600, 401));
    EXPECT_EQ(QPixmap(QStringLiteral(":/pixlane/about.png")).size(), QSize(600, 401));

    struct Expected {
        const char *name;
        QString text;
        int pixelSize;
        bool bold;
    };
    const QString version = QStringLiteral(PIXLANE_VERSION);
    const Expected labels[] = {
        // The program's own version, 2.0.2.13 giving "Verze 2.0" and "Build 2.13".
        {"lbVersion", QStringLiteral("Verze ") + version.section(QLatin1Char('.'), 0, 1), 16, true},
        {"lbBuild", QStringLiteral("Build ") + version.section(QLatin1Char('.'), 2, 3), 11, true},
        {"lbTitle", QStringLiteral("Aplikace pro přípravu zakázek na výrobu digitálních fotografií"), 20,
         false},
        {"lbMaker", QStringLiteral("Copyright © ORVANE. Všechna práva vyhrazena."), 16, true},
        {"lbWeb", QStringLiteral("www.lumora.example"), 35, true},
    };
    for (const Expected &e : labels) {
        SCOPED_TRACE(e.name);
        QLabel *l = label(box, e.name);
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->text(), e.text);
        EXPECT_EQ(l->font().pixelSize(), e.pixelSize);
        EXPECT_EQ(l->font().bold(), e.bold);
        // Every label must have white text.
        EXPECT_EQ(l->palette().color(QPalette::WindowText), QColor(Qt::white));
    }
    EXPECT_TRUE(label(box, "lbWeb")->font().underline());
    EXPECT_EQ(label(box, "lbWeb")->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_TRUE(label(box, "lbVersion")->alignment() & Qt::AlignRight);

    const QStringList features = {
        "- připravte si zakázku na Vašem domácím PC",
        "- použijte nástroje pro úpravy jasu, kontrastu a barev",
        "- proveďte výřezy z vlastních snímků",
        "- vložte snímek do připravené šablony s rámečkem",
        "- vyberte sběrnu Lumora, na které ",
        "  si hotové fotografie vyzvednete",
        "- zkontrolujte cenu zakázky",
        "…a teď už se pouze připojte k internetu ",
        "  a odešlete zakázku ke zpracování",
    };
    // featureLines and the lbFeatures label hold the same lines; a line ending in a space
    // continues on the next, indented line.
    EXPECT_EQ(TSplashF::featureLines(), features);
    EXPECT_EQ(label(box, "lbFeatures")->text().split(QLatin1Char('\n')), features);
    EXPECT_EQ(label(box, "lbFeatures")->font().pixelSize(), 15);
}

// The splash is shown before the databases are opened: it reads the file itself and
// leaves nothing behind; an unreadable file gives empty lines.
TEST(AboutSettingsFile, ReadOnlyAndEmptyWhenUnreadable)
{
    TestHome home;
    // Lists every entry in the home folder, hidden ones included, to show that reading leaves no
    // file behind.
    const QStringList before =
        QDir(home.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    const AboutSettings s = AboutSettings::readFile(home.file(QStringLiteral("Master.mdb")));
    EXPECT_EQ(s.makerName, QStringLiteral("ORVANE"));
    EXPECT_EQ(s.makerUrl, QStringLiteral("https://www.orvane.example/"));
    EXPECT_EQ(s.webAddress, QStringLiteral("www.lumora.example"));
    EXPECT_EQ(QDir(home.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);

    // A file of 8192 identical bytes and a file that does not exist must both give three empty
    // strings.
    writeFile(home.file(QStringLiteral("garbage.mdb")), QByteArray(8192, '\x17'));
    for (const char *file : {"garbage.mdb", "missing.mdb"}) {
        const AboutSettings empty = AboutSettings::readFile(home.file(QLatin1String(file)));
        EXPECT_TRUE(empty.makerName.isEmpty() && empty.makerUrl.isEmpty() && empty.webAddress.isEmpty())
            << file;
    }
}

TEST_F(AboutBox, ClickRules)
{
    TSplashF box;
    // The settings are passed in directly, so this test needs no database.
    box.setSettings({QStringLiteral("ORVANE"), QStringLiteral("https://www.orvane.example/"),
                     QStringLiteral("www.lumora.example")});
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));

    // The maker's line opens the maker's page and the box stays.
    QTest::mouseClick(label(box, "lbMaker"), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(box.isVisible());
    EXPECT_EQ(recorder.opened, QList<QUrl>({QUrl(QStringLiteral("https://www.orvane.example/"))}));

    // The web address closes the box and opens the address.
    QTest::mouseClick(label(box, "lbWeb"), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(box.isVisible());
    ASSERT_EQ(recorder.opened.size(), 2);
    EXPECT_EQ(recorder.opened.last(), QUrl(QStringLiteral("http://www.lumora.example")));

    // Any other click closes it: a label, the background, any button.
    for (const char *name : {"lbTitle", "lbFeatures", "lbVersion", "lbBuild"}) {
        SCOPED_TRACE(name);
        box.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
        QLabel *l = label(box, name);
        // Clicks go to the box at a point inside each label's rectangle, and each must close it.
        QTest::mouseClick(&box, Qt::LeftButton, {}, l->geometry().topLeft() + QPoint(3, 3));
        EXPECT_FALSE(box.isVisible());
    }
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    // A right-button press anywhere also closes the box and opens no address.
    QTest::mousePress(&box, Qt::RightButton, {}, QPoint(590, 250));
    EXPECT_FALSE(box.isVisible());
    EXPECT_EQ(recorder.opened.size(), 2);
}

// The addresses come with the service's database: only web pages are opened.
TEST_F(AboutBox, OnlyWebAddressesAreOpened)
{
    struct Case {
        const char *address;
        const char *url; // empty: nothing opens
    };
    // webUrl trims spaces, lowercases the scheme and adds http when none is given. A scheme other
    // than http or https, a bare path or an empty string all give an empty QUrl.
    const Case cases[] = {
        {"www.lumora.example", "http://www.lumora.example"},
        {"https://www.lumora.example/a?b=1", "https://www.lumora.example/a?b=1"},
        {"  HTTP://x.example  ", "http://x.example"},
        {"file:///etc/passwd", ""},
        {"/etc/passwd", ""},
        {"javascript:alert(1)", ""},
        {"mailto:a@b.example", ""},
        {"", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(TSplashF::webUrl(QString::fromUtf8(c.address)), QUrl(QString::fromUtf8(c.url)));
    }

    TSplashF box;
    // With addresses that are not web pages, clicking the maker's line does nothing and the web
    // label still closes the box, while the recorder sees no URL at all.
    box.setSettings(
        {QStringLiteral("ORVANE"), QStringLiteral("file:///etc/passwd"), QStringLiteral("/etc/passwd")});
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    QTest::mouseClick(label(box, "lbMaker"), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(box.isVisible());
    QTest::mouseClick(label(box, "lbWeb"), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(box.isVisible());
    EXPECT_TRUE(recorder.opened.isEmpty());
}

} // namespace
