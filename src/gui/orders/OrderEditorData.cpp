/*
 * Reads what the order editor needs from two databases and turns item values into display text.
 * Work lists and collection points come from the master connection; orders and their items come
 * from the user connection. Item reads look up their column positions once per query and then
 * build one Item per row. The text helpers decode the item's modifier bit fields: surface in the
 * low three bits, format in the next two. They return an empty string when the work does not offer
 * that option.
 */
#include "OrderEditorData.h"

#include "LanguageCode.h"
#include "Sql.h"
#include "Utils.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QSqlRecord>

namespace
{

// The editor's two work lists, as the catalogue is asked for them.
const QString qrPrace = QStringLiteral("select prace.*, popis_prace.popis, Min_x, Min_y, Sirka, Vyska\n"
                                       "from (prace\n"
                                       "left join popis_prace on prace.prace=popis_prace.prace)\n"
                                       "left join prace_skupina on prace.skupina=prace_skupina.ID\n"
                                       "where prace.povolena=true and popis_prace.jazyk=:jazyk");
// The base query with two more filters, used only when the order type is known.
const QString qrPraceOfType = qrPrace + QStringLiteral(" and prace.hoby=:hoby and prace.Expres=:expres");

const QString qrZakazka = QStringLiteral("select * from zakazka where zakazkaID=:ZakazkaID");
const QString qrSoubor =
    QStringLiteral("select soubor.*, Archiv.Velikost as VelArch, Archiv.Nazev, Archiv.Popis, "
                   "archiv.sirka, archiv.vyska\n"
                   "from \n"
                   "soubor \n"
                   "left join Archiv on archiv.ArchivID=Soubor.ArchivID\n");
const QString qrSouborOfOrder = qrSoubor + QStringLiteral("where zakazkaID=:ZakazkaID\norder by poradi");
const QString qrSouborById = qrSoubor + QStringLiteral("where SouborID=:SouborID");
const QString qrDeleteSoubor = QStringLiteral("delete from soubor where SouborID=:SouborID");
const QString qrArchivOfSoubor = QStringLiteral("select ArchivID from soubor where SouborID=:SouborID");
const QString qrSberna = QStringLiteral("select * from Kooperant where Kooperant=:Kooperant");
const QString qrPraceOfZakazka = QStringLiteral("select Prace from zakazka where zakazkaID=:ZakazkaID");

// The language of the work descriptions the client asks for: the running translation's.
QString descriptionLanguage()
{
    return languageCode();
}

QDateTime dateTimeOf(const QVariant &value)
{
    if (value.isNull())
        return {};
    // A value already typed as a date-time is used as it is. Otherwise the text is tried with a
    // space-separated pattern, then as ISO with milliseconds, then as a bare ISO date at the start
    // of its day. The result is invalid when none of these match, and also for null.
    if (value.metaType().id() == QMetaType::QDateTime)
        return value.toDateTime();
    const QString text = value.toString().trimmed();
    QDateTime dt = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!dt.isValid())
        dt = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!dt.isValid())
        dt = QDate::fromString(text, Qt::ISODate).startOfDay();
    return dt;
}

// Column positions are looked up once per query, not per row.
struct ItemColumns {
    // A column missing from the result gives -1 from indexOf.
    explicit ItemColumns(const QSqlRecord &r)
        : id(r.indexOf(QStringLiteral("SouborID"))), position(r.indexOf(QStringLiteral("Poradi"))),
          quantity(r.indexOf(QStringLiteral("Mnozstvi"))), archive(r.indexOf(QStringLiteral("ArchivID"))),
          work(r.indexOf(QStringLiteral("Prace"))), modifier(r.indexOf(QStringLiteral("Modifikator"))),
          size(r.indexOf(QStringLiteral("VelArch"))), name(r.indexOf(QStringLiteral("Nazev"))),
          description(r.indexOf(QStringLiteral("Popis"))), width(r.indexOf(QStringLiteral("sirka"))),
          height(r.indexOf(QStringLiteral("vyska")))
    {
    }
    int id, position, quantity, archive, work, modifier, size, name, description, width, height;
};

EditorData::Item itemOf(const QSqlQuery &q, const ItemColumns &c)
{
    EditorData::Item item;
    item.id = Sql::toInt(q.value(c.id));
    item.position = Sql::toInt(q.value(c.position));
    item.quantity = Sql::toInt(q.value(c.quantity));
    item.archiveId = Sql::toInt(q.value(c.archive));
    item.work = Sql::toInt(q.value(c.work));
    item.modifier = Sql::toInt(q.value(c.modifier));
    // The archive size is read as 64-bit, and a null size becomes 0.
    item.fileSize = q.value(c.size).isNull() ? 0 : q.value(c.size).toLongLong();
    item.name = Sql::toText(q.value(c.name));
    item.description = Sql::toText(q.value(c.description));
    item.width = Sql::toInt(q.value(c.width));
    item.height = Sql::toInt(q.value(c.height));
    return item;
}

} // namespace

QList<EditorData::Work> EditorData::readWorks(const QSqlDatabase &master, int orderType)
{
    // Types 0, 1 and 2 filter the works. Type 1 asks for express works, type 2 for hobby works,
    // and type 0 for works that are neither. Any other type lists every enabled work in the
    // description language.
    const bool filtered = orderType >= 0 && orderType <= 2;
    QSqlQuery q = filtered ? Sql::run(master, qrPraceOfType,
                                      {{"jazyk", descriptionLanguage()},
                                       {"hoby", orderType == 2 ? 1 : 0},
                                       {"expres", orderType == 1 ? 1 : 0}})
                           : Sql::run(master, qrPrace, {{"jazyk", descriptionLanguage()}});
    const QSqlRecord r = q.record();
    const int fCode = r.indexOf(QStringLiteral("Prace"));
    const int fPopis = r.indexOf(QStringLiteral("popis"));
    const int fMaska = r.indexOf(QStringLiteral("Maska"));
    const int fMinX = r.indexOf(QStringLiteral("Min_x"));
    const int fMinY = r.indexOf(QStringLiteral("Min_y"));
    const int fSirka = r.indexOf(QStringLiteral("Sirka"));
    const int fVyska = r.indexOf(QStringLiteral("Vyska"));
    QList<Work> works;
    while (q.next()) {
        Work w;
        w.code = Sql::toInt(q.value(fCode));
        w.description = Sql::toText(q.value(fPopis));
        w.options = Sql::toInt(q.value(fMaska));
        w.minX = Sql::toInt(q.value(fMinX));
        w.minY = Sql::toInt(q.value(fMinY));
        w.width = Sql::toInt(q.value(fSirka));
        w.height = Sql::toInt(q.value(fVyska));
        works.append(w);
    }
    return works;
}

std::optional<EditorData::Order> EditorData::readOrder(const QSqlDatabase &user, int orderId)
{
    QSqlQuery q = Sql::run(user, qrZakazka, {{"ZakazkaID", orderId}});
    // An order id that does not exist gives no order at all, not an empty one.
    if (!q.next())
        return std::nullopt;
    auto value = [&q](const char *column) { return q.value(QLatin1String(column)); };
    Order o;
    o.id = orderId;
    o.status = Sql::toInt(value("Status"));
    o.type = Sql::toInt(value("Typ"));
    o.idCentra = Sql::toInt(value("IDCentra"));
    o.special = Sql::toInt(value("Special"));
    o.work = Sql::toInt(value("Prace"));
    o.point = Sql::toText(value("Kooperant"));
    o.price = Money::fromVariant(value("Cena"));
    o.customer = Sql::toText(value("Zakaznik"));
    o.email = Sql::toText(value("EMail"));
    o.sms = Sql::toText(value("SMS"));
    o.note = Sql::toText(value("Pozn"));
    o.created = dateTimeOf(value("DatumZalozeni"));
    o.confirmed = dateTimeOf(value("DatumPotvrzeni"));
    o.sent = dateTimeOf(value("DatumOdeslani"));
    return o;
}

QList<EditorData::Item> EditorData::readItems(const QSqlDatabase &user, int orderId)
{
    QSqlQuery q = Sql::run(user, qrSouborOfOrder, {{"ZakazkaID", orderId}});
    // The column lookup runs once here for the whole list, not once for each row.
    const ItemColumns c(q.record());
    QList<Item> items;
    while (q.next())
        items.append(itemOf(q, c));
    return items;
}

std::optional<EditorData::Item> EditorData::readItem(const QSqlDatabase &user, int itemId)
{
    QSqlQuery q = Sql::run(user, qrSouborById, {{"SouborID", itemId}});
    if (!q.next())
        return std::nullopt;
    return itemOf(q, ItemColumns(q.record()));
}

void EditorData::deleteItem(const QSqlDatabase &user, int itemId)
{
    Sql::run(user, qrDeleteSoubor, {{"SouborID", itemId}});
}

int EditorData::archiveOfItem(const QSqlDatabase &user, int itemId)
{
    return Sql::toInt(Sql::scalar(user, qrArchivOfSoubor, {{"SouborID", itemId}}));
}

bool EditorData::orderLacksWork(const QSqlDatabase &user, int orderId)
{
    QSqlQuery q = Sql::run(user, qrPraceOfZakazka, {{"ZakazkaID", orderId}});
    // True only when the order exists and its work reads as 0. A missing order gives false.
    return q.next() && Sql::toInt(q.value(0)) == 0;
}

EditorData::Point EditorData::readPoint(const QSqlDatabase &master, const QString &code)
{
    Point point;
    point.code = code;
    // An empty code is returned with no query run, and an unknown code returns just its code. In
    // both cases name, street, town and phone stay empty.
    if (code.isEmpty())
        return point;
    QSqlQuery q = Sql::run(master, qrSberna, {{"Kooperant", code}});
    if (!q.next())
        return point;
    point.name = Sql::toText(q.value(QStringLiteral("Nazev")));
    point.street = Sql::toText(q.value(QStringLiteral("Ulice")));
    point.town = Sql::toText(q.value(QStringLiteral("Mesto")));
    point.phone = Sql::toText(q.value(QStringLiteral("Telefon")));
    return point;
}

QString EditorData::missingWorkText()
{
    return QCoreApplication::translate("EditorData", "Práce není v katalogu");
}

QString EditorData::surfaceText(const Work *work, int modifier)
{
    if (!work || !work->hasSurface())
        return {};
    switch (modifier & 7) {
    case 0:
        return QCoreApplication::translate("EditorData", "Mat");
    case 1:
        return QCoreApplication::translate("EditorData", "Lesk");
    default:
        return QStringLiteral("???");
    }
}

QString EditorData::formatText(const Work *work, int modifier)
{
    if (!work || !work->hasFormat())
        return {};
    switch ((modifier >> 3) & 3) {
    case 0:
        return QCoreApplication::translate("EditorData", "Panorama");
    case 1:
        return QCoreApplication::translate("EditorData", "Ořez");
    case 2:
        return QCoreApplication::translate("EditorData", "Okraje");
    default:
        return QStringLiteral("???");
    }
}

QStringList EditorData::rowTexts(const Item &item, const Work *work)
{
    QStringList texts;
    texts.reserve(ColumnCount);
    // The seven texts follow the list's column order. The work column shows the catalogue
    // description, the missing-work text when a nonzero work code is not in the catalogue, or
    // nothing when the code is 0.
    texts << item.description << item.name << FormatSize(qint32(item.fileSize))
          << QString::number(item.quantity)
          << (work             ? work->description
              : item.work != 0 ? missingWorkText()
                               : QString())
          << surfaceText(work, item.modifier) << formatText(work, item.modifier);
    return texts;
}
