#pragma once

#include <QByteArray>
#include <QList>
#include <QLocale>
#include <QString>
#include <QTranslator>

class Interaction;

// The client's translations: files "Pixlane." + abbreviation in the home folder beside
// the databases, a two-letter abbreviation for a language as a whole ("EN", "DE") and a
// three-letter one for a language of one country ("ENG", "DES"). The built-in texts are
// Czech. The user's choice is kept in the client's settings and takes effect at the next
// start of each of the programs, pixlane-cli included.
namespace Languages
{

// An item of the "Preklad" menu.
struct Candidate {
    QString name;         // the item's name: the abbreviation + "1" ("EN1"), "Dflt1" for the default
    QString abbreviation; // "" for the default
    QString caption;      // "English", "German (Switzerland)", "[default]"
    QLocale locale;
};

QString defaultItemName(); // "Dflt1"

// "Pixlane." + abbreviation in the folder (which ends with a separator).
QString translationFile(const QString &folder, const QString &abbreviation);

// The languages with a translation file in the folder, in the order of the menu: by the
// number of the language, the language as a whole before its countries; an abbreviation
// is offered once. Without any file the list is empty.
QList<Candidate> Candidates(const QString &folder);
// The menu's items: "[default]" first, then Candidates(); empty without any file.
QList<Candidate> MenuItems(const QString &folder);

// Two or three ASCII letters: anything else never becomes part of a file name.
bool isValidAbbreviation(const QString &abbreviation);
// The language of an abbreviation as the menu maps it (Czech for one it does not know).
QLocale localeOf(const QString &abbreviation);

// The abbreviation of a menu item's name: the name without its last character, none
// for "Dflt1".
QString abbreviationOfItem(const QString &itemName);

// The stored choice as it is in the settings (not validated); "" for the default.
QString storedChoice();
// Throws PixlaneError when the settings could not be written.
void storeChoice(const QString &abbreviation);

// Stores the item's choice and tells the user it applies from the next start.
void ChooseLanguage(const QString &itemName, Interaction &ui);

QString defaultCaption(); // "[default]"
QString restartMessage(); // "Restart this program"

} // namespace Languages

// The translation a program runs with: the stored choice's file when the choice is two
// or three letters and the file exists and loads, the built-in Czech otherwise. Qt's own
// texts (standard buttons) follow the same language. Installed on construction, removed
// on destruction; a missing or damaged file never stops the program.
class ClientTranslation
{
public:
    enum class Outcome {
        BuiltIn,       // no choice stored, or the default chosen
        Loaded,        // the file of the choice is in use
        InvalidChoice, // the stored value is no abbreviation; Czech
        Missing,       // no such file (or not a regular file); Czech
        Damaged,       // the file could not be read as a translation; Czech
    };

    // Reads the choice from the settings.
    explicit ClientTranslation(const QString &folder);
    ClientTranslation(const QString &folder, const QString &choice);
    ~ClientTranslation();
    ClientTranslation(const ClientTranslation &) = delete;
    ClientTranslation &operator=(const ClientTranslation &) = delete;

    Outcome outcome() const { return m_outcome; }
    // The abbreviation of the loaded file; "" while the built-in Czech texts are used.
    QString abbreviation() const { return m_outcome == Outcome::Loaded ? m_abbreviation : QString(); }
    QLocale locale() const { return m_locale; }
    // Whether Qt's own translation for the language was found and installed.
    bool qtTranslationInstalled() const { return m_qtInstalled; }

    // A translation file is a few hundred kilobytes; anything far larger is not one.
    static constexpr qint64 kMaximumFileSize = 16 * 1024 * 1024;

private:
    void load(const QString &folder, const QString &choice);
    void installQtTranslation();

    Outcome m_outcome = Outcome::BuiltIn;
    QString m_abbreviation;
    QLocale m_locale{QLocale::Czech, QLocale::CzechRepublic};
    // QTranslator reads the loaded bytes in place for as long as it is installed.
    QByteArray m_bytes;
    QTranslator m_own;
    QTranslator m_qt;
    bool m_ownInstalled = false;
    bool m_qtInstalled = false;
};
