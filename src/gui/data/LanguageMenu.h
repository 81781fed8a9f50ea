#pragma once

#include <QString>

class Interaction;
class QMenu;

// Fills the "Preklad" submenu with the languages whose translation file lies in the
// folder: "[default]" first, then one item per language, named as Languages names them
// ("Dflt1", "EN1", "DES1"). Without any file the submenu stays empty and disabled.
// A click stores the choice (ChooseLanguage); the message goes through ui, or through
// message boxes when ui is null.
void BuildLanguageMenu(QMenu *submenu, const QString &folder, Interaction *ui = nullptr);
