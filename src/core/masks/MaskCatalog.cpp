#include "MaskCatalog.h"

#include "Sql.h"

#include <QSet>

namespace MaskCatalog {

namespace {

// Only what the download keeps up to date is offered; the join on the language both picks
// the texts and leaves out masks that have none in it.
const QString qrMaska = QStringLiteral(
    "select maska.ID, maska.JAZYK_MASKY, maska_preklad.NAZEV, maska_preklad.POPIS, maska.PODKLAD, "
    "maska.WIDTH, maska.HEIGHT "
    "from maska "
    "left join maska_preklad on maska_preklad.ID_MASKA=maska.ID "
    "where maska.INSTALOVANO=True and maska_preklad.JAZYK=:jazyk "
    "order by maska.ID, maska_preklad.rowid");

} // namespace

QList<MaskCatalogEntry> offeredMasks(const QSqlDatabase &master, const QString &language)
{
    QSqlQuery q = Sql::run(master, qrMaska, {{"jazyk", language}});
    QList<MaskCatalogEntry> masks;
    QSet<int> seen;
    while (q.next()) {
        MaskCatalogEntry e;
        e.id = Sql::toInt(q.value(0));
        if (seen.contains(e.id))
            continue;
        seen.insert(e.id);
        e.language = Sql::toText(q.value(1));
        e.name = Sql::toText(q.value(2));
        e.description = Sql::toText(q.value(3));
        e.podklad = Sql::toText(q.value(4));
        e.width = Sql::toInt(q.value(5));
        e.height = Sql::toInt(q.value(6));
        masks << e;
    }
    Sql::checkFinished(q);
    return masks;
}

} // namespace MaskCatalog
