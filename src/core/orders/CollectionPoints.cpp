/*
 * Reads the collection-point chooser's data from the master database: the region, district and
 * municipality levels of the location tree, the public points of a municipality, one point by its
 * code, and a text search over names and towns. Each lookup binds its keys into one fixed
 * statement and turns all returned rows into plain structs through one of two readers, which find
 * their columns by name because every statement selects all columns. The data module also gets one
 * remembered search result for each master connection, so the chooser can show it again when it
 * reopens.
 */
#include "CollectionPoints.h"

#include "DM.h"
#include "Sql.h"

#include <QSqlRecord>

#include <map>

namespace {

// Each level of the tree is a `lokace` row whose `umisteni` holds its parent's key: a region's
// parent is the state key passed in, a district's is a region's Klic, and a municipality's is a
// district's Klic.
const QString kKraje = QStringLiteral("select * from lokace where typ = 'Kraj'\n"
                                      "and umisteni=:stat");
const QString kOkresy = QStringLiteral("select * from lokace where typ = 'Okres' and umisteni=:Klic");
const QString kObce = QStringLiteral("select * from lokace where typ = 'Obec' and umisteni=:Klic");
const QString kSberny =
    QStringLiteral("select * from kooperant where Obec=:Klic and Povolen=True and Verejny=True");
const QString kSberna =
    QStringLiteral("select * from kooperant where kooperant = :Kooperant and Povolen=True");
// Both parameters take the same pattern, so a row matches when either its name or its town
// contains the text.
const QString kSbernaFind =
    QStringLiteral("select * from kooperant\n"
                   "where (nazev like :FindStr1 or Mesto like :FindStr2) and Povolen=true");

// Klic and Nazev are found by name once, and then each row becomes one Place in the order the
// query returns them.
QList<Place> readPlaces(QSqlQuery q)
{
    const QSqlRecord r = q.record();
    const int klic = r.indexOf(QStringLiteral("Klic"));
    const int nazev = r.indexOf(QStringLiteral("Nazev"));
    QList<Place> places;
    while (q.next())
        places.append({Sql::toText(q.value(klic)), Sql::toText(q.value(nazev))});
    return places;
}

QList<CollectionPoint> readPoints(QSqlQuery q)
{
    // Column positions once per query, not per row: a search may return thousands.
    const QSqlRecord r = q.record();
    const auto at = [&r](const char *name) { return r.indexOf(QLatin1String(name)); };
    const int kooperant = at("Kooperant"), nazev = at("Nazev"), ulice = at("Ulice"), mesto = at("Mesto"),
              psc = at("PSC"), telefon = at("Telefon"), fax = at("Fax"), email = at("EMail"),
              kraj = at("Kraj"), okres = at("Okres"), obec = at("Obec");
    const auto text = [&q](int column) { return Sql::toText(q.value(column)); };
    QList<CollectionPoint> points;
    while (q.next())
        points.append({text(kooperant), text(nazev), text(ulice), text(mesto), text(psc), text(telefon),
                       text(fax), text(email), text(kraj), text(okres), text(obec)});
    return points;
}

} // namespace

CollectionPoints::CollectionPoints(const TDM &dm) : m_dm(dm), m_db(dm.masterDb()) {}

QList<Place> CollectionPoints::regions(const QString &stat) const
{
    return readPlaces(Sql::run(m_db, kKraje, {{"stat", stat}}));
}

QList<Place> CollectionPoints::districts(const QString &regionKey) const
{
    return readPlaces(Sql::run(m_db, kOkresy, {{"Klic", regionKey}}));
}

QList<Place> CollectionPoints::municipalities(const QString &districtKey) const
{
    return readPlaces(Sql::run(m_db, kObce, {{"Klic", districtKey}}));
}

QList<CollectionPoint> CollectionPoints::publicPoints(const QString &municipalityKey) const
{
    return readPoints(Sql::run(m_db, kSberny, {{"Klic", municipalityKey}}));
}

std::optional<CollectionPoint> CollectionPoints::point(const QString &code) const
{
    // The statement filters only on Povolen, so a point that is not public is still found by its
    // exact code; if several rows match, the first one is taken.
    const QList<CollectionPoint> rows = readPoints(Sql::run(m_db, kSberna, {{"Kooperant", code}}));
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

QList<CollectionPoint> CollectionPoints::find(const QString &text) const
{
    // The text is wrapped in % on both sides to make a substring match: "Brno" becomes "%Brno%".
    const QString pattern = QLatin1Char('%') + text + QLatin1Char('%');
    return readPoints(Sql::run(m_db, kSbernaFind, {{"FindStr1", pattern}, {"FindStr2", pattern}}));
}

QString CollectionPoints::siteKey() const
{
    return m_dm.GetMasterConfig(QStringLiteral("IDWEBU"));
}

QString CollectionPoints::completeCode(const QString &text, const QString &idwebu)
{
    // What an integer conversion accepts: an optional sign, decimal digits, in range.
    qsizetype i = text.startsWith(QLatin1Char('+')) || text.startsWith(QLatin1Char('-')) ? 1 : 0;
    if (i == text.size())
        return text;
    for (; i < text.size(); ++i)
        if (text.at(i) < QLatin1Char('0') || text.at(i) > QLatin1Char('9'))
            return text;
    bool ok = false;
    text.toInt(&ok, 10);
    return ok ? idwebu + QLatin1Char('-') + text : text;
}

PointSearch &CollectionPoints::lastSearch(const TDM &dm)
{
    // Connection names are never reused within a run, so a new data module
    // never inherits the search of an earlier one. A map keeps references to
    // its entries valid while others are added.
    static std::map<QString, PointSearch> searches;
    return searches[dm.masterDb().connectionName()];
}
