/*
 * Writes single fields of an order (`zakazka`) and of its items (`soubor`) in the user database,
 * each as one update that binds its value. Text fields are first checked against the VARCHAR
 * length their column declares, which columnLimit reads from the table's own schema, so an
 * overlong value throws before anything is written. Work codes of 0 are stored as NULL, quantities
 * are clamped, and Special flags are changed bit by bit. ensureEditable is a separate check that
 * callers run first to refuse orders that are not in progress. workOffered answers from the master
 * database which works the editor may show for an order type.
 */
#include "OrderEdit.h"

#include "DM.h"
#include "LanguageCode.h"
#include "Orders.h"
#include "PixlaneError.h"
#include "Sql.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QSqlQuery>

namespace
{

const QString qrStatus = QStringLiteral("select Status from zakazka where zakazkaID=:ZakazkaID");
const QString qrOrderText =
    QStringLiteral("select Zakaznik, EMail, SMS from zakazka where zakazkaID=:ZakazkaID");
const QString qrSetWorkOfItems = QStringLiteral("update soubor set Prace=:Prace where zakazkaID=:ZakazkaID");
const QString qrSetFlag =
    QStringLiteral("update zakazka set Special=(ifnull(Special, 0) | :Bit) where zakazkaID=:ZakazkaID");
const QString qrClearFlag =
    QStringLiteral("update zakazka set Special=(ifnull(Special, 0) & ~:Bit) where zakazkaID=:ZakazkaID");
const QString qrWorkOffered =
    QStringLiteral("select count(*) from prace left join popis_prace on prace.prace=popis_prace.prace "
                   "where prace.Prace=:Prace and prace.povolena=:Povolena and popis_prace.jazyk=:jazyk");
const QString qrWorkOfferedForType =
    qrWorkOffered + QStringLiteral(" and prace.Hoby=:Hoby and prace.Expres=:Expres");

// A null of type Int rather than an invalid QVariant, so the bound parameter is a typed NULL.
QVariant workOrNull(int work)
{
    return work != 0 ? QVariant(work) : QVariant(QMetaType(QMetaType::Int));
}

// Refuses a text longer than its column holds, before anything is written: a
// longer value would be stored in full by SQLite and cut or refused at the laboratory.
void checkLength(const TDM &dm, const char *column, const QString &field, const QString &text)
{
    const int limit = OrderEdit::columnLimit(dm, "zakazka", column);
    // Length is counted in code points, not UTF-16 units, so a character outside the BMP counts
    // once. A limit of 0 means the column declares no length, and nothing is refused.
    const qsizetype length = text.toUcs4().size();
    if (limit > 0 && length > limit)
        throw PixlaneError(
            QCoreApplication::translate("OrderEdit", "Pole „%1“ může mít nejvýše %2 znaků, zadáno je %3.")
                .arg(field)
                .arg(limit)
                .arg(length));
}

// The column names come from this file only; every value is bound.
void updateOrder(TDM &dm, int orderId, const char *column, const QVariant &value)
{
    // Only the column name is put into the statement text; the value and id are always bound.
    const QString statement =
        QStringLiteral("update zakazka set %1=:Value where zakazkaID=:ZakazkaID").arg(QLatin1String(column));
    Sql::run(dm.userDb(), statement, {{"Value", value}, {"ZakazkaID", orderId}});
}

void updateItem(TDM &dm, int itemId, const char *column, const QVariant &value)
{
    const QString statement =
        QStringLiteral("update soubor set %1=:Value where SouborID=:SouborID").arg(QLatin1String(column));
    Sql::run(dm.userDb(), statement, {{"Value", value}, {"SouborID", itemId}});
}

} // namespace

void OrderEdit::ensureEditable(const TDM &dm, int orderId)
{
    // An invalid value, meaning no status came back, is reported as a missing order.
    const QVariant status = Sql::scalar(dm.userDb(), qrStatus, {{"ZakazkaID", orderId}});
    if (!status.isValid())
        throw PixlaneError(QCoreApplication::translate("OrderEdit", "Zakázka %1 neexistuje.").arg(orderId));
    switch (Sql::toInt(status)) {
    case Orders::InProgress:
        return;
    case Orders::Confirmed:
        throw PixlaneError(
            QCoreApplication::translate("OrderEdit", "Zakázka je potvrzena, již nelze upravovat !"));
    default:
        throw PixlaneError(
            QCoreApplication::translate("OrderEdit", "Zakázka je již odeslána, nelze upravovat !"));
    }
}

int OrderEdit::columnLimit(const TDM &dm, const char *table, const char *column)
{
    // Matches CHAR(n), VARCHAR(n) or NVARCHAR(n) at the start of the declared type, in any case:
    // "varchar( 40 )" gives 40, while "TEXT" or "INTEGER" give 0.
    static const QRegularExpression varchar(QStringLiteral("^\\s*(?:N?VAR)?CHAR\\s*\\(\\s*(\\d+)\\s*\\)"),
                                            QRegularExpression::CaseInsensitiveOption);
    // The table name is one of the client's own; PRAGMA takes no bound parameters.
    QSqlQuery q = Sql::run(dm.userDb(), QStringLiteral("PRAGMA table_info(%1)").arg(QLatin1String(table)));
    while (q.next()) {
        // Column 1 of table_info is the column name and column 2 its declared type. The name
        // compare ignores case, as SQLite's column names do.
        if (q.value(1).toString().compare(QLatin1String(column), Qt::CaseInsensitive) != 0)
            continue;
        const QRegularExpressionMatch m = varchar.match(q.value(2).toString());
        return m.hasMatch() ? m.captured(1).toInt() : 0;
    }
    // Reached only when no column matched; this checks that the scan ended normally rather than
    // being cut short by an error.
    Sql::checkFinished(q);
    return 0;
}

void OrderEdit::setCustomer(TDM &dm, int orderId, const QString &text)
{
    checkLength(dm, "Zakaznik", QCoreApplication::translate("OrderEdit", "Zákazník"), text);
    updateOrder(dm, orderId, "Zakaznik", Sql::textOrNull(text));
}

void OrderEdit::setEmail(TDM &dm, int orderId, const QString &text)
{
    checkLength(dm, "EMail", QCoreApplication::translate("OrderEdit", "EMail"), text);
    updateOrder(dm, orderId, "EMail", Sql::textOrNull(text));
}

void OrderEdit::setSms(TDM &dm, int orderId, const QString &text)
{
    checkLength(dm, "SMS", QCoreApplication::translate("OrderEdit", "SMS"), text);
    updateOrder(dm, orderId, "SMS", Sql::textOrNull(text));
}

QString OrderEdit::setNote(TDM &dm, int orderId, const QString &text)
{
    // The text is cut to NoteLimit UTF-16 units first, and that cut text is then checked against
    // the column. A 300-character note stores its first 250, unless the column is shorter, in
    // which case it throws. The caller gets back what was stored so it can show it.
    const QString stored = text.left(NoteLimit);
    checkLength(dm, "Pozn", QCoreApplication::translate("OrderEdit", "Poznámka pro laboratoř"), stored);
    updateOrder(dm, orderId, "Pozn", Sql::textOrNull(stored));
    return stored;
}

void OrderEdit::rememberCustomer(TDM &dm, int orderId)
{
    QSqlQuery q = Sql::run(dm.userDb(), qrOrderText, {{"ZakazkaID", orderId}});
    // An order that does not exist leaves the remembered defaults as they were.
    if (!q.next())
        return;
    const QString customer = Sql::toText(q.value(0));
    const QString email = Sql::toText(q.value(1));
    const QString sms = Sql::toText(q.value(2));
    // The reading statement is finished before the three configuration writes begin. Each empty
    // field becomes NULL, which clears the default.
    q.finish();
    dm.UpdateConfigRow(QStringLiteral("ZAKAZNIK"), Sql::textOrNull(customer));
    dm.UpdateConfigRow(QStringLiteral("EMAIL"), Sql::textOrNull(email));
    dm.UpdateConfigRow(QStringLiteral("SMS"), Sql::textOrNull(sms));
}

void OrderEdit::setWork(TDM &dm, int orderId, int work)
{
    updateOrder(dm, orderId, "Prace", workOrNull(work));
}

void OrderEdit::setWorkOfAllItems(TDM &dm, int orderId, int work)
{
    Sql::run(dm.userDb(), qrSetWorkOfItems, {{"Prace", workOrNull(work)}, {"ZakazkaID", orderId}});
}

void OrderEdit::setPoint(TDM &dm, int orderId, const QString &code)
{
    checkLength(dm, "Kooperant", QCoreApplication::translate("OrderEdit", "Sběrna"), code);
    updateOrder(dm, orderId, "Kooperant", Sql::textOrNull(code));
}

void OrderEdit::setSpecialFlag(TDM &dm, int orderId, SpecialFlag flag, bool on)
{
    // ifnull turns a NULL Special into 0 first. With Special 2, setting CdBurning gives 3, and
    // clearing CalibrationPicture from 3 gives 1.
    Sql::run(dm.userDb(), on ? qrSetFlag : qrClearFlag, {{"Bit", int(flag)}, {"ZakazkaID", orderId}});
}

bool OrderEdit::workOffered(const TDM &dm, int orderType, int work)
{
    // Only Normal, Express and Hobby orders are filtered by the Hoby and Expres flags, and those
    // flags must equal the type exactly. Any other type accepts an enabled work with a description
    // in the current language, whatever its flags.
    const bool filtered =
        orderType == Orders::Normal || orderType == Orders::Express || orderType == Orders::Hobby;
    const QVariant count = filtered
                               ? Sql::scalar(dm.masterDb(), qrWorkOfferedForType,
                                             {{"Prace", work},
                                              {"Povolena", 1},
                                              {"jazyk", languageCode()},
                                              {"Hoby", orderType == Orders::Hobby ? 1 : 0},
                                              {"Expres", orderType == Orders::Express ? 1 : 0}})
                               : Sql::scalar(dm.masterDb(), qrWorkOffered,
                                             {{"Prace", work}, {"Povolena", 1}, {"jazyk", languageCode()}});
    // The condition on popis_prace.jazyk in the WHERE clause drops works with no description in
    // that language, even though the join is a left join.
    return Sql::toInt(count) > 0;
}

int OrderEdit::clampQuantity(qint64 quantity)
{
    // Compared before negating, so even the most negative value cannot overflow.
    if (quantity > MaxQuantity || quantity < -MaxQuantity)
        return MaxQuantity;
    // Examples: −7 gives 7, 600 gives 500, and −600 gives 500.
    return int(quantity < 0 ? -quantity : quantity);
}

int OrderEdit::setItemQuantity(TDM &dm, int itemId, qint64 quantity)
{
    const int stored = clampQuantity(quantity);
    updateItem(dm, itemId, "Mnozstvi", stored);
    return stored;
}

void OrderEdit::setItemWork(TDM &dm, int itemId, int work)
{
    updateItem(dm, itemId, "Prace", workOrNull(work));
}

void OrderEdit::setItemModifier(TDM &dm, int itemId, int surface, int format, int placement)
{
    updateItem(dm, itemId, "Modifikator", Orders::modifier(surface, format, placement));
}
