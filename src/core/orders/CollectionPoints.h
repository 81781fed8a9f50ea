#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <optional>

class TDM;

// A region, district or municipality of the location tree (`lokace`).
struct Place {
    QString klic;
    QString nazev;
};

// A collection point (`kooperant` row) as the chooser shows it.
struct CollectionPoint {
    QString kooperant;
    QString nazev;
    QString ulice;
    QString mesto;
    QString psc;
    QString telefon;
    QString fax;
    QString email;
    QString kraj;
    QString okres;
    QString obec;
};

// The result of the last text search. It belongs to the data module, so the
// chooser shows it again the next time it opens.
struct PointSearch {
    bool done = false; // false until the first search: there is no list to take a point from
    QList<CollectionPoint> rows;
    int current = -1;
};

// The collection-point lookups of the chooser over the master database. Every
// call is one query that reads its whole list at once.
class CollectionPoints
{
public:
    explicit CollectionPoints(const TDM &dm);

    QList<Place> regions(const QString &stat) const;
    QList<Place> districts(const QString &regionKey) const;
    QList<Place> municipalities(const QString &districtKey) const;
    // Enabled and public points of a municipality: what the guide offers.
    QList<CollectionPoint> publicPoints(const QString &municipalityKey) const;
    // An enabled point by its code; a disabled or unknown code has none.
    std::optional<CollectionPoint> point(const QString &code) const;
    // Enabled points, public or not, whose name or town contains the text. The
    // text goes in as typed, so the LIKE wildcards in it keep working as such.
    QList<CollectionPoint> find(const QString &text) const;

    // The site key IDWEBU: parent of the regions and prefix of the point codes.
    QString siteKey() const;
    // A bare whole number stands for the site's point of that number: "123" gives
    // "LUM-123" (the digits as typed); any other text is returned unchanged.
    static QString completeCode(const QString &text, const QString &idwebu);

    // The last search of this data module (one per master connection).
    static PointSearch &lastSearch(const TDM &dm);

private:
    const TDM &m_dm;
    QSqlDatabase m_db;
};
