/*
 * Checks the English translation both in its catalogue and on screen. One test runs lupdate over
 * the sources into a temporary .ts, reads it and the main Pixlane_en.ts with readTs, and requires
 * each scanned text to have a finished English entry of matching shape. Another loads the compiled
 * Pixlane.EN from its bytes into a QTranslator and probes known texts. The EnglishWindows fixture
 * installs that translator before any window is built; czechIn shows a window, collects its
 * program texts through programTexts and keeps those with Czech letters, skipping widgets that
 * show data.
 */
#include "AdjustDialogs.h"
#include "DM.h"
#include "Orders.h"
#include "Pictures.h"
#include "ScriptedInteraction.h"
#include "TArchiv.h"
#include "TFZakazka.h"
#include "TMainF.h"
#include "TPrenosF.h"
#include "TPreviewF.h"
#include "TProgressF.h"
#include "TSbernaF.h"
#include "TSetupF.h"
#include "TSplashF.h"
#include "TUpravaF.h"
#include "TestHome.h"
#include "TfRotate.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHash>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTranslator>
#include <QTreeWidget>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <memory>

namespace
{

// key() joins context, source and comment with the 0x1f separator, so "a"+"bc" and "ab"+"c" give
// different keys.
struct Message {
    QString context;
    QString source;
    QString comment;
    QString translation;
    bool finished = false;

    QString key() const { return context + QChar(0x1f) + source + QChar(0x1f) + comment; }
    // Short form for failure lists, without the comment.
    QString shown() const { return context + QStringLiteral(": ") + source; }
};

// The messages of a Qt Linguist file; a file that cannot be read or parsed fails the test.
QList<Message> readTs(const QString &path)
{
    QList<Message> out;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << path.toStdString();
        return out;
    }
    QXmlStreamReader xml(&file);
    QString context;
    // Points into out; it stays valid because out grows only when a message starts, and current
    // then moves to the new last element.
    Message *current = nullptr;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        const auto name = xml.name();
        // A new context clears both its name and the current message, so the next name element is
        // taken as the context's name.
        if (name == QLatin1String("context")) {
            context.clear();
            current = nullptr;
        } else if (name == QLatin1String("name") && !current) {
            context = xml.readElementText();
        } else if (name == QLatin1String("message")) {
            out.append(Message{context, {}, {}, {}, false});
            current = &out.last();
        } else if (current && name == QLatin1String("source")) {
            current->source = xml.readElementText();
        } else if (current && name == QLatin1String("comment")) {
            current->comment = xml.readElementText();
        } else if (current && name == QLatin1String("translation")) {
            const QString type = xml.attributes().value(QLatin1String("type")).toString();
            // IncludeChildElements keeps the text of plural forms held in child elements instead
            // of stopping with an error.
            current->translation = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            // Empty, unfinished, obsolete and vanished translations do not count as finished.
            current->finished = !current->translation.isEmpty() && type != QLatin1String("unfinished") &&
                                type != QLatin1String("obsolete") && type != QLatin1String("vanished");
        }
    }
    // A parse error fails the test, but the messages read so far are still returned.
    if (xml.hasError())
        ADD_FAILURE() << path.toStdString() << ": " << xml.errorString().toStdString();
    return out;
}

QString sourceDir() { return TestHome::sourceDir(); }

QString lupdateProgram()
{
    // First the path given by the build, then Qt's binaries directory, then a fixed system path;
    // the first executable wins, and an empty result means none was found.
    const QStringList candidates = {QStringLiteral(PIXLANE_LUPDATE),
                                    QLibraryInfo::path(QLibraryInfo::BinariesPath) + QStringLiteral("/lupdate"),
                                    QStringLiteral("/usr/lib/qt6/bin/lupdate")};
    for (const QString &c : candidates)
        if (QFileInfo(c).isExecutable())
            return c;
    return {};
}

// What the client shows in English: the main file alone, the one the build compiles into
// Pixlane.EN. A text whose English sits only in a part is not translated yet.
QHash<QString, Message> englishCatalogue()
{
    // Only finished entries are stored, so an unfinished one is reported as missing.
    QHash<QString, Message> byKey;
    const QString dir = sourceDir() + QStringLiteral("/translations/");
    for (const Message &m : readTs(dir + QStringLiteral("Pixlane_en.ts")))
        if (m.finished)
            byKey.insert(m.key(), m);
    return byKey;
}

// Everything a translation must carry over from its source for the program to work:
// the %n placeholders, an accelerator when the source has one, and the blanks and
// line breaks that texts are joined with.
QString shapeProblem(const QString &source, const QString &translation)
{
    // Static so the pattern is compiled once; it matches % followed by digits, so Qt's plural %n
    // is not among them.
    static const QRegularExpression placeholder(QStringLiteral("%(\\d+)"));
    auto placeholders = [](const QString &text) {
        QStringList found;
        for (auto it = placeholder.globalMatch(text); it.hasNext();)
            found << it.next().captured(0);
        // Sorted, so a translation may reorder placeholders but must use each as often: "%1 of %2"
        // against "%2 z %1" passes, "%1 %1" against "%1" fails.
        found.sort();
        return found;
    };
    // "&&" is a literal ampersand and is removed first, so "A && B" has no accelerator while
    // "&Test" has one.
    auto hasAccelerator = [](QString text) { return text.remove(QStringLiteral("&&")).contains(QLatin1Char('&')); };
    auto edge = [](const QString &text) {
        // Pair of (starts with a blank, ends with a blank); an empty text gives (false, false).
        return QPair<bool, bool>(!text.isEmpty() && text.front().isSpace(), !text.isEmpty() && text.back().isSpace());
    };
    if (placeholders(source) != placeholders(translation))
        return QStringLiteral("placeholders differ");
    if (hasAccelerator(source) != hasAccelerator(translation))
        return QStringLiteral("accelerator missing or added");
    if (edge(source) != edge(translation))
        return QStringLiteral("leading or trailing blank differs");
    // Only the number of \n must match, not where they stand.
    if (source.count(QLatin1Char('\n')) != translation.count(QLatin1Char('\n')))
        return QStringLiteral("line breaks differ");
    return {};
}

TEST(EnglishTranslation, EveryTextOfTheSourcesHasAFinishedTranslation)
{
    const QString lupdate = lupdateProgram();
    ASSERT_FALSE(lupdate.isEmpty()) << "lupdate not found (package qt6-l10n-tools)";
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString probe = tmp.filePath(QStringLiteral("probe.ts"));
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    // -locations none keeps file positions out of the probe; Czech source, English target, the
    // whole src tree scanned into probe.ts.
    p.start(lupdate, {QStringLiteral("-silent"), QStringLiteral("-locations"), QStringLiteral("none"),
                      QStringLiteral("-source-language"), QStringLiteral("cs"), QStringLiteral("-target-language"),
                      QStringLiteral("en"), sourceDir() + QStringLiteral("/src"), QStringLiteral("-ts"), probe});
    // Allows up to 180 s for the scan.
    ASSERT_TRUE(p.waitForFinished(180000)) << "lupdate did not finish";
    ASSERT_EQ(p.exitCode(), 0) << p.readAll().toStdString();

    const QList<Message> found = readTs(probe);
    // Sanity: the sources do carry translatable texts, so an empty scan is a broken scan.
    ASSERT_GT(found.size(), 100);

    const QHash<QString, Message> english = englishCatalogue();
    QStringList missing;
    QStringList malformed;
    for (const Message &m : found) {
        // Looked up by context, source and comment together, so the same text in another context
        // needs its own entry.
        const auto it = english.constFind(m.key());
        if (it == english.constEnd()) {
            missing << m.shown();
            continue;
        }
        // Only the shape is checked, not the wording.
        const QString problem = shapeProblem(m.source, it->translation);
        if (!problem.isEmpty())
            malformed << m.shown() + QStringLiteral(" -> ") + it->translation + QStringLiteral(" (") + problem +
                             QLatin1Char(')');
    }
    EXPECT_TRUE(missing.isEmpty()) << "Texts without an English translation (run scripts/update-translations and "
                                      "translate them in translations/Pixlane_en.ts):\n"
                                   << missing.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(malformed.isEmpty()) << malformed.join(QLatin1Char('\n')).toStdString();
}

QByteArray compiledEnglish()
{
    // The path comes from the build's PIXLANE_TRANSLATION_EN; empty bytes mean the file could not
    // be opened.
    QFile f(QStringLiteral(PIXLANE_TRANSLATION_EN));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

TEST(EnglishTranslation, CompiledFileLoadsFromItsBytes)
{
    EXPECT_EQ(QFileInfo(QStringLiteral(PIXLANE_TRANSLATION_EN)).fileName(), QStringLiteral("Pixlane.EN"));
    const QByteArray bytes = compiledEnglish();
    ASSERT_FALSE(bytes.isEmpty()) << PIXLANE_TRANSLATION_EN;
    QTranslator t;
    // Loads from memory rather than from a path, the way bytes held inside the program are loaded.
    ASSERT_TRUE(t.load(reinterpret_cast<const uchar *>(bytes.constData()), int(bytes.size())));
    EXPECT_EQ(t.translate("TMainF", "Nová zakázka"), QStringLiteral("New order"));
    EXPECT_EQ(t.translate("Orders", "Nelze potvrdit zakázku bez souborů !"),
              QStringLiteral("The order cannot be confirmed without files!"));
    // The catalogue's texts are picked by this code.
    EXPECT_EQ(t.translate("Language", "CZ", "language code of the catalogue texts (jazyk)"), QStringLiteral("EN"));
}

// --- the windows in English -------------------------------------------------------------------

const QRegularExpression &czechLetters()
{
    // Lower and upper case letters with Czech diacritics; a Czech word written without them is not
    // caught.
    static const QRegularExpression re(QStringLiteral("[ěščřžýáíéůúťďňóĚŠČŘŽÝÁÍÉŮÚŤĎŇÓ]"));
    return re;
}

// Widgets that show data (catalogue descriptions, collection points and their places,
// prices, names of files): their contents are the service's or the user's, not the program's.
bool showsData(const QObject *o)
{
    // An object is skipped if it or any ancestor has one of these names, so children of a data
    // widget are skipped too.
    static const QStringList dataWidgets = {
        QStringLiteral("LookPrace"), QStringLiteral("LookPraceSoubor"), QStringLiteral("lbCena"),
        QStringLiteral("lbKooperant"), QStringLiteral("lbNazev"), QStringLiteral("lbUlice"),
        QStringLiteral("lbMesto"), QStringLiteral("lbTelefon"), QStringLiteral("cbKraj"),
        QStringLiteral("cbOkres"), QStringLiteral("cbObec"), QStringLiteral("cbSberna"),
        QStringLiteral("cbSbernaList"), QStringLiteral("lbFile"),
    };
    for (; o; o = o->parent())
        if (dataWidgets.contains(o->objectName()))
            return true;
    return false;
}

// The CD option's caption ends with the charge in the service's money pattern (" (50.00 Kč)").
QString withoutData(const QObject *o, const QString &text)
{
    // For cbVypaleni only the part before the last " (" is kept; a text without it stays as it is.
    if (o->objectName() == QLatin1String("cbVypaleni")) {
        const qsizetype charge = text.lastIndexOf(QStringLiteral(" ("));
        return charge < 0 ? text : text.left(charge);
    }
    return text;
}

// Every program text a window shows: captions, menus, buttons, labels, tabs, group
// titles, column headers and tool tips, each with the object that shows it.
QStringList programTexts(QWidget *window)
{
    QStringList texts;
    // Each entry reads "ClassName [objectName]: text" so a failure points at the widget; empty
    // texts and data widgets are dropped.
    auto add = [&texts](const QObject *o, const QString &text) {
        if (!text.isEmpty() && !showsData(o))
            texts << QStringLiteral("%1 [%2]: %3")
                         .arg(QString::fromLatin1(o->metaObject()->className()), o->objectName(),
                              withoutData(o, text));
    };
    QList<QWidget *> widgets = window->findChildren<QWidget *>();
    // findChildren does not include the window itself, so it is put first for its title and tool
    // tip.
    widgets.prepend(window);
    for (QWidget *w : widgets) {
        if (w->isWindow())
            add(w, w->windowTitle());
        add(w, w->toolTip());
        if (auto *l = qobject_cast<QLabel *>(w))
            add(l, l->text());
        if (auto *b = qobject_cast<QAbstractButton *>(w))
            add(b, b->text());
        if (auto *g = qobject_cast<QGroupBox *>(w))
            add(g, g->title());
        if (auto *m = qobject_cast<QMenu *>(w))
            add(m, m->title());
        if (auto *e = qobject_cast<QLineEdit *>(w))
            add(e, e->placeholderText());
        if (auto *c = qobject_cast<QComboBox *>(w))
            for (int i = 0; i < c->count(); ++i)
                add(c, c->itemText(i));
        if (auto *t = qobject_cast<QTabWidget *>(w))
            for (int i = 0; i < t->count(); ++i)
                add(t, t->tabText(i));
        // Header texts come from the model, covering views with any model; a QTreeWidget's headers
        // are also read from its header item below, so they may appear twice.
        if (auto *v = qobject_cast<QAbstractItemView *>(w); v && v->model())
            for (int c = 0; c < v->model()->columnCount(); ++c)
                add(v, v->model()->headerData(c, Qt::Horizontal).toString());
        if (auto *tree = qobject_cast<QTreeWidget *>(w))
            for (int c = 0; c < tree->columnCount(); ++c)
                add(tree, tree->headerItem()->text(c));
    }
    // Actions are not widgets, so menu and toolbar entries are gathered separately: text, tool tip
    // and status tip.
    for (QAction *a : window->findChildren<QAction *>()) {
        add(a, a->text());
        add(a, a->toolTip());
        add(a, a->statusTip());
    }
    return texts;
}

QStringList czechOnly(const QStringList &texts)
{
    QStringList out;
    for (const QString &t : texts)
        if (t.contains(czechLetters()))
            out << t;
    return out;
}

// The client as an English-speaking customer starts it: the translation installed
// before any window exists, on a demo home with an order that has a picture.
class EnglishWindows : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // bytes is a member because QTranslator::load from memory does not copy the data; declared
        // before english, it is destroyed after it.
        bytes = compiledEnglish();
        ASSERT_FALSE(bytes.isEmpty());
        ASSERT_TRUE(english.load(reinterpret_cast<const uchar *>(bytes.constData()), int(bytes.size())));
        // Installed before any window is built, so texts set at construction are already
        // translated.
        QCoreApplication::installTranslator(&english);
        dm = home.startDm(ui);
        archiv = std::make_unique<TArchiv>(*dm);
        orders = std::make_unique<Orders>(*dm, *archiv);
    }
    // Removed so later tests in the same process run without the English translator.
    void TearDown() override { QCoreApplication::removeTranslator(&english); }

    int orderWithPicture()
    {
        // A normal order row inserted directly, then a 60×40 picture written to the temporary
        // directory and added to it; AddPicture must return a positive value.
        const int id = insertRow(dm->userDb(), QStringLiteral("zakazka"),
                                 {{"Kooperant", "LUM-101"}, {"Prace", 102}, {"Typ", Orders::Normal}});
        const QString picture = Pictures::write(pictures.filePath(QStringLiteral("p1.jpg")), 60, 40);
        EXPECT_GT(orders->AddPicture(id, picture, 0, 102, 1, 0), 0);
        return id;
    }

    // Shows the window, lets it fill itself and returns what of it is still Czech.
    QStringList czechIn(QWidget &window)
    {
        window.show();
        // One round of events only; work queued further than that is not waited for.
        QCoreApplication::processEvents();
        const QStringList texts = programTexts(&window);
        // An empty list would mean nothing was collected and would pass the Czech check without
        // testing anything.
        EXPECT_FALSE(texts.isEmpty());
        window.hide();
        return czechOnly(texts);
    }

    QByteArray bytes;
    QTranslator english;
    TestHome home;
    ScriptedInteraction ui;
    std::unique_ptr<TDM> dm;
    std::unique_ptr<TArchiv> archiv;
    std::unique_ptr<Orders> orders;
    QTemporaryDir pictures;
};

TEST_F(EnglishWindows, MainWindowAndOrderEditorShowNoCzech)
{
    const int id = orderWithPicture();
    TMainF main;
    main.setDataModule(dm.get());
    main.setOrders(orders.get());
    main.setArchive(archiv.get());
    // czechIn runs a second time only to print what was found.
    EXPECT_TRUE(czechIn(main).isEmpty()) << czechIn(main).join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(main.windowTitle(), QStringLiteral("Lumora - Offline client for preparing orders for the virtual collection point"));

    auto editor = std::make_unique<TFZakazka>(*dm, *archiv, *orders);
    editor->setOrderID(id);
    const QStringList inEditor = czechIn(*editor);
    EXPECT_TRUE(inEditor.isEmpty()) << inEditor.join(QLatin1Char('\n')).toStdString();
}

TEST_F(EnglishWindows, SettingsTransferAndSmallWindowsShowNoCzech)
{
    TSetupF setup(*dm);
    TPrenosF transfer(*dm);
    TSbernaF chooser(*dm, QString());
    TPreviewF preview;
    TProgressF progress;
    TSplashF about;
    TfRotate rotate;
    TUpravaF editor(ui);
    // An uninitialised 40×30 image is enough input for the adjust dialogs, whose texts alone are
    // checked.
    const QImage picture(40, 30, QImage::Format_RGB32);
    AdjustDialog colours(picture, AdjustDialog::Kind::Colour);
    AdjustDialog effects(picture, AdjustDialog::Kind::Effects);
    // Each window is shown, read and hidden in turn; SCOPED_TRACE names its class in any failure.
    QWidget *const windows[] = {&setup, &transfer, &chooser, &preview, &progress, &about, &rotate, &editor, &colours, &effects};
    for (QWidget *w : windows) {
        SCOPED_TRACE(w->metaObject()->className());
        const QStringList found = czechIn(*w);
        EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char('\n')).toStdString();
    }
}

} // namespace
