#pragma once

#include "Money.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <optional>

// One line of the price list: a work with its description in one language and
// one of its price rows.
struct PriceListRow {
    int prace = 0;
    QString popis;
    std::optional<Money> cena; // none where the database holds NULL
    std::optional<Money> rezie;
    QString vyhotoveni;
};

// The catalogue of print products with their prices, as the price list window shows it.
namespace PriceList
{
// The business group whose prices the window lists, whatever collection point is chosen.
constexpr int kBusinessGroup = 1;

// Enabled works described in the language, one line per price row of the group (a work
// without a price row of the group is not listed), by work code. The whole list is read
// at once; a database failure throws.
QList<PriceListRow> Read(const QSqlDatabase &master, const QString &language,
                         int businessGroup = kBusinessGroup);

// An amount with two decimals and a dot ("3.90"), the empty text for NULL.
QString plainAmount(const std::optional<Money> &amount);
} // namespace PriceList
