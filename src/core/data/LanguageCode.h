#pragma once

#include <QCoreApplication>
#include <QString>

// The language code of the running translation, as the catalogue's texts are keyed
// ("CZ" in the Czech client). A translation supplies its own code for this text, so
// every query that picks texts by language reads it here and nowhere else.
inline QString languageCode()
{
    return QCoreApplication::translate("Language", "CZ", "language code of the catalogue texts (jazyk)");
}
