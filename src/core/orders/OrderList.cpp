/*
 * Lists the orders of one status for the main window's folders. When the connection exposes a
 * native SQLite handle, it prepares the status's statement itself, steps through the rows and
 * converts each column with the helpers here. Otherwise it runs the same text through QSqlQuery
 * with a named parameter. Both paths return rows in database order and raise an error instead of
 * returning a partial list.
 */
#include "OrderList.h"

#include "PixlaneError.h"
#include "Sql.h"

#include <QSqlDriver>
#include <QSqlQuery>

#include <sqlite3.h>

#include <limits>

namespace {

// The date column follows the status; the three statements are fixed texts.
const char *statementFor(int status)
{
    // Status 1 shows the confirmation date, status 2 the sending date, and any other status the
    // creation date.
    switch (status) {
    case 1:
        return "select ZakazkaID, DatumPotvrzeni, Cena, Special, IDCentra, Kooperant, Souboru, Velikost, Typ, Pozn "
               "from zakazka where Status=?1";
    case 2:
        return "select ZakazkaID, DatumOdeslani, Cena, Special, IDCentra, Kooperant, Souboru, Velikost, Typ, Pozn "
               "from zakazka where Status=?1";
    default:
        return "select ZakazkaID, DatumZalozeni, Cena, Special, IDCentra, Kooperant, Souboru, Velikost, Typ, Pozn "
               "from zakazka where Status=?1";
    }
}

QString text(sqlite3_stmt *st, int col)
{
    // The text pointer is fetched before its byte count, and the count is used as the length, so
    // the value is taken whole. A NULL column gives a null QString.
    const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(st, col));
    return p ? QString::fromUtf8(p, sqlite3_column_bytes(st, col)) : QString();
}

Money money(sqlite3_stmt *st, int col)
{
    // A money value is read by its stored type: NULL gives an empty Money, an integer counts as
    // whole crowns, a real number goes through fromDouble, and text or a blob goes through
    // fromVariant.
    switch (sqlite3_column_type(st, col)) {
    case SQLITE_NULL: return Money();
    case SQLITE_INTEGER: return Money::fromCrowns(sqlite3_column_int64(st, col));
    case SQLITE_FLOAT: return Money::fromDouble(sqlite3_column_double(st, col));
    default: return Money::fromVariant(text(st, col));
    }
}

} // namespace

QList<OrderListRow> ReadOrderList(const QSqlDatabase &db, int status)
{
    QList<OrderListRow> rows;
    if (sqlite3 *h = Sql::handle(db)) {
        sqlite3_stmt *st = nullptr;
        // A failed prepare goes to Sql::fail.
        if (const int rc = sqlite3_prepare_v2(h, statementFor(status), -1, &st, nullptr); rc != SQLITE_OK)
            Sql::fail(h, rc);
        // The status is bound to ?1, which every statement filters on.
        sqlite3_bind_int(st, 1, status);
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            OrderListRow r;
            r.id = sqlite3_column_int(st, 0);
            r.date = text(st, 1);
            r.price = money(st, 2);
            r.special = sqlite3_column_int(st, 3);
            r.idCentra = sqlite3_column_int(st, 4);
            r.point = text(st, 5);
            r.files = sqlite3_column_int(st, 6);
            // FormatSize takes 32 bits; a bigger total shows as the largest it can.
            r.size = qint32(qMin<sqlite3_int64>(sqlite3_column_int64(st, 7), std::numeric_limits<qint32>::max()));
            r.type = sqlite3_column_int(st, 8);
            r.note = text(st, 9);
            rows.append(std::move(r));
        }
        // Anything but the end (a damaged page, a lock, a disk error) fails the whole list:
        // the rows read so far are not the folder.
        if (rc != SQLITE_DONE) {
            try {
                Sql::fail(h, rc);
            } catch (...) {
                // The statement is finalized before the error propagates, so the failed list does
                // not keep a prepared statement open.
                sqlite3_finalize(st);
                throw;
            }
        }
        sqlite3_finalize(st);
        return rows;
    }
    // For the fallback path, the positional ?1 is rewritten as the named :s parameter that
    // Sql::run binds.
    QSqlQuery q = Sql::run(db, QString::fromLatin1(statementFor(status)).replace(QStringLiteral("?1"), QStringLiteral(":s")),
                           {{"s", status}});
    while (q.next())
        rows.append({Sql::toInt(q.value(0)), Sql::toText(q.value(1)), Money::fromVariant(q.value(2)), Sql::toInt(q.value(3)),
                     Sql::toInt(q.value(4)), Sql::toText(q.value(5)), Sql::toInt(q.value(6)), Sql::toInt(q.value(7)),
                     Sql::toInt(q.value(8)), Sql::toText(q.value(9))});
    Sql::checkFinished(q);
    return rows;
}
