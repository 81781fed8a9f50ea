/*
 * Drives the settings dialog TSetupF on a TDM started in a prepared home, checking its pages and
 * widgets, how its proxy and FTP controls enable each other, and what OK, Cancel and Escape write
 * to the konfigurace table. The fixture builds the home, a scripted interaction that records the
 * message boxes shown, and the TDM, in that order. Fields are changed through key events as a user
 * would change them, and widgets are found by object name. Results are read back through
 * GetConfig, the TDM's public fields and the raw table rows, with passwords compared in scrambled
 * form using the TDM's own keys.
 */
#include "TSetupF.h"
#include "Crypt32.h"
#include "DM.h"
#include "ScriptedInteraction.h"
#include "SetupSettings.h"
#include "Sql.h"
#include "TestHome.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace
{

std::string u8(const QString &s)
{
    // Converts to std::string so a failed comparison prints the text itself.
    return s.toStdString();
}

class SetupWindow : public ::testing::Test
{
protected:
    TestHome home;
    ScriptedInteraction ui;
    // Initialized after home and ui, which are declared above it and so are built first; it is
    // destroyed before them.
    std::unique_ptr<TDM> dm = home.startDm(ui);

    template <typename T> static T *child(const QWidget &w, const char *name)
    {
        T *found = w.findChild<T *>(QLatin1String(name));
        // A missing widget fails the test with its name, and the null pointer is still returned.
        EXPECT_TRUE(found) << name;
        return found;
    }
    static QLineEdit *edit(const QWidget &w, const char *name) { return child<QLineEdit>(w, name); }
    // Replaces a field's text as the user does: select all, type (ASCII only: key events).
    static void type(QLineEdit *field, const QString &text)
    {
        // Focus and select all first, so Delete clears the old text and the new characters replace
        // it instead of being inserted.
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Delete);
        QTest::keyClicks(field, text);
    }
    QMap<QString, QString> allRows()
    {
        QMap<QString, QString> rows;
        // Every row of the table keyed by KOD, so before-and-after comparisons catch any write.
        QSqlQuery q = Sql::run(dm->userDb(), QStringLiteral("select KOD, HODNOTA from konfigurace"));
        while (q.next())
            rows.insert(q.value(0).toString(), q.value(1).toString());
        return rows;
    }
    // Uses the TDM's own keys, so the result equals what the dialog stores.
    QString scrambled(const QString &password) { return ScramblePassword(password, dm->scramblerKeys()); }
};

TEST_F(SetupWindow, PagesAndFieldsAsTheUserSeesThem)
{
    TSetupF dlg(*dm);
    EXPECT_EQ(u8(dlg.windowTitle()), "Nastavení");
    auto *pc = child<QTabWidget>(dlg, "PC");
    ASSERT_EQ(pc->count(), 3);
    const std::pair<const char *, const char *> pages[] = {
        {"tsCustom", "Obecné"}, {"tsHttp", "Http"}, {"tsFtp", "FTP"}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(u8(pc->widget(i)->objectName()), pages[i].first);
        EXPECT_EQ(u8(pc->tabText(i)), pages[i].second);
    }
    auto *cbFTP = child<QComboBox>(dlg, "cbFTP");
    QStringList entries;
    for (int i = 0; i < cbFTP->count(); ++i)
        entries << cbFTP->itemText(i);
    EXPECT_EQ(entries, (QStringList{QStringLiteral("Přímé spojení"), QStringLiteral("Socks 4"),
                                    QStringLiteral("Socks 4a"), QStringLiteral("Socks 5")}));
    EXPECT_EQ(edit(dlg, "edHttpPassword")->echoMode(), QLineEdit::Password);
    EXPECT_EQ(edit(dlg, "edFTPSocksPassword")->echoMode(), QLineEdit::Password);
    for (const char *name : {"deArchiv", "deVystup", "deMedium", "edHttpProxy", "edHttpPort",
                             "edHttpUserName", "edFtpSocks", "edFTPSocksPort", "edFTPSocksUser"})
        EXPECT_TRUE(edit(dlg, name)) << name;
    child<QCheckBox>(dlg, "cbQualityWarning");
    child<QPushButton>(dlg, "BitBtn1");
    child<QPushButton>(dlg, "BitBtn2");
    // The archive field shows its folder with a trailing slash.
    EXPECT_EQ(u8(edit(dlg, "deArchiv")->text()), u8(home.file(QStringLiteral("ARCHIVE/"))));
}

TEST_F(SetupWindow, ProxyFieldsAndSocksPageFollowTheirChoice)
{
    // Stored before the dialog is built, because the dialog takes its values when it is made.
    dm->SetConfig(QStringLiteral("HTTPUSEPROXY"), QStringLiteral("False"));
    dm->SetConfig(QStringLiteral("FTPCONNECTION"), QStringLiteral("2"));
    TSetupF dlg(*dm);
    dlg.show();
    auto *gb = child<QGroupBox>(dlg, "gbHttpProxy");
    auto *proxy = child<QCheckBox>(dlg, "cbHttpProxy");
    auto *cbFTP = child<QComboBox>(dlg, "cbFTP");
    auto *pcFTP = child<QTabWidget>(dlg, "pcFTP");
    EXPECT_FALSE(gb->isEnabled());
    EXPECT_FALSE(edit(dlg, "edHttpPassword")->isEnabled());
    // FTPCONNECTION 2 selects the third entry, so the stored value is the list index.
    EXPECT_EQ(u8(cbFTP->currentText()), "Socks 4a");
    EXPECT_FALSE(pcFTP->isHidden());
    EXPECT_EQ(u8(pcFTP->currentWidget()->objectName()), "tsFTPSocks");

    proxy->click();
    EXPECT_TRUE(gb->isEnabled());
    proxy->click();
    EXPECT_FALSE(gb->isEnabled());
    // Pairs of list index and whether the socks page shows: only index 0, the direct connection,
    // hides it, and returning to 0 hides it again.
    const std::pair<int, bool> types[] = {{0, false}, {1, true}, {3, true}, {0, false}, {2, true}};
    for (const auto &[index, shown] : types) {
        cbFTP->setCurrentIndex(index);
        EXPECT_EQ(!pcFTP->isHidden(), shown) << index;
    }

    // A type the list does not have opens as a direct connection.
    dlg.close();
    dm->SetConfig(QStringLiteral("FTPCONNECTION"), QStringLiteral("9"));
    dm->SetConfig(QStringLiteral("HTTPUSEPROXY"), QStringLiteral("True"));
    TSetupF other(*dm);
    other.show();
    // 9 is past the four entries, so the box falls back to index 0 and the socks page is hidden.
    EXPECT_EQ(child<QComboBox>(other, "cbFTP")->currentIndex(), 0);
    EXPECT_TRUE(child<QTabWidget>(other, "pcFTP")->isHidden());
    EXPECT_TRUE(child<QGroupBox>(other, "gbHttpProxy")->isEnabled());
}

TEST_F(SetupWindow, OkWritesEverythingAndChecksTheFolders)
{
    // The scrambled old password appears unscrambled in its field.
    dm->SetConfig(QStringLiteral("HTTPPROXYPASSWORD"), scrambled(QStringLiteral("staré")));
    TSetupF dlg(*dm);
    dlg.show();
    EXPECT_EQ(u8(edit(dlg, "edHttpPassword")->text()), u8(QStringLiteral("staré")));
    const QString archive = home.file(QStringLiteral("Novy archiv"));
    type(edit(dlg, "deArchiv"), archive);
    type(edit(dlg, "deMedium"), home.file(QStringLiteral("medium")));
    child<QCheckBox>(dlg, "cbQualityWarning")->click();
    child<QCheckBox>(dlg, "cbHttpProxy")->click();
    type(edit(dlg, "edHttpProxy"), QStringLiteral("proxy.example.cz"));
    type(edit(dlg, "edHttpPort"), QStringLiteral("3128"));
    type(edit(dlg, "edHttpPassword"), QStringLiteral("nove heslo"));
    child<QComboBox>(dlg, "cbFTP")->setCurrentIndex(3);
    type(edit(dlg, "edFTPSocksPort"), QStringLiteral("10x80")); // digits only when typed
    type(edit(dlg, "edFTPSocksPassword"), QStringLiteral("socks"));

    child<QPushButton>(dlg, "BitBtn1")->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_TRUE(ui.shown.isEmpty()) << u8(ui.texts().join(QLatin1Char('\n')));
    // OK adds the trailing slash to the field as well as to the stored path.
    EXPECT_EQ(u8(edit(dlg, "deArchiv")->text()), u8(archive + QLatin1Char('/')));
    EXPECT_EQ(u8(dm->GetConfig(QStringLiteral("ARCHIVPATH"))), u8(archive + QLatin1Char('/')));
    EXPECT_EQ(u8(dm->GetConfig(QStringLiteral("MOPPATH"))), u8(home.file(QStringLiteral("medium/"))));
    // One click on the quality box is stored as NE.
    EXPECT_EQ(u8(dm->GetConfig(QStringLiteral("QUALITYWARNING"))), "NE");
    EXPECT_EQ(u8(dm->GetConfig(QStringLiteral("HTTPUSEPROXY"))), "True");
    EXPECT_EQ(u8(dm->GetConfig(QStringLiteral("HTTPPROXYSERVER"))), "proxy.example.cz");
    EXPECT_EQ(u8(dm->GetConfig(QStringLiteral("HTTPPROXYPORT"))), "3128");
    EXPECT_EQ(u8(dm->GetConfig(QStringLiteral("HTTPPROXYPASSWORD"))),
              u8(scrambled(QStringLiteral("nove heslo"))));
    EXPECT_EQ(u8(dm->GetConfig(QStringLiteral("FTPCONNECTION"))), "3");
    // 10x80 typed into the port arrives as 1080, because the x was refused.
    EXPECT_EQ(u8(dm->GetConfig(QStringLiteral("FTPSOCKSPORT"))), "1080");
    EXPECT_EQ(u8(dm->GetConfig(QStringLiteral("FTPSOCKSPASSWORD"))), u8(scrambled(QStringLiteral("socks"))));
    // CheckPaths ran: the new archive folder exists and the flag follows the box.
    EXPECT_TRUE(QDir(archive).exists());
    EXPECT_EQ(u8(dm->ArchivePath), u8(archive + QLatin1Char('/')));
    EXPECT_FALSE(dm->QualityWarning);
}

TEST_F(SetupWindow, EscapeAndCancelWriteNothing)
{
    const QMap<QString, QString> before = allRows();
    // Each way of leaving runs on a fresh dialog with the same edits; the rows are compared once,
    // after both.
    for (const bool escape : {true, false}) {
        TSetupF dlg(*dm);
        dlg.show();
        type(edit(dlg, "deArchiv"), home.file(QStringLiteral("jinam")));
        type(edit(dlg, "edHttpPassword"), QStringLiteral("x"));
        child<QComboBox>(dlg, "cbFTP")->setCurrentIndex(1);
        if (escape)
            QTest::keyClick(&dlg, Qt::Key_Escape);
        else
            child<QPushButton>(dlg, "BitBtn2")->click();
        EXPECT_EQ(dlg.result(), QDialog::Rejected) << escape;
        EXPECT_FALSE(dlg.isVisible()) << escape;
    }
    EXPECT_EQ(allRows(), before);
    // The typed archive folder was not created, so the folder check that OK runs did not happen.
    EXPECT_FALSE(QDir(home.file(QStringLiteral("jinam"))).exists());
}

TEST_F(SetupWindow, UnreadablePasswordShowsEmptyAndIsKept)
{
    // A stored value the scrambler cannot read back.
    const QString damaged = QStringLiteral("65;x;");
    dm->SetConfig(QStringLiteral("HTTPPROXYPASSWORD"), damaged);
    dm->SetConfig(QStringLiteral("HTTPUSEPROXY"), QStringLiteral("True"));
    {
        TSetupF dlg(*dm);
        dlg.show();
        // It is shown as an empty field, not as undecoded text.
        EXPECT_EQ(u8(edit(dlg, "edHttpPassword")->text()), "");
        type(edit(dlg, "edHttpProxy"), QStringLiteral("jiny.example.cz"));
        child<QPushButton>(dlg, "BitBtn1")->click();
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
    }
    EXPECT_EQ(u8(dm->GetConfig(QStringLiteral("HTTPPROXYSERVER"))), "jiny.example.cz");
    // Leaving the empty field alone keeps the unreadable value as it was.
    EXPECT_EQ(u8(dm->GetConfig(QStringLiteral("HTTPPROXYPASSWORD"))), u8(damaged));
    TSetupF dlg(*dm);
    dlg.show();
    type(edit(dlg, "edHttpPassword"), QStringLiteral("nove"));
    child<QPushButton>(dlg, "BitBtn1")->click();
    // Typing a new password replaces it with the scrambled new one.
    EXPECT_EQ(u8(dm->GetConfig(QStringLiteral("HTTPPROXYPASSWORD"))), u8(scrambled(QStringLiteral("nove"))));
}

TEST_F(SetupWindow, FolderThatCannotBeMadeIsReportedAfterOk)
{
    QFile file(home.file(QStringLiteral("soubor")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // A regular file named soubor blocks any folder beneath it, so this path cannot be made.
    const QString impossible = home.file(QStringLiteral("soubor/archiv/"));
    TSetupF dlg(*dm);
    dlg.show();
    type(edit(dlg, "deArchiv"), impossible);
    child<QPushButton>(dlg, "BitBtn1")->click();
    // The message shows the path with the platform's separators.
    EXPECT_EQ(
        ui.texts(QStringLiteral("error")),
        QStringList{QStringLiteral("Nelze vytvořit složku %1").arg(QDir::toNativeSeparators(impossible))});
    // The settings are written; the window stays open for a better folder.
    EXPECT_EQ(u8(dm->GetConfig(QStringLiteral("ARCHIVPATH"))), u8(impossible));
    EXPECT_TRUE(dlg.isVisible());
    type(edit(dlg, "deArchiv"), home.file(QStringLiteral("archiv2")));
    child<QPushButton>(dlg, "BitBtn1")->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    // A second OK with a folder that can be made closes the dialog and updates ArchivePath.
    EXPECT_EQ(u8(dm->ArchivePath), u8(home.file(QStringLiteral("archiv2/"))));
}

TEST_F(SetupWindow, TransferFolderChangeWithWaitingPackagesIsRefused)
{
    // An order with Status 1 and a folder named by its id under TransferPath make the waiting
    // package.
    const int id = insertRow(dm->userDb(), QStringLiteral("zakazka"), {{QStringLiteral("Status"), 1}});
    ASSERT_TRUE(QDir().mkpath(dm->TransferPath + QString::number(id)));
    const QMap<QString, QString> before = allRows();
    TSetupF dlg(*dm);
    dlg.show();
    type(edit(dlg, "deVystup"), home.file(QStringLiteral("jinam")));
    type(edit(dlg, "edHttpProxy"), QStringLiteral("jiny.example.cz"));
    child<QPushButton>(dlg, "BitBtn1")->click();
    ASSERT_EQ(ui.texts(QStringLiteral("error")).size(), 1);
    EXPECT_TRUE(ui.texts(QStringLiteral("error"))
                    .first()
                    .startsWith(QStringLiteral("Složku pro přenos nelze změnit")));
    EXPECT_TRUE(dlg.isVisible());
    // The rows are unchanged, so the proxy edit was not written either: the refusal comes before
    // any setting is stored.
    EXPECT_EQ(allRows(), before);
    EXPECT_FALSE(QDir(home.file(QStringLiteral("jinam"))).exists());
}

TEST_F(SetupWindow, BrowseButtonPutsTheChosenFolderIntoItsField)
{
    const QString chosen = home.file(QStringLiteral("vybrana"));
    ASSERT_TRUE(QDir().mkpath(chosen));
    TSetupF dlg(*dm);
    dlg.show();
    bool answered = false;
    // The click below opens the folder browser and returns only when it closes; this zero-delay
    // timer fires inside the browser's own event loop and answers it.
    QTimer::singleShot(0, [&] {
        auto *browser = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!browser) {
            ADD_FAILURE() << "no folder browser";
            // Closes whatever modal window did open, so the click can return and the test fails
            // instead of hanging.
            if (QWidget *w = QApplication::activeModalWidget())
                w->close();
            return;
        }
        // The browser must offer folders only.
        EXPECT_EQ(browser->fileMode(), QFileDialog::Directory);
        browser->setDirectory(home.path());
        browser->selectFile(chosen);
        QMetaObject::invokeMethod(browser, "accept");
        answered = true;
    });
    child<QToolButton>(dlg, "deMediumBrowse")->click();
    EXPECT_TRUE(answered);
    // The chosen folder lands in the field with a trailing slash.
    EXPECT_EQ(u8(edit(dlg, "deMedium")->text()), u8(chosen + QLatin1Char('/')));
    // Choosing writes nothing yet.
    EXPECT_EQ(u8(dm->GetConfig(QStringLiteral("MOPPATH"))), "");
}

TEST_F(SetupWindow, ExecReturnsAcceptedOnOk)
{
    TSetupF dlg(*dm);
    // Fires once exec has started its loop and clicks OK as a user would.
    QTimer::singleShot(0, [&] { child<QPushButton>(dlg, "BitBtn1")->click(); });
    // Never hang on a window that did not close.
    QTimer::singleShot(5000, &dlg, &QDialog::reject);
    EXPECT_EQ(dlg.exec(), QDialog::Accepted);
}

} // namespace
