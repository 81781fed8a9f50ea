#pragma once

#include "LanguageCode.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

// A mask as the mask chooser offers it: the catalogue row with its name and
// description in one language.
struct MaskCatalogEntry {
    int id = 0;
    QString language;    // JAZYK_MASKY: the language the mask's own texts are in
    QString name;        // NAZEV
    QString description; // POPIS
    QString podklad;     // the background file's name as the catalogue gives it; empty without one
    int width = 0;
    int height = 0;
};

namespace MaskCatalog {

// The installed masks that have a translation in the language (by default the one of
// the running translation), ordered by ID; a mask without a row in that language is
// not offered. A mask with several rows in one language is offered once, with the first.
QList<MaskCatalogEntry> offeredMasks(const QSqlDatabase &master, const QString &language = languageCode());

} // namespace MaskCatalog
