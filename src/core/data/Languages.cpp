/*
 * Finds the translation files the client can offer, keeps the user's choice in the client's
 * settings, and loads the chosen translation into a running program. A static table of languages
 * and their country abbreviations drives two things: Candidates(), which probes the folder for
 * each abbreviation to build menu items, and lookUp(), which maps an abbreviation back to a
 * QLocale. ChooseLanguage() only writes the setting. ClientTranslation reads it on construction,
 * validates it, reads the file's bytes itself and installs the translator, then installs Qt's own
 * translation for the resulting locale. Its destructor removes whatever was installed.
 */
#include "Languages.h"

#include "Home.h"

#include "FileNames.h"
#include "Interaction.h"
#include "PixlaneError.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QSet>
#include <QSettings>

#include <vector>

namespace
{

// The languages a translation may be made for, numbered as Windows numbers its primary
// languages (the numbers set the menu's order), with the three-letter abbreviations
// Windows gives them: the language as a whole, then its countries in Windows' order of
// sublanguages. The two-letter abbreviation of a language is the first two letters of
// its own three-letter one (CSY gives CS), as translation files have always been named.
struct Country {
    // The three-letter abbreviation of one country's variant of the language.
    const char *abbreviation;
    QLocale::Territory territory;
};
struct Language {
    // The number languageNumbered() searches for; Candidates() walks these in ascending order.
    int number;
    QLocale::Language language;
    // Three letters; the first two form the language-wide abbreviation that Candidates() and
    // lookUp() use.
    const char *abbreviation;
    std::vector<Country> countries;
};

const std::vector<Language> &languageTable()
{
    // Built once, on the first call. Because Candidates() walks numbers, the order of entries does
    // not decide the menu.
    static const std::vector<Language> table = {
        {0x01,
         QLocale::Arabic,
         "ARA",
         {{"ARA", QLocale::SaudiArabia},
          {"ARI", QLocale::Iraq},
          {"ARE", QLocale::Egypt},
          {"ARL", QLocale::Libya},
          {"ARG", QLocale::Algeria},
          {"ARM", QLocale::Morocco},
          {"ART", QLocale::Tunisia},
          {"ARO", QLocale::Oman},
          {"ARY", QLocale::Yemen},
          {"ARS", QLocale::Syria},
          {"ARJ", QLocale::Jordan},
          {"ARB", QLocale::Lebanon},
          {"ARK", QLocale::Kuwait},
          {"ARU", QLocale::UnitedArabEmirates},
          {"ARH", QLocale::Bahrain},
          {"ARQ", QLocale::Qatar}}},
        {0x02, QLocale::Bulgarian, "BGR", {{"BGR", QLocale::Bulgaria}}},
        {0x03, QLocale::Catalan, "CAT", {{"CAT", QLocale::Spain}}},
        {0x04,
         QLocale::Chinese,
         "CHS",
         {{"CHT", QLocale::Taiwan},
          {"CHS", QLocale::China},
          {"ZHH", QLocale::HongKong},
          {"ZHI", QLocale::Singapore},
          {"ZHM", QLocale::Macao}}},
        {0x05, QLocale::Czech, "CSY", {{"CSY", QLocale::CzechRepublic}}},
        {0x06, QLocale::Danish, "DAN", {{"DAN", QLocale::Denmark}}},
        {0x07,
         QLocale::German,
         "DEU",
         {{"DEU", QLocale::Germany},
          {"DES", QLocale::Switzerland},
          {"DEA", QLocale::Austria},
          {"DEL", QLocale::Luxembourg},
          {"DEC", QLocale::Liechtenstein}}},
        {0x08, QLocale::Greek, "ELL", {{"ELL", QLocale::Greece}}},
        {0x09,
         QLocale::English,
         "ENU",
         {{"ENU", QLocale::UnitedStates},
          {"ENG", QLocale::UnitedKingdom},
          {"ENA", QLocale::Australia},
          {"ENC", QLocale::Canada},
          {"ENZ", QLocale::NewZealand},
          {"ENI", QLocale::Ireland},
          {"ENS", QLocale::SouthAfrica},
          {"ENJ", QLocale::Jamaica}}},
        {0x0a,
         QLocale::Spanish,
         "ESP",
         {{"ESP", QLocale::Spain},
          {"ESM", QLocale::Mexico},
          {"ESN", QLocale::Spain},
          {"ESG", QLocale::Guatemala},
          {"ESC", QLocale::CostaRica},
          {"ESA", QLocale::Panama},
          {"ESD", QLocale::DominicanRepublic},
          {"ESV", QLocale::Venezuela},
          {"ESO", QLocale::Colombia},
          {"ESR", QLocale::Peru},
          {"ESS", QLocale::Argentina},
          {"ESF", QLocale::Ecuador},
          {"ESL", QLocale::Chile},
          {"ESY", QLocale::Uruguay},
          {"ESZ", QLocale::Paraguay},
          {"ESB", QLocale::Bolivia},
          {"ESE", QLocale::ElSalvador},
          {"ESH", QLocale::Honduras},
          {"ESI", QLocale::Nicaragua},
          {"ESU", QLocale::PuertoRico}}},
        {0x0b, QLocale::Finnish, "FIN", {{"FIN", QLocale::Finland}}},
        {0x0c,
         QLocale::French,
         "FRA",
         {{"FRA", QLocale::France},
          {"FRB", QLocale::Belgium},
          {"FRC", QLocale::Canada},
          {"FRS", QLocale::Switzerland},
          {"FRL", QLocale::Luxembourg},
          {"FRM", QLocale::Monaco}}},
        {0x0d, QLocale::Hebrew, "HEB", {{"HEB", QLocale::Israel}}},
        {0x0e, QLocale::Hungarian, "HUN", {{"HUN", QLocale::Hungary}}},
        {0x0f, QLocale::Icelandic, "ISL", {{"ISL", QLocale::Iceland}}},
        {0x10, QLocale::Italian, "ITA", {{"ITA", QLocale::Italy}, {"ITS", QLocale::Switzerland}}},
        {0x11, QLocale::Japanese, "JPN", {{"JPN", QLocale::Japan}}},
        {0x12, QLocale::Korean, "KOR", {{"KOR", QLocale::SouthKorea}}},
        {0x13, QLocale::Dutch, "NLD", {{"NLD", QLocale::Netherlands}, {"NLB", QLocale::Belgium}}},
        {0x14, QLocale::NorwegianBokmal, "NOR", {{"NOR", QLocale::Norway}}},
        {0x15, QLocale::Polish, "PLK", {{"PLK", QLocale::Poland}}},
        {0x16, QLocale::Portuguese, "PTB", {{"PTB", QLocale::Brazil}, {"PTG", QLocale::Portugal}}},
        {0x18, QLocale::Romanian, "ROM", {{"ROM", QLocale::Romania}}},
        {0x19, QLocale::Russian, "RUS", {{"RUS", QLocale::Russia}}},
        {0x1a, QLocale::Croatian, "HRV", {{"HRV", QLocale::Croatia}}},
        {0x1b, QLocale::Slovak, "SKY", {{"SKY", QLocale::Slovakia}}},
        {0x1c, QLocale::Albanian, "SQI", {{"SQI", QLocale::Albania}}},
        {0x1d, QLocale::Swedish, "SVE", {{"SVE", QLocale::Sweden}, {"SVF", QLocale::Finland}}},
        {0x1e, QLocale::Thai, "THA", {{"THA", QLocale::Thailand}}},
        {0x1f, QLocale::Turkish, "TRK", {{"TRK", QLocale::Turkey}}},
        {0x20, QLocale::Urdu, "URD", {{"URD", QLocale::Pakistan}, {"URI", QLocale::India}}},
        {0x21, QLocale::Indonesian, "IND", {{"IND", QLocale::Indonesia}}},
        {0x22, QLocale::Ukrainian, "UKR", {{"UKR", QLocale::Ukraine}}},
        {0x23, QLocale::Belarusian, "BEL", {{"BEL", QLocale::Belarus}}},
        {0x24, QLocale::Slovenian, "SLV", {{"SLV", QLocale::Slovenia}}},
        {0x25, QLocale::Estonian, "ETI", {{"ETI", QLocale::Estonia}}},
        {0x26, QLocale::Latvian, "LVI", {{"LVI", QLocale::Latvia}}},
        {0x27, QLocale::Lithuanian, "LTH", {{"LTH", QLocale::Lithuania}}},
        {0x29, QLocale::Persian, "FAR", {{"FAR", QLocale::Iran}}},
        {0x2a, QLocale::Vietnamese, "VIT", {{"VIT", QLocale::Vietnam}}},
        {0x2b, QLocale::Armenian, "HYE", {{"HYE", QLocale::Armenia}}},
        {0x2c, QLocale::Azerbaijani, "AZE", {{"AZE", QLocale::Azerbaijan}}},
        {0x2d, QLocale::Basque, "EUQ", {{"EUQ", QLocale::Spain}}},
        {0x2f, QLocale::Macedonian, "MKI", {{"MKI", QLocale::Macedonia}}},
        {0x36, QLocale::Afrikaans, "AFK", {{"AFK", QLocale::SouthAfrica}}},
        {0x37, QLocale::Georgian, "KAT", {{"KAT", QLocale::Georgia}}},
        {0x38, QLocale::Faroese, "FOS", {{"FOS", QLocale::FaroeIslands}}},
        {0x39, QLocale::Hindi, "HIN", {{"HIN", QLocale::India}}},
        {0x3e, QLocale::Malay, "MSL", {{"MSL", QLocale::Malaysia}, {"MSB", QLocale::Brunei}}},
        {0x3f, QLocale::Kazakh, "KKZ", {{"KKZ", QLocale::Kazakhstan}}},
    };
    return table;
}

// Linear search; returns nullptr for numbers that have no entry, such as the gaps between 0x16 and
// 0x18.
const Language *languageNumbered(int number)
{
    for (const Language &l : languageTable())
        if (l.number == number)
            return &l;
    return nullptr;
}

// The language's name without anything in brackets after it.
QString languageName(QLocale::Language language)
{
    QString name = QLocale::languageToString(language);
    // Cuts at the first "(" and trims the rest, so only the plain language name is kept.
    const qsizetype bracket = name.indexOf(QLatin1Char('('));
    if (bracket >= 0)
        name.truncate(bracket);
    return name.trimmed();
}

// The language and country of one abbreviation of the table; false when it has none.
bool lookUp(const QString &abbreviation, QLocale *locale)
{
    for (const Language &l : languageTable()) {
        // Per language, the two-letter language-wide abbreviation is tried before its countries,
        // case-insensitively. "CS" gives QLocale(Czech), and "des" gives German in Switzerland.
        // When an abbreviation appears more than once, the first entry in table order wins.
        if (abbreviation.compare(QString::fromLatin1(l.abbreviation).left(2), Qt::CaseInsensitive) == 0) {
            *locale = QLocale(l.language);
            return true;
        }
        for (const Country &c : l.countries)
            if (abbreviation.compare(QLatin1String(c.abbreviation), Qt::CaseInsensitive) == 0) {
                *locale = QLocale(l.language, c.territory);
                return true;
            }
    }
    return false;
}

// The key within the client's settings that holds the stored abbreviation.
const char *const kSettingsKey = "Translation/Abbreviation";

// The client's own settings, also when pixlane-cli or another program of the suite asks.
const char *const kOrganisation = "ORVANE";
// Fixed names, so every program of the suite reads and writes the same settings store whatever its
// own application name.
const char *const kApplication = "Pixlane";

} // namespace

namespace Languages
{

QString defaultItemName()
{
    return QStringLiteral("Dflt1");
}

QString translationFile(const QString &folder, const QString &abbreviation)
{
    const QString own = folder + QStringLiteral("Pixlane.") + abbreviation;
    // The file in the folder wins whenever it exists. Without an application instance there is no
    // program folder to find shared data from, so the own path is returned even if it is absent.
    if (QFileInfo::exists(own) || !QCoreApplication::instance())
        return own;
    // A system install keeps its translations with its other installed data, not in
    // each user's home.
    const QString shared = Home::sharedDataFolder(QCoreApplication::applicationDirPath());
    if (!shared.isEmpty()) {
        const QString installed = shared + QStringLiteral("Pixlane.") + abbreviation;
        if (QFileInfo(installed).isFile())
            return installed;
    }
    // Falls back to the own path even when it does not exist, so callers must still test the
    // result.
    return own;
}

QList<Candidate> Candidates(const QString &folder)
{
    QList<Candidate> items;
    QSet<QString> added;
    // Ascending numbers give the menu's order; numbers without a table entry are skipped.
    for (int p = 1; p <= 63; ++p) {
        const Language *language = languageNumbered(p);
        if (!language)
            continue;
        const QString name = languageName(language->language);
        QString answer = QString::fromLatin1(language->abbreviation);
        // Step 0 tries the two-letter language abbreviation, and step k tries country k-1. For
        // German: "DE", then "DEU" (Germany) through "DEC" (Liechtenstein). The loop leaves after
        // the fifth country.
        for (size_t s = 0;; ++s) {
            const QString candidate = s == 0 ? answer.left(2) : answer;
            // An abbreviation already offered is skipped, so it appears only once, under its first
            // occurrence.
            if (!added.contains(candidate) && QFileInfo(translationFile(folder, candidate)).isFile()) {
                Candidate item;
                // The trailing "1" is what abbreviationOfItem() drops again.
                item.name = candidate + QLatin1Char('1');
                item.abbreviation = candidate;
                if (s == 0) {
                    item.caption = name;
                    item.locale = QLocale(language->language);
                } else {
                    const QLocale::Territory territory = language->countries[s - 1].territory;
                    item.caption = name + QStringLiteral(" (") + QLocale::territoryToString(territory) +
                                   QLatin1Char(')');
                    item.locale = QLocale(language->language, territory);
                }
                items.append(item);
                added.insert(candidate);
            }
            // Stops once every country has been tried; only then is answer advanced, so
            // countries[s] is never read out of range.
            if (s >= language->countries.size())
                break;
            answer = QString::fromLatin1(language->countries[s].abbreviation);
        }
    }
    return items;
}

QList<Candidate> MenuItems(const QString &folder)
{
    QList<Candidate> items = Candidates(folder);
    // The default item is added only when at least one file exists, so with no translations there
    // is no menu at all.
    if (!items.isEmpty())
        items.prepend({defaultItemName(), QString(), defaultCaption(),
                       QLocale(QLocale::Czech, QLocale::CzechRepublic)});
    return items;
}

bool isValidAbbreviation(const QString &abbreviation)
{
    // The length and the ASCII-only letter test keep separators, dots and non-Latin letters out of
    // the file name built from it.
    if (abbreviation.size() < 2 || abbreviation.size() > 3)
        return false;
    for (const QChar c : abbreviation)
        if (!((c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
              (c >= QLatin1Char('a') && c <= QLatin1Char('z'))))
            return false;
    return true;
}

QLocale localeOf(const QString &abbreviation)
{
    // Czech stays when lookUp() finds nothing, because it writes the locale only on a match.
    QLocale locale(QLocale::Czech, QLocale::CzechRepublic);
    lookUp(abbreviation, &locale);
    return locale;
}

QString abbreviationOfItem(const QString &itemName)
{
    if (itemName == defaultItemName())
        return {};
    // "EN1" gives "EN", while an empty name stays empty rather than being chopped.
    return itemName.chopped(itemName.isEmpty() ? 0 : 1);
}

QString storedChoice()
{
    const QSettings settings(QString::fromLatin1(kOrganisation), QString::fromLatin1(kApplication));
    return settings.value(QLatin1String(kSettingsKey)).toString();
}

void storeChoice(const QString &abbreviation)
{
    QSettings settings(QString::fromLatin1(kOrganisation), QString::fromLatin1(kApplication));
    settings.setValue(QLatin1String(kSettingsKey), abbreviation);
    // sync() writes now, so status() reports a failed write here rather than later.
    settings.sync();
    // Telling the user to restart for a choice that was not kept would be a lie.
    if (settings.status() != QSettings::NoError)
        throw PixlaneError(QCoreApplication::translate(
                               "Languages", "Volbu překladu se nepodařilo uložit do nastavení programu (%1).")
                               .arg(settings.fileName()));
}

void ChooseLanguage(const QString &itemName, Interaction &ui)
{
    // If storing throws, the restart message is never shown.
    storeChoice(abbreviationOfItem(itemName));
    // The running program keeps its language: its windows were built with it.
    ui.information(restartMessage());
}

QString defaultCaption()
{
    return QCoreApplication::translate("Languages", "[default]", "menu item: the built-in language");
}

QString restartMessage()
{
    return QCoreApplication::translate("Languages", "Restart this program",
                                       "after a language was chosen; it applies from the next start");
}

} // namespace Languages

ClientTranslation::ClientTranslation(const QString &folder)
    : ClientTranslation(folder, Languages::storedChoice())
{
}

ClientTranslation::ClientTranslation(const QString &folder, const QString &choice)
{
    // load() runs first so that m_locale is settled before the Qt translation is picked from it.
    load(folder, choice);
    installQtTranslation();
}

ClientTranslation::~ClientTranslation()
{
    // Only translators actually installed are removed.
    if (m_ownInstalled)
        QCoreApplication::removeTranslator(&m_own);
    if (m_qtInstalled)
        QCoreApplication::removeTranslator(&m_qt);
}

void ClientTranslation::load(const QString &folder, const QString &choice)
{
    // With no choice the locale stays Czech and no file is touched.
    if (choice.isEmpty()) {
        m_outcome = Outcome::BuiltIn;
        return;
    }
    // Checked before it becomes part of a file name: no separators, no dots, nothing else.
    if (!Languages::isValidAbbreviation(choice)) {
        m_outcome = Outcome::InvalidChoice;
        return;
    }
    // The exact file, read here: given a name, Qt would try other names too (with ".qm"
    // appended, or cut back at the dot to the program's own file) and take what it finds.
    const int fd = openRegularFile(Languages::translationFile(folder, choice));
    // A negative descriptor means the file could not be opened, which counts as Missing.
    if (fd < 0) {
        m_outcome = Outcome::Missing;
        return;
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        // The descriptor is closed by hand only when QFile failed to adopt it; once adopted,
        // AutoCloseHandle closes it with the file.
        closeFile(fd);
        m_outcome = Outcome::Missing;
        return;
    }
    // Reads one byte past the limit so oversize is detectable: a file of 16 MiB plus ten bytes
    // yields 16 MiB plus one byte and fails the size check.
    m_bytes = file.read(kMaximumFileSize + 1);
    const bool complete = file.error() == QFileDevice::NoError && m_bytes.size() <= kMaximumFileSize;
    file.close();
    // A file cut short after its header loads as a translation without a single text.
    if (!complete || m_bytes.isEmpty() ||
        !m_own.load(reinterpret_cast<const uchar *>(m_bytes.constData()), int(m_bytes.size())) ||
        m_own.isEmpty()) {
        // The bytes stay: a translator that took them is never installed, but keeps pointing at them.
        m_outcome = Outcome::Damaged;
        return;
    }
    // The translator is installed only after every check has passed; each earlier return leaves
    // the built-in Czech in place.
    QCoreApplication::installTranslator(&m_own);
    m_ownInstalled = true;
    m_outcome = Outcome::Loaded;
    m_abbreviation = choice;
    // A file for a language the table does not know says its own language.
    QLocale locale;
    // The table's locale comes first. For an unknown abbreviation the translator's own language is
    // used, and if it names none the Czech default stays.
    if (lookUp(choice, &locale))
        m_locale = locale;
    else if (!m_own.language().isEmpty())
        m_locale = QLocale(m_own.language());
}

void ClientTranslation::installQtTranslation()
{
    const QString path = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // "qtbase_en_US" finds qtbase_en; "qtbase_pt_BR" its own file.
    if (m_qt.load(QStringLiteral("qtbase_") + m_locale.name(), path)) {
        QCoreApplication::installTranslator(&m_qt);
        m_qtInstalled = true;
    }
}
