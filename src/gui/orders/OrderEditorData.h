#pragma once

#include "Money.h"

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <optional>

// What the order editor reads from the two databases, and the texts it shows for
// an item. No widgets here: the window only displays these values.
namespace EditorData
{

// One print product as the editor's work lists offer it.
struct Work {
    int code = 0;
    QString description;
    int options = 0; // prace.Maska: which of surface, format and placement apply
    int minX = 0, minY = 0;
    int width = 0, height = 0; // the product's proportions (prace_skupina.Sirka, Vyska)

    bool hasSurface() const { return options & 0x07; }
    bool hasFormat() const { return options & 0x18; }
    bool hasPlacement() const { return options & 0x60; }
};

// Enabled works described in Czech, limited to the order type's products
// (any other type gets all of them), in catalogue order.
QList<Work> readWorks(const QSqlDatabase &master, int orderType);

struct Order {
    int id = 0;
    int status = 0;
    int type = 0;
    int idCentra = 0;
    int special = 0;
    int work = 0; // 0: the order has no work yet
    QString point;
    Money price;
    QString customer, email, sms, note;
    QDateTime created, confirmed, sent;
};

std::optional<Order> readOrder(const QSqlDatabase &user, int orderId);

// An order item joined with its archive picture (missing archive rows read as 0 and "").
struct Item {
    int id = 0;
    int position = 0;
    int quantity = 0;
    int archiveId = 0;
    int work = 0;
    int modifier = 0;
    qint64 fileSize = 0;
    QString name, description;
    int width = 0, height = 0;

    int surface() const { return modifier & 7; }
    int format() const { return (modifier >> 3) & 3; }
    int placement() const { return (modifier >> 5) & 3; }
};

QList<Item> readItems(const QSqlDatabase &user, int orderId);
std::optional<Item> readItem(const QSqlDatabase &user, int itemId);
void deleteItem(const QSqlDatabase &user, int itemId);
// The picture of an item in any order; 0 when the item is gone.
int archiveOfItem(const QSqlDatabase &user, int itemId);
// The order's Prace is NULL (or 0). A missing order has nothing to refuse.
bool orderLacksWork(const QSqlDatabase &user, int orderId);

// The collection point as the editor shows it; empty texts for a code the catalogue lacks.
struct Point {
    QString code, name, street, town, phone;
};
Point readPoint(const QSqlDatabase &master, const QString &code);

// Shown in the list and the previews instead of a description the catalogue no longer has.
QString missingWorkText();

// Columns "Název" to "Formát" of an item's row; work is null when the item's
// work is not in the catalogue.
enum Column { ColPopis, ColNazev, ColVelikost, ColMnozstvi, ColPrace, ColPovrch, ColFormat, ColumnCount };
QStringList rowTexts(const Item &item, const Work *work);
QString surfaceText(const Work *work, int modifier);
QString formatText(const Work *work, int modifier);

} // namespace EditorData
