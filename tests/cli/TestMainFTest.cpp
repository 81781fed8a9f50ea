/*
 * Checks the driver-test dialog `TTestMainF` built on a test home. It covers the captions, results
 * and colours of its five rows, its fixed geometry, a note label tied to the first row, and the
 * lifetime of the database connection it opens. A last test starts the real check program on an
 * empty home offscreen and verifies that the program keeps running and leaves the folder
 * untouched.
 */
#include "DriverCheck.h"
#include "ProcessRun.h"
#include "TTestMainF.h"
#include "TestHome.h"

#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSqlDatabase>

#include <gtest/gtest.h>

namespace
{

QLabel *label(const QWidget &w, const QString &name)
{
    // A missing child records a failure here but still returns null, so callers must assert the
    // pointer before using it.
    auto *l = w.findChild<QLabel *>(name);
    EXPECT_NE(l, nullptr) << u8(name);
    return l;
}

bool isGood(const QLabel *l)
{
    // Good and bad are told apart only by the label's `WindowText` colour, compared with the
    // colours the dialog class itself exposes.
    return l->palette().color(QPalette::WindowText) == TTestMainF::goodColour();
}
bool isBad(const QLabel *l)
{
    return l->palette().color(QPalette::WindowText) == TTestMainF::badColour();
}

TEST(TestMainF, ShowsMissingUserDatabaseInItsRows)
{
    TestHome home;
    // Removing only the user database should turn exactly the user-database row and the
    // user-connection row bad, while the master rows stay good.
    ASSERT_TRUE(QFile::remove(home.file(QStringLiteral("User.mdb"))));
    TTestMainF window(home.path());

    EXPECT_EQ(u8(window.windowTitle()), "Test ovladačů Pixlane");
    EXPECT_EQ(window.size(), QSize(367, 168));
    // Equal minimum and maximum sizes mean the window cannot be resized.
    EXPECT_EQ(window.minimumSize(), window.maximumSize());

    struct Row {
        const char *caption;
        QString result;
        bool good;
    };
    const Row rows[] = {
        {"MDAC", DriverCheck::databaseLayerVersion(), true},
        {"Master databáze ", QStringLiteral("nalezena"), true},
        {"User databáze", QStringLiteral("NENALEZENA"), false},
        {"Připojení master", QStringLiteral("v pořádku"), true},
        {"Připojení user", QStringLiteral("CHYBA"), false},
    };
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE("row " + std::to_string(i + 1));
        const QLabel *caption = label(window, QStringLiteral("lbCaption%1").arg(i + 1));
        const QLabel *result = label(window, QStringLiteral("lbResult%1").arg(i + 1));
        ASSERT_TRUE(caption && result);
        EXPECT_EQ(u8(caption->text()), rows[i].caption);
        EXPECT_EQ(u8(result->text()), u8(rows[i].result));
        EXPECT_EQ(isGood(result), rows[i].good);
        EXPECT_EQ(isBad(result), !rows[i].good);
        EXPECT_TRUE(result->font().bold());
        // Rows sit 20 pixels apart starting at y=16, so row 3 is at y=56 with its result at x=148.
        EXPECT_EQ(caption->pos(), QPoint(16, 16 + 20 * i));
        EXPECT_EQ(result->pos(), QPoint(148, 16 + 20 * i));
    }
    const QLabel *note = label(window, QStringLiteral("lbNote"));
    ASSERT_TRUE(note);
    EXPECT_TRUE(note->isHidden());
}

TEST(TestMainF, NoteShowsOnlyWhileTheVersionRowIsRed)
{
    TestHome home;
    TTestMainF window(home.path());
    // The window is shown so that `isVisible` reflects the note's own hidden state, which it
    // cannot do while the parent is hidden.
    window.show();
    QLabel *note = label(window, QStringLiteral("lbNote"));
    QLabel *version = label(window, QStringLiteral("lbResult1"));
    ASSERT_TRUE(note && version);
    EXPECT_FALSE(note->isVisible());

    QList<DriverCheck::Row> rows = {{QStringLiteral("MDAC"), QStringLiteral("2.10"), false},
                                    {QStringLiteral("Master databáze "), QStringLiteral("nalezena"), true},
                                    {QStringLiteral("User databáze"), QStringLiteral("nalezena"), true},
                                    {QStringLiteral("Připojení master"), QStringLiteral("v pořádku"), true},
                                    {QStringLiteral("Připojení user"), QStringLiteral("v pořádku"), true}};
    window.showRows(rows);
    EXPECT_TRUE(note->isVisible());
    EXPECT_EQ(u8(note->text()), "Musí být 2.5 a vyšší");
    EXPECT_TRUE(note->font().bold());
    // The note sits at the same height as the first row, to the right of its result.
    EXPECT_EQ(note->pos(), QPoint(212, 16));
    EXPECT_EQ(u8(version->text()), "2.10");
    EXPECT_TRUE(isBad(version));

    // Only the first row's good flag changes here, and that flag alone decides whether the note is
    // shown.
    rows[0] = {QStringLiteral("MDAC"), QStringLiteral("2.8"), true};
    window.showRows(rows);
    EXPECT_FALSE(note->isVisible());
    EXPECT_TRUE(isGood(version));
}

TEST(TestMainF, KeepsTheUserConnectionOpenUntilClosedWithOk)
{
    TestHome home;
    const qsizetype before = QSqlDatabase::connectionNames().size();
    {
        TTestMainF window(home.path());
        // Constructing the dialog registers exactly one extra named connection.
        EXPECT_EQ(QSqlDatabase::connectionNames().size(), before + 1);
        window.show();
        auto *ok = window.findChild<QPushButton *>(QStringLiteral("btOK"));
        ASSERT_NE(ok, nullptr);
        ok->click();
        EXPECT_FALSE(window.isVisible());
        EXPECT_EQ(window.result(), QDialog::Accepted);
    }
    // The count is checked after the dialog's scope ends, so accepting and destroying it must
    // release the connection it added.
    EXPECT_EQ(QSqlDatabase::connectionNames().size(), before);
}

// The program itself: a failed check ends nothing and creates nothing in the folder.
TEST(PixlaneCheckProgram, StaysOpenOnAnEmptyHomeAndCreatesNothing)
{
    TestHome emptyHome(false);
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PIXLANE_HOME"), emptyHome.path());
    // The offscreen platform lets the GUI program start without a display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(PIXLANE_CHECK_PROGRAM), {});
    ASSERT_TRUE(p.waitForStarted(10000));
    // Still running after 1.5 seconds counts as staying open. If it ended, its error output is
    // printed to explain why.
    EXPECT_FALSE(p.waitForFinished(1500)) << "ended by itself: " << p.readAllStandardError().toStdString();
    p.kill();
    p.waitForFinished(10000);
    // Checked after the kill, so anything written during start-up or the failed check would show
    // up here.
    EXPECT_TRUE(snapshotFiles(emptyHome.path()).isEmpty());
}

} // namespace
