/*
 * Tests choosing and loading a client translation: which files in a home folder become language
 * menu items, how item names map to abbreviations, how a choice is stored in settings, and how a
 * ClientTranslation object loads the chosen file or falls back to Czech. Fixture catalogues are
 * read from the test translations directory and copied into a temporary home folder. SetUp sends
 * settings to a folder of the test's own, so every test starts with no stored choice.
 * ClientTranslation installs its translators for as long as it lives, so the tests check
 * languageCode() and Qt's button text both inside and after its scope.
 */
#include "Languages.h"
#include "LanguageCode.h"
#include "ScriptedInteraction.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{

// Reads the whole compiled fixture catalogue for the given language. A failed open is only a
// non-fatal expectation, and the caller then gets an empty array.
QByteArray fixtureTranslation(const char *language)
{
    QFile f(QStringLiteral(PIXLANE_TEST_TRANSLATIONS_DIR "/fixture_%1.qm").arg(QLatin1String(language)));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
    return f.readAll();
}

// Truncates any existing file. ASSERT_TRUE in a void helper returns only from this helper, so the
// calling test goes on after a failed open.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(bytes);
}

// The Czech client's own texts and Qt's Czech buttons, or the fixture's English.
QString catalogueLanguage()
{
    return languageCode();
}
QString qtYes()
{
    // "&Yes" in the QPlatformTheme context is the text of Qt's standard Yes button. Its
    // translation shows which Qt catalogue is installed: "&Ano" with the Czech one, the source
    // text with none or the English one.
    return QCoreApplication::translate("QPlatformTheme", "&Yes");
}

// A home folder for translation files, and the settings kept in a folder of the test's own.
class LanguageFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Both the native and the INI user-scope paths point at settingsDir, so whichever format
        // the choice is stored in, it lands inside this test's temporary folder.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir.path());
        // The home folder is a subfolder of dir, so a file one level above it can only be named
        // through "../". EveryFaultFallsBackToCzech relies on this.
        ASSERT_TRUE(QDir().mkpath(folder()));
    }
    // The trailing slash lets callers append a bare file name.
    QString folder() const { return dir.path() + QStringLiteral("/home/"); }
    void touch(const QString &name) { writeFile(folder() + name, "x"); }

    QTemporaryDir dir;
    QTemporaryDir settingsDir;
};

// A bare program name and a ".qm" name are not translation files, so a folder holding only these
// gives no candidates and no menu items.
TEST_F(LanguageFiles, NoTranslationFileNoItems)
{
    touch(QStringLiteral("Pixlane"));
    touch(QStringLiteral("Pixlane.qm"));
    EXPECT_TRUE(Languages::Candidates(folder()).isEmpty());
    EXPECT_TRUE(Languages::MenuItems(folder()).isEmpty());
}

// The language as a whole before its countries, languages by their number (Czech 5,
// German 7, English 9), only exact names of regular files.
TEST_F(LanguageFiles, ItemsInTheOrderOfLanguagesAndCountries)
{
    // Only six of these ten files appear below. The lowercase "de", the unknown "XX", the ".qm"
    // suffix, the four-letter "ENGL" and the folder "Pixlane.FR" are all left out.
    for (const char *name : {"Pixlane.ENG", "Pixlane.DES", "Pixlane.EN", "Pixlane.DEU", "Pixlane.DE",
                             "Pixlane.CS", "Pixlane.de", "Pixlane.XX", "Pixlane.EN.qm", "Pixlane.ENGL"})
        touch(QLatin1String(name));
    ASSERT_TRUE(QDir().mkpath(folder() + QStringLiteral("Pixlane.FR")));

    struct Expected {
        const char *name, *caption;
        QLocale locale;
    };
    // The built-in default comes first. Every other item is named after its abbreviation plus "1";
    // for example, "Pixlane.DES" gives DES1 with the caption "German (Switzerland)" and a
    // German/Switzerland locale.
    const Expected expected[] = {
        {"Dflt1", "[default]", QLocale(QLocale::Czech, QLocale::CzechRepublic)},
        {"CS1", "Czech", QLocale(QLocale::Czech)},
        {"DE1", "German", QLocale(QLocale::German)},
        {"DEU1", "German (Germany)", QLocale(QLocale::German, QLocale::Germany)},
        {"DES1", "German (Switzerland)", QLocale(QLocale::German, QLocale::Switzerland)},
        {"EN1", "English", QLocale(QLocale::English)},
        {"ENG1", "English (United Kingdom)", QLocale(QLocale::English, QLocale::UnitedKingdom)},
    };
    const QList<Languages::Candidate> items = Languages::MenuItems(folder());
    ASSERT_EQ(items.size(), qsizetype(std::size(expected)));
    for (qsizetype i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(items[i].name, QLatin1String(expected[i].name));
        EXPECT_EQ(items[i].caption, QString::fromUtf8(expected[i].caption));
        EXPECT_EQ(items[i].locale, expected[i].locale);
        // Each item's abbreviation field must agree with abbreviationOfItem on its name, so DES1
        // carries "DES".
        EXPECT_EQ(items[i].abbreviation, Languages::abbreviationOfItem(items[i].name));
    }
}

TEST(LanguageNames, ValidAbbreviationsAndItemNames)
{
    // Valid abbreviations are two or three letters in either case. The bad ones have one or four
    // characters, digits, spaces, slashes, dots or a ".qm" suffix, or are empty.
    for (const char *good : {"EN", "ENG", "en", "Des"})
        EXPECT_TRUE(Languages::isValidAbbreviation(QLatin1String(good))) << good;
    for (const char *bad :
         {"", "E", "ENGL", "E1", "E N", "../", "EN/", "E.", ".EN", "EN.qm", "..", "\xc3\x89N"})
        EXPECT_FALSE(Languages::isValidAbbreviation(QString::fromUtf8(bad))) << bad;

    EXPECT_EQ(Languages::abbreviationOfItem(QStringLiteral("EN1")), QStringLiteral("EN"));
    EXPECT_EQ(Languages::abbreviationOfItem(QStringLiteral("DES1")), QStringLiteral("DES"));
    // The default item has no abbreviation and maps to a null string.
    EXPECT_EQ(Languages::abbreviationOfItem(QStringLiteral("Dflt1")), QString());
}

TEST_F(LanguageFiles, ChoosingStoresTheAbbreviationAndAsksForARestart)
{
    ScriptedInteraction ui;
    // Choosing DES1 stores "DES". Choosing Dflt1 stores an empty value, but the key
    // Translation/Abbreviation stays present rather than being removed. Each choice shows one
    // information message asking for a restart, so two choices give two messages.
    Languages::ChooseLanguage(QStringLiteral("DES1"), ui);
    EXPECT_EQ(Languages::storedChoice(), QStringLiteral("DES"));
    Languages::ChooseLanguage(QStringLiteral("Dflt1"), ui);
    EXPECT_EQ(Languages::storedChoice(), QString());
    EXPECT_TRUE(QSettings(QStringLiteral("ORVANE"), QStringLiteral("Pixlane"))
                    .contains(QStringLiteral("Translation/Abbreviation")));
    EXPECT_EQ(ui.texts(QStringLiteral("information")),
              QStringList({QStringLiteral("Restart this program"), QStringLiteral("Restart this program")}));
}

TEST_F(LanguageFiles, StoredChoiceLoadsItsFileForTheLifeOfTheObject)
{
    writeFile(folder() + QStringLiteral("Pixlane.EN"), fixtureTranslation("en"));
    // ClientTranslation built from the folder alone reads back the abbreviation that storeChoice
    // wrote.
    Languages::storeChoice(QStringLiteral("EN"));
    {
        const ClientTranslation translation(folder());
        EXPECT_EQ(translation.outcome(), ClientTranslation::Outcome::Loaded);
        EXPECT_EQ(translation.abbreviation(), QStringLiteral("EN"));
        EXPECT_EQ(translation.locale().language(), QLocale::English);
        EXPECT_EQ(catalogueLanguage(), QStringLiteral("EN"));
        // Qt's buttons in English too, not Czech.
        EXPECT_TRUE(translation.qtTranslationInstalled());
        EXPECT_EQ(qtYes(), QStringLiteral("&Yes"));
    }
    // Once the object is destroyed, its translators are gone: the client texts are Czech again,
    // and the Yes button shows its source text.
    EXPECT_EQ(catalogueLanguage(), QStringLiteral("CZ"));
    EXPECT_EQ(qtYes(), QStringLiteral("&Yes"));
}

// Whatever goes wrong with the choice or its file, the program runs in Czech with
// Czech buttons, and only the exact file "Pixlane." + abbreviation is ever read.
TEST_F(LanguageFiles, EveryFaultFallsBackToCzech)
{
    // Decoys hold the German catalogue under near-miss names. If any of them were read, the "DE"
    // cases below would load German instead of reporting Missing.
    const QByteArray english = fixtureTranslation("en");
    const QByteArray german = fixtureTranslation("de");
    // Names a loader with fallbacks would take instead of a missing Pixlane.DE.
    for (const char *decoy : {"Pixlane", "Pixlane.qm", "Pixlane.DE.qm", "Pixlane.DE_DE"})
        writeFile(folder() + QLatin1String(decoy), german);
    writeFile(folder() + QStringLiteral("Pixlane.EN.qm"), english);
    // A valid English catalogue one folder up is reachable only as "../Pixlane.EN", and that
    // choice must be rejected as invalid.
    writeFile(dir.path() + QStringLiteral("/Pixlane.EN"), english);
    // GAR holds 4096 bytes that are no catalogue, and EMP is empty. CUT and HDR are truncated
    // copies of a real catalogue, half of it and its first 16 bytes. All four must come out
    // Damaged.
    writeFile(folder() + QStringLiteral("Pixlane.GAR"), QByteArray(4096, '\x5a'));
    writeFile(folder() + QStringLiteral("Pixlane.EMP"), QByteArray());
    writeFile(folder() + QStringLiteral("Pixlane.CUT"), english.left(english.size() / 2));
    writeFile(folder() + QStringLiteral("Pixlane.HDR"), english.left(16));
    ASSERT_TRUE(QDir().mkpath(folder() + QStringLiteral("Pixlane.DIR")));
    // mkfifo creates a named pipe with owner-only permissions. Its expected outcome below is
    // Missing, like the folder DIR.
    ASSERT_EQ(mkfifo(QFile::encodeName(folder() + QStringLiteral("Pixlane.FIF")).constData(), 0600), 0);

    using O = ClientTranslation::Outcome;
    struct Case {
        const char *choice;
        O outcome;
    };
    // An empty choice is BuiltIn. A valid abbreviation without a regular file of exactly that name
    // is Missing; this includes lowercase "de", since "Pixlane.de" does not exist here. A file
    // that does not read as a catalogue is Damaged. Anything that is not a valid abbreviation is
    // InvalidChoice.
    const Case cases[] = {
        {"", O::BuiltIn},
        {"DE", O::Missing},
        {"de", O::Missing},
        {"FR", O::Missing},
        {"DIR", O::Missing},
        {"FIF", O::Missing}, // a FIFO is never opened for reading, which would block
        {"GAR", O::Damaged},
        {"EMP", O::Damaged},
        {"CUT", O::Damaged},
        {"HDR", O::Damaged},
        {"EN.qm", O::InvalidChoice},
        {"../Pixlane.EN", O::InvalidChoice},
        {"E", O::InvalidChoice},
        {"ENGL", O::InvalidChoice},
        {"E/", O::InvalidChoice},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.choice);
        // The choice is passed in directly here, so the stored setting plays no part.
        const ClientTranslation translation(folder(), QString::fromUtf8(c.choice));
        EXPECT_EQ(translation.outcome(), c.outcome);
        // In every fault the object reports no abbreviation and the Czech (Czech Republic) locale.
        // It also leaves Czech client texts and Czech Qt buttons installed.
        EXPECT_EQ(translation.abbreviation(), QString());
        EXPECT_EQ(translation.locale(), QLocale(QLocale::Czech, QLocale::CzechRepublic));
        EXPECT_EQ(catalogueLanguage(), QStringLiteral("CZ"));
        EXPECT_EQ(qtYes(), QStringLiteral("&Ano"));
    }
}

TEST_F(LanguageFiles, AFileOfAnotherNameIsLoadedOnlyByItsOwnName)
{
    // In contrast to the decoys above, the exact name "Pixlane.DE" is found and loaded, giving the
    // German locale and the client language code "DE".
    writeFile(folder() + QStringLiteral("Pixlane.DE"), fixtureTranslation("de"));
    const ClientTranslation translation(folder(), QStringLiteral("DE"));
    EXPECT_EQ(translation.outcome(), ClientTranslation::Outcome::Loaded);
    EXPECT_EQ(translation.locale().language(), QLocale::German);
    EXPECT_EQ(catalogueLanguage(), QStringLiteral("DE"));
}

} // namespace
