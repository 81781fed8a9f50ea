/*
 * Tests GuiInteraction, which shows message boxes and asks questions. When PIXLANE_TEST_AUTOANSWER
 * is set, each call answers at once from the variable and writes one PIXLANE-MESSAGE line to
 * stderr. When EnvGuard clears it, real QMessageBox windows appear, and a 10 ms polling timer
 * inspects the active modal box while the call blocks. The timer records the box's icon, buttons,
 * parent or label, then closes it with a key press. Further tests cover which window a box belongs
 * to, the rich-text layout that keeps paths whole, runGuarded's single error report, and
 * DatabaseLayer's version verdicts.
 */
#include "GuiInteraction.h"
#include "DatabaseLayer.h"
#include "EnvGuard.h"
#include "TArchiv.h"
#include "TProgressF.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <QtTest/QTest>

#include <functional>
#include <stdexcept>

#include <gtest/gtest.h>

namespace
{

// Turns a three-way answer into the text the cases compare; the empty fall-through is reached only
// for a value outside the three enumerators.
QString answerName(Interaction::Answer a)
{
    switch (a) {
    case Interaction::Answer::Yes:
        return QStringLiteral("yes");
    case Interaction::Answer::No:
        return QStringLiteral("no");
    case Interaction::Answer::Cancel:
        return QStringLiteral("cancel");
    }
    return {};
}

// askYesNo returns a bool, so it has no cancel; the yesno_cancel_means_no case relies on that.
QString boolAnswer(bool yes)
{
    return yes ? QStringLiteral("yes") : QStringLiteral("no");
}

// --- the seam the real-process tests rely on -------------------------------------------

struct AutoAnswerCase {
    // Becomes the instance's name suffix through the naming lambda of the instantiation, so it
    // must be a valid identifier.
    const char *name;
    // The value given to PIXLANE_TEST_AUTOANSWER for this case.
    const char *env;
    std::function<QString(GuiInteraction &)> call; // returns the answer, "" for boxes without one
    QString answer;
    // Compared with the test appending the single newline, so the captured text must be exactly
    // one line.
    QString line; // the one stderr line
};

// Makes gtest print a case by its name rather than dumping its raw bytes, which include a
// std::function.
void PrintTo(const AutoAnswerCase &c, std::ostream *os)
{
    *os << c.name;
}

class AutoAnswer : public ::testing::TestWithParam<AutoAnswerCase>
{
};

TEST_P(AutoAnswer, AnswersAtOnceAndReportsOneLine)
{
    const AutoAnswerCase &c = GetParam();
    // Held for the whole test, so the GuiInteraction below sees the case's auto-answer value.
    const EnvGuard env("PIXLANE_TEST_AUTOANSWER", QByteArray(c.env));
    GuiInteraction ui;
    ::testing::internal::CaptureStderr();
    // Capture began after ui was built, so only this call's output is compared.
    const QString answer = c.call(ui);
    const QString err = QString::fromStdString(::testing::internal::GetCapturedStderr());
    EXPECT_EQ(answer, c.answer);
    // Any extra output, or a missing final newline, fails this check.
    EXPECT_EQ(err, c.line + QLatin1Char('\n'));
}

// The third argument names each instance after its case name, for example
// Kinds/AutoAnswer.AnswersAtOnceAndReportsOneLine/yesno_no.
INSTANTIATE_TEST_SUITE_P(
    Kinds, AutoAnswer,
    ::testing::Values(
        AutoAnswerCase{"error", "yes",
                       [](GuiInteraction &ui) {
                           ui.error(QStringLiteral("Chybí soubor"));
                           return QString();
                       },
                       "", "PIXLANE-MESSAGE error: Chybí soubor"},
        AutoAnswerCase{"information_on_one_line", "yes",
                       [](GuiInteraction &ui) {
                           // The embedded newline must come out as a backslash and n, which keeps
                           // the report on one line.
                           ui.information(QStringLiteral("první\ndruhý"));
                           return QString();
                       },
                       "", "PIXLANE-MESSAGE information: první\\ndruhý"},
        AutoAnswerCase{"yesno_yes", "yes",
                       [](GuiInteraction &ui) { return boolAnswer(ui.askYesNo(QStringLiteral("Smazat?"))); },
                       "yes", "PIXLANE-MESSAGE yesno: Smazat?"},
        AutoAnswerCase{"yesno_no", "no",
                       [](GuiInteraction &ui) { return boolAnswer(ui.askYesNo(QStringLiteral("Smazat?"))); },
                       "no", "PIXLANE-MESSAGE yesno: Smazat?"},
        AutoAnswerCase{"yesno_cancel_means_no", "cancel",
                       [](GuiInteraction &ui) { return boolAnswer(ui.askYesNo(QStringLiteral("Smazat?"))); },
                       "no", "PIXLANE-MESSAGE yesno: Smazat?"},
        AutoAnswerCase{
            "yesnocancel_cancel", "cancel",
            [](GuiInteraction &ui) { return answerName(ui.askYesNoCancel(QStringLiteral("Uložit?"))); },
            "cancel", "PIXLANE-MESSAGE yesnocancel: Uložit?"},
        AutoAnswerCase{
            "yesnocancel_no", "no",
            [](GuiInteraction &ui) { return answerName(ui.askYesNoCancel(QStringLiteral("Uložit?"))); }, "no",
            "PIXLANE-MESSAGE yesnocancel: Uložit?"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(AutoAnswerReplace, NamesTheFileAndHonoursNo)
{
    const EnvGuard env("PIXLANE_TEST_AUTOANSWER", QByteArray("no"));
    GuiInteraction ui;
    ::testing::internal::CaptureStderr();
    // Only the prefix, the file name and a single newline are checked, so the rest of the wording
    // may change.
    const bool replace = ui.confirmReplace(QStringLiteral("/media/karta/foto.jpg"));
    const QString err = QString::fromStdString(::testing::internal::GetCapturedStderr());
    // With the variable set to no, replacing is refused.
    EXPECT_FALSE(replace);
    EXPECT_TRUE(err.startsWith(QStringLiteral("PIXLANE-MESSAGE replace: "))) << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("foto.jpg"))) << err.toStdString();
    EXPECT_EQ(err.count(QLatin1Char('\n')), 1);
}

// --- the boxes themselves ---------------------------------------------------------------

struct BoxCase {
    const char *name;
    std::function<QString(GuiInteraction &)> call;
    QMessageBox::Icon icon;
    QStringList buttons; // texts without the mnemonic
    // Empty means the test does not check the default button.
    QString defaultButton;
    // Key sent to the box to answer it.
    Qt::Key key;
    QString answer;
};

void PrintTo(const BoxCase &c, std::ostream *os)
{
    *os << c.name;
}

// Strips every ampersand, so a button text such as &Ano compares as Ano.
QString plain(QString text)
{
    return text.remove(QLatin1Char('&'));
}

class MessageBoxes : public ::testing::TestWithParam<BoxCase>
{
};

TEST_P(MessageBoxes, LookAndKeyboardAnswer)
{
    const BoxCase &c = GetParam();
    // std::nullopt clears the auto-answer variable, so real boxes appear.
    const EnvGuard env("PIXLANE_TEST_AUTOANSWER", std::nullopt);
    GuiInteraction ui;

    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
    QString defaultButton;
    bool seen = false;
    // Polls from inside the box's own modal loop; seen makes it handle the first box only, and its
    // key click ends the call below.
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || seen)
            return;
        seen = true;
        icon = box->icon();
        // Collected in the box's own order and sorted later, so only which buttons exist matters.
        for (QAbstractButton *b : box->buttons())
            buttons << plain(b->text());
        if (box->defaultButton())
            defaultButton = plain(box->defaultButton()->text());
        QTest::keyClick(box, c.key);
    });
    poll.start();
    // Blocks until the key press closes the box.
    const QString answer = c.call(ui);
    poll.stop();

    // If no box was seen, the remaining checks would only compare defaults, so the test stops
    // here.
    ASSERT_TRUE(seen);
    EXPECT_EQ(icon, c.icon);
    buttons.sort();
    QStringList expected = c.buttons;
    expected.sort();
    EXPECT_EQ(buttons, expected);
    if (!c.defaultButton.isEmpty()) {
        EXPECT_EQ(defaultButton, c.defaultButton);
    }
    EXPECT_EQ(answer, c.answer);
}

// Return on the yes/no box picks its default Ne and gives no; Escape on the three-button box gives
// cancel.
INSTANTIATE_TEST_SUITE_P(
    Kinds, MessageBoxes,
    ::testing::Values(
        BoxCase{"error_is_critical",
                [](GuiInteraction &ui) {
                    ui.error(QStringLiteral("Chyba"));
                    return QString();
                },
                QMessageBox::Critical,
                {QStringLiteral("OK")},
                {},
                Qt::Key_Return,
                ""},
        BoxCase{"information",
                [](GuiInteraction &ui) {
                    ui.information(QStringLiteral("Hotovo"));
                    return QString();
                },
                QMessageBox::Information,
                {QStringLiteral("OK")},
                {},
                Qt::Key_Return,
                ""},
        BoxCase{"yesno_enter_means_no",
                [](GuiInteraction &ui) { return boolAnswer(ui.askYesNo(QStringLiteral("Smazat?"))); },
                QMessageBox::Warning,
                {QStringLiteral("Ano"), QStringLiteral("Ne")},
                QStringLiteral("Ne"),
                Qt::Key_Return,
                "no"},
        BoxCase{"yesnocancel_escape_cancels",
                [](GuiInteraction &ui) { return answerName(ui.askYesNoCancel(QStringLiteral("Uložit?"))); },
                QMessageBox::Warning,
                {QStringLiteral("Ano"), QStringLiteral("Ne"), QStringLiteral("Zrušit")},
                {},
                Qt::Key_Escape,
                "cancel"}),
    [](const auto &info) { return std::string(info.param.name); });

// --- which window a box belongs to ------------------------------------------------------

// Shows one box through `call`, notes the window it belongs to and closes it.
QWidget *parentOfBox(const std::function<void()> &call)
{
    QWidget *parent = nullptr;
    bool seen = false;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || seen)
            return;
        seen = true;
        // The box's parent widget is the window that GuiInteraction chose for it.
        parent = box->parentWidget();
        QTest::keyClick(box, Qt::Key_Escape);
    });
    poll.start();
    call();
    poll.stop();
    EXPECT_TRUE(seen);
    return parent;
}

// Shows the window, asks for it to be activated and waits until it is, failing with its title if
// it never becomes active.
void activate(QWidget &window)
{
    window.show();
    window.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window)) << window.windowTitle().toStdString();
}

// The main window is the stored parent; the user works in an order editor beside it.
TEST(MessageBoxParent, TheWindowTheUserWorksIn)
{
    const EnvGuard env("PIXLANE_TEST_AUTOANSWER", std::nullopt);
    QWidget mainWindow;
    mainWindow.setWindowTitle(QStringLiteral("hlavní okno"));
    QWidget editor;
    editor.setWindowTitle(QStringLiteral("zakázka"));
    TProgressF progress(&mainWindow);
    GuiInteraction ui;
    // The stored parent is the main window in every case, yet the expected owner differs with the
    // active window.
    ui.setParentWidget(&mainWindow);

    struct Case {
        const char *name;
        std::function<void()> arrange;
        QWidget *expected;
    };
    // The owner follows the active window, except that an active progress window passes the box to
    // the window activated before it.
    const Case cases[] = {
        {"editor active", [&] { activate(mainWindow), activate(editor); }, &editor},
        {"main window active", [&] { activate(editor), activate(mainWindow); }, &mainWindow},
        // The progress window only reports on the work the editor started.
        {"progress window over the editor", [&] { activate(editor), activate(progress); }, &editor},
    };
    // Each kind of box is checked after arranging the windows again, because closing the previous
    // box may have moved activation.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        EXPECT_EQ(parentOfBox([&] { ui.warning(QStringLiteral("Pozor")); }), c.expected);
        c.arrange();
        EXPECT_EQ(parentOfBox([&] { ui.askYesNo(QStringLiteral("Smazat?")); }), c.expected);
        // The standard error box, whatever window its caller names.
        c.arrange();
        // showError is handed the main window, yet its box must still go to the window the case
        // expects.
        EXPECT_EQ(parentOfBox([&] { showError(&mainWindow, PixlaneError(QStringLiteral("Chyba"))); }), c.expected);
        // Hidden so the next case starts without the progress window.
        progress.hide();
    }
}

TEST(MessageBoxParent, NeverAHiddenWindow)
{
    const EnvGuard env("PIXLANE_TEST_AUTOANSWER", std::nullopt);
    QWidget hidden;
    QWidget shown;
    activate(shown);
    // A hidden window is passed over in favour of the one that is shown.
    EXPECT_EQ(GuiInteraction::boxParent(&hidden), &shown);
    // Nothing shown at all: the box stands on its own.
    shown.hide();
    // With nothing shown, and also for a null window, the result is null.
    EXPECT_EQ(GuiInteraction::boxParent(&hidden), nullptr);
    EXPECT_EQ(GuiInteraction::boxParent(nullptr), nullptr);
}

// --- paths in a box -----------------------------------------------------------------------

// Shows one box through `call` and returns whether its text lays out each path on one line.
void expectPathsWhole(const std::function<void()> &call, const QStringList &paths)
{
    bool seen = false;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || seen)
            return;
        seen = true;
        // qt_msgbox_label is the object name QMessageBox gives its text label.
        const auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
        if (!label) {
            ADD_FAILURE() << "no label in the box";
        } else {
            for (const QString &path : paths) {
                // The label holds rich text, so characters such as & are escaped, and the path is
                // looked for in escaped form.
                EXPECT_TRUE(label->text().contains(path.toHtmlEscaped())) << label->text().toStdString();
                // The path's line fits the laid-out label, so nothing wraps inside it.
                EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(path)) << path.toStdString();
            }
        }
        QTest::keyClick(box, Qt::Key_Escape);
    });
    poll.start();
    call();
    poll.stop();
    EXPECT_TRUE(seen);
}

TEST(MessageBoxText, PathsAreNeverBroken)
{
    const EnvGuard env("PIXLANE_TEST_AUTOANSWER", std::nullopt);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Folder names with spaces and accented letters, where a word-wrapping layout would otherwise
    // break.
    const QString folder = dir.filePath(QStringLiteral("Dovolená u moře 2024/Chorvatsko a Slovinsko"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // Native separators, so the path is checked in the form the messages show on each platform.
    const QString picture = QDir::toNativeSeparators(folder + QStringLiteral("/DSC 0001 upravená kopie.jpg"));
    QFile file(picture);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // This file exists but is not a picture, while missing is never created.
    file.write("not a picture");
    file.close();
    const QString missing = QDir::toNativeSeparators(folder + QStringLiteral("/DSC 0002 ještě jedna kopie.jpg"));
    GuiInteraction ui;

    // Scoped traces pile up until the end of the scope, so a later failure also lists the earlier
    // traces.
    SCOPED_TRACE("invalid picture");
    expectPathsWhole([&] { ui.error(TArchiv::invalidPictureMessage(picture)); }, {picture});
    SCOPED_TRACE("missing picture");
    expectPathsWhole([&] { ui.error(TArchiv::invalidPictureMessage(missing)); }, {missing});
    SCOPED_TRACE("folder inside a sentence");
    // The replace question mentions the folder inside a sentence, so the folder is the path
    // checked.
    expectPathsWhole([&] { ui.confirmReplace(picture); }, {QDir::toNativeSeparators(folder)});
}

TEST(MessageBoxText, PathsOnTheirOwnLinesOtherTextsAsTheyAre)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("Moje fotky"));
    ASSERT_TRUE(QDir().mkpath(folder));
    struct Case {
        QString text;
        Qt::TextFormat format;
        QString shown; // plain text as shown, for rich text without its markup
    };
    // Texts without a path stay plain and unchanged, even when they contain tags. A path makes the
    // text rich, with each path on a line of its own and a break before and after it. An empty
    // line comes back as a line holding one space.
    const Case cases[] = {
        {QStringLiteral("Opravdu chcete smazat zakázku ?"), Qt::PlainText, QStringLiteral("Opravdu chcete smazat zakázku ?")},
        {QStringLiteral("Strana 1 / 2 a <b>tučně</b>"), Qt::PlainText, QStringLiteral("Strana 1 / 2 a <b>tučně</b>")},
        {QStringLiteral("Soubor je poškozen ! ") + folder + QStringLiteral("/a b.jpg"), Qt::RichText,
         QStringLiteral("Soubor je poškozen !\n") + folder + QStringLiteral("/a b.jpg")},
        {QStringLiteral("Složka ") + folder + QStringLiteral(" již obsahuje soubor „a & b.jpg“."), Qt::RichText,
         QStringLiteral("Složka\n") + folder + QStringLiteral("\njiž obsahuje soubor „a & b.jpg“.")},
        {QStringLiteral("Nelze vytvořit složku ") + folder + QStringLiteral("/nová.\n\nZkuste jinou."), Qt::RichText,
         QStringLiteral("Nelze vytvořit složku\n") + folder + QStringLiteral("/nová.\n \nZkuste jinou.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // Set to AutoText first, so the check proves that boxText writes the format.
        Qt::TextFormat format = Qt::AutoText;
        const QString shown = GuiInteraction::boxText(c.text, &format);
        EXPECT_EQ(format, c.format);
        if (format == Qt::PlainText) {
            EXPECT_EQ(shown, c.shown);
            continue;
        }
        // Parsing the HTML back and taking the plain text removes the markup, leaving the line
        // breaks to compare.
        QTextDocument doc;
        doc.setHtml(shown);
        EXPECT_EQ(doc.toPlainText(), c.shown);
        // Every path is a block of its own that the layout may not wrap.
        int unbroken = 0;
        // nonBreakableLines marks a block that the layout must not wrap; each case must have
        // exactly one, and it must start with the folder.
        for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
            if (b.blockFormat().nonBreakableLines()) {
                ++unbroken;
                EXPECT_TRUE(b.text().startsWith(folder)) << b.text().toStdString();
            }
        EXPECT_EQ(unbroken, 1);
    }
}

// --- one place for every refusal ---------------------------------------------------------

TEST(RunGuarded, ARefusalOrFailureEndsInTheErrorBoxOnce)
{
    // Auto-answer yes turns the error box into a stderr line, which lets the single report be
    // counted.
    const EnvGuard env("PIXLANE_TEST_AUTOANSWER", QByteArray("yes"));
    struct Case {
        const char *name;
        std::function<void()> handler;
        bool ok;
        QString err;
    };
    // A PixlaneError and a std::runtime_error each give one error line carrying the exception's
    // message; a handler that returns normally gives true and no output.
    const Case cases[] = {
        {"refusal", [] { throw PixlaneError(QStringLiteral("Zakázka nemá sběrnu")); }, false,
         "PIXLANE-MESSAGE error: Zakázka nemá sběrnu\n"},
        {"other_failure", [] { throw std::runtime_error("disk I/O error"); }, false,
         "PIXLANE-MESSAGE error: disk I/O error\n"},
        {"success", [] {}, true, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ::testing::internal::CaptureStderr();
        // A null parent is passed because no window is shown.
        const bool ok = runGuarded(nullptr, c.handler);
        const QString err = QString::fromStdString(::testing::internal::GetCapturedStderr());
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(err, c.err);
    }
}

// --- the database-layer check at start ---------------------------------------------------

TEST(DatabaseLayerCheck, VersionsAgainstTwoPointOne)
{
    using V = DatabaseLayer::Verdict;
    // The cases pin down a numeric reading: 10.0 is above 2.1 although it sorts below it as text,
    // and 2.09 counts as below 2.1. An empty or non-numeric version, or no driver at all, gives
    // Missing.
    struct Case {
        bool driver;
        const char *version;
        V verdict;
    };
    // The test main pins a Czech locale: its decimal comma must not change any verdict.
    const Case cases[] = {
        {true, "2.1", V::Usable},  {true, "2.0", V::TooOld},      {true, "3.40.1", V::Usable},
        {true, "2.09", V::TooOld}, {true, "10.0", V::Usable},     {true, "", V::Missing},
        {true, "abc", V::Missing}, {false, "3.40.1", V::Missing},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.version) + (c.driver ? "" : " without driver"));
        EXPECT_EQ(DatabaseLayer::judge(c.driver, QString::fromLatin1(c.version)), c.verdict);
    }
    // check() probes the real environment the tests run in, which must provide a usable layer.
    EXPECT_EQ(DatabaseLayer::check(), V::Usable);
}

} // namespace
