#include "CliCommand.h"
#include "CliContext.h"
#include "CliOutput.h"
#include "CollectionPoints.h"
#include "DM.h"
#include "OrderEdit.h"
#include "Orders.h"
#include "TArchiv.h"
#include "Sql.h"
#include "Utils.h"

#include <QFileInfo>
#include <QSqlQuery>

#include <limits>

// Orders as the main window and the order editor handle them, one command per
// step. Every change is written at once; a refusal leaves the order as it was.

namespace
{

const QString qrOrder =
    QStringLiteral("select Status, Typ, Prace, Kooperant from zakazka where zakazkaID=:ZakazkaID");
const QString qrItemCount = QStringLiteral("select count(*) from soubor where zakazkaID=:ZakazkaID");
const QString qrList = QStringLiteral("select ZakazkaID, Status, Typ, Kooperant, Souboru, Velikost, Cena, "
                                      "Zakaznik, IDCentra, DatumOdeslani from zakazka order by ZakazkaID");
const QString qrListFolder =
    QStringLiteral("select ZakazkaID, Status, Typ, Kooperant, Souboru, Velikost, Cena, "
                   "Zakaznik, IDCentra, DatumOdeslani from zakazka where Status=:Status order by ZakazkaID");

struct OrderInfo {
    int status = 0;
    int type = 0;
    int work = 0;
    QString point;
};

OrderInfo readOrder(const TDM &dm, int orderId)
{
    QSqlQuery q = Sql::run(dm.userDb(), qrOrder, {{"ZakazkaID", orderId}});
    if (!q.next())
        throw PixlaneError(QStringLiteral("Zakázka %1 neexistuje.").arg(orderId));
    return {Sql::toInt(q.value(0)), Sql::toInt(q.value(1)), Sql::toInt(q.value(2)), Sql::toText(q.value(3))};
}

qint64 parseWhole(const QString &text, const QString &what)
{
    bool ok = false;
    const qint64 n = text.trimmed().toLongLong(&ok);
    if (!ok)
        throw CliUsageError(QStringLiteral("%1 musí být celé číslo: %2").arg(what, text));
    return n;
}

int parseOrderId(const QString &text)
{
    const qint64 n = parseWhole(text, QStringLiteral("Číslo zakázky"));
    if (n <= 0 || n > std::numeric_limits<int>::max())
        throw CliUsageError(QStringLiteral("Neplatné číslo zakázky: %1").arg(text));
    return int(n);
}

// A choice list of the editor: the position 0..last.
int optionChoice(const CliContext &ctx, const char *name, int last)
{
    const std::optional<QString> value = ctx.option(name);
    if (!value)
        return 0;
    const qint64 n = parseWhole(*value, QStringLiteral("Volba --%1").arg(QLatin1String(name)));
    if (n < 0 || n > last)
        throw CliUsageError(QStringLiteral("Volba --%1 připouští 0 až %2, ne %3.")
                                .arg(QLatin1String(name))
                                .arg(last)
                                .arg(*value));
    return int(n);
}

std::optional<bool> optionSwitch(const CliContext &ctx, const char *name)
{
    const std::optional<QString> value = ctx.option(name);
    if (!value)
        return std::nullopt;
    if (value->compare(QLatin1String("on"), Qt::CaseInsensitive) == 0)
        return true;
    if (value->compare(QLatin1String("off"), Qt::CaseInsensitive) == 0)
        return false;
    throw CliUsageError(
        QStringLiteral("Volba --%1 připouští on nebo off, ne %2.").arg(QLatin1String(name), *value));
}

// The work given by --work, if it is one the editor offers for this type of order.
std::optional<int> optionWork(const CliContext &ctx, const TDM &dm, int orderType)
{
    const std::optional<QString> value = ctx.option("work");
    if (!value)
        return std::nullopt;
    const qint64 code = parseWhole(*value, QStringLiteral("Kód práce"));
    if (code <= 0 || code > std::numeric_limits<int>::max() ||
        !OrderEdit::workOffered(dm, orderType, int(code)))
        throw PixlaneError(QStringLiteral("Práci %1 nelze u tohoto typu zakázky použít !").arg(*value));
    return int(code);
}

// An enabled point by its code; a bare number is completed with the site key, as in the chooser.
QString resolvePoint(const TDM &dm, const QString &text)
{
    const CollectionPoints points(dm);
    const QString code = CollectionPoints::completeCode(text.trimmed(), points.siteKey());
    const std::optional<CollectionPoint> point = points.point(code);
    if (!point)
        throw PixlaneError(QStringLiteral("Sběrna %1 neexistuje nebo není povolena !").arg(code));
    return point->kooperant;
}

// A point newly chosen for an order also becomes the default for new orders.
void choosePoint(TDM &dm, int orderId, const QString &current, const QString &code)
{
    if (code == current)
        return;
    OrderEdit::setPoint(dm, orderId, code);
    dm.UpdateConfigRow(QStringLiteral("KOOPERANT"), code);
}

// The price as the editor computes it: the business group of the order's point.
void recalcPrice(CliContext &ctx, int orderId)
{
    Orders &orders = ctx.orders();
    const int group = orders.BusinessGroup(readOrder(ctx.dm(), orderId).point);
    orders.RecalcPrice(orderId, group, orders.CDPrice(group));
}

// Two decimals with a point, halves to even: a stable form for scripts.
QString moneyText(Money m)
{
    const int64_t cents = divRoundHalfEven(m.units(), Money::Scale / 100);
    const int64_t whole = cents < 0 ? -cents : cents;
    return QStringLiteral("%1%2.%3")
        .arg(cents < 0 ? QStringLiteral("-") : QString())
        .arg(whole / 100)
        .arg(whole % 100, 2, 10, QLatin1Char('0'));
}

// A tab or line break typed into a text would split the line of the listing.
QString field(const QString &text)
{
    QString s = text;
    for (QChar &c : s)
        if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            c = QLatin1Char(' ');
    return s;
}

} // namespace

int cliOrderNew(CliContext &ctx, const QStringList &args)
{
    const QString typeArg = args.at(0).toLower();
    int type = 0;
    if (typeArg == QLatin1String("normal"))
        type = Orders::Normal;
    else if (typeArg == QLatin1String("express"))
        type = Orders::Express;
    else if (typeArg == QLatin1String("hobby"))
        type = Orders::Hobby;
    else
        throw CliUsageError(
            QStringLiteral("Neznámý typ zakázky %1 (normal, express nebo hobby).").arg(args.at(0)));

    TDM &dm = ctx.dm();
    Orders &orders = ctx.orders();
    const std::optional<QString> pointArg = ctx.option("point");
    if (!pointArg) {
        // There is no chooser here: without a remembered point the order is refused.
        try {
            cliOut(QString::number(orders.CreateOrder(type, {})));
            return CliExit::Ok;
        } catch (const PixlaneError &e) {
            cliErr(e.message());
            if (dm.GetConfig(QStringLiteral("KOOPERANT")).isEmpty())
                cliErr(QStringLiteral("Sběrnu zadejte volbou --point KÓD."));
            return CliExit::Error;
        }
    }

    const QString code = resolvePoint(dm, *pointArg);
    // Asked only while no point is remembered; like the chooser, it remembers the choice.
    const Orders::PointChooser chooser = [&](const QString &) {
        dm.UpdateConfigRow(QStringLiteral("KOOPERANT"), code);
        return code;
    };
    const int id = orders.CreateOrder(type, chooser);
    choosePoint(dm, id, readOrder(dm, id).point, code);
    cliOut(QString::number(id));
    return CliExit::Ok;
}

int cliOrderSet(CliContext &ctx, const QStringList &args)
{
    const int id = parseOrderId(args.at(0));
    ctx.orders();
    TDM &dm = ctx.dm();
    OrderEdit::ensureEditable(dm, id);
    const OrderInfo order = readOrder(dm, id);

    // Every value is checked before the first one is written.
    const std::optional<QString> customer = ctx.option("customer");
    const std::optional<QString> email = ctx.option("email");
    const std::optional<QString> sms = ctx.option("sms");
    const std::optional<QString> note = ctx.option("note");
    const std::optional<int> work = optionWork(ctx, dm, order.type);
    const std::optional<bool> cd = optionSwitch(ctx, "cd");
    const std::optional<bool> calibration = optionSwitch(ctx, "calibration");
    const std::optional<QString> point =
        ctx.option("point") ? std::optional<QString>(resolvePoint(dm, *ctx.option("point"))) : std::nullopt;
    if (!customer && !email && !sms && !note && !work && !cd && !calibration && !point)
        throw CliUsageError(
            QStringLiteral("Zadejte, co se má změnit (--customer, --email, --sms, --note, --work, "
                           "--cd, --calibration, --point)."));

    Sql::Transaction tx(dm.userDb());
    if (customer)
        OrderEdit::setCustomer(dm, id, *customer);
    if (email)
        OrderEdit::setEmail(dm, id, *email);
    if (sms)
        OrderEdit::setSms(dm, id, *sms);
    if (customer || email || sms)
        OrderEdit::rememberCustomer(dm, id);
    if (note && OrderEdit::setNote(dm, id, *note).size() < note->size())
        cliErr(QStringLiteral("Poznámka byla zkrácena na %1 znaků.").arg(OrderEdit::NoteLimit));
    if (work && *work != order.work) {
        OrderEdit::setWork(dm, id, *work);
        dm.SetConfig(QStringLiteral("PRACE"), QString::number(*work));
        // An Express order has one work for all its items; other orders ask.
        const bool hasItems = Sql::toInt(Sql::scalar(dm.userDb(), qrItemCount, {{"ZakazkaID", id}})) > 0;
        if (hasItems && (order.type == Orders::Express ||
                         ctx.ui().askYesNo(QStringLiteral("Chcete změnit práci u všech snímků zakázky ?"))))
            OrderEdit::setWorkOfAllItems(dm, id, *work);
    }
    if (cd)
        OrderEdit::setSpecialFlag(dm, id, OrderEdit::CdBurning, *cd);
    if (calibration)
        OrderEdit::setSpecialFlag(dm, id, OrderEdit::CalibrationPicture, *calibration);
    if (point)
        choosePoint(dm, id, order.point, *point);
    recalcPrice(ctx, id);
    tx.commit();
    return CliExit::Ok;
}

int cliOrderAdd(CliContext &ctx, const QStringList &args)
{
    const int id = parseOrderId(args.at(0));
    Orders &orders = ctx.orders();
    TDM &dm = ctx.dm();
    OrderEdit::ensureEditable(dm, id);
    const OrderInfo order = readOrder(dm, id);

    const std::optional<QString> quantityArg = ctx.option("quantity");
    const int quantity =
        quantityArg ? OrderEdit::clampQuantity(parseWhole(*quantityArg, QStringLiteral("Množství"))) : 1;
    const std::optional<int> itemWork = optionWork(ctx, dm, order.type);
    if (order.type == Orders::Express && itemWork && *itemWork != order.work)
        throw PixlaneError(QStringLiteral("U zakázky Express mají všechny snímky práci zakázky."));
    const int work = itemWork.value_or(order.work);
    if (work == 0)
        throw PixlaneError(QStringLiteral("Nemáte vybranou práci pro vložení snímku !"));
    const int modifier = Orders::modifier(optionChoice(ctx, "surface", 1), optionChoice(ctx, "format", 2),
                                          optionChoice(ctx, "placement", 2));

    bool allAdded = true;
    for (const QString &file : args.mid(1)) {
        if (QFileInfo(file).isDir()) {
            ctx.ui().error(QStringLiteral("Nelze přijímat celé adresáře, pouze soubory !") +
                           QLatin1Char(' ') + file);
            allAdded = false;
            continue;
        }
        // A refused picture has its message shown by the archive; the rest still go in.
        // A picture the order already holds goes in again only with --yes; skipping
        // it is the answer to a question, not a failure.
        const int item = orders.AddPicture(id, file, 0, work, quantity, modifier, Orders::Duplicates::Ask);
        if (item < 0)
            allAdded = false;
        else if (item != Orders::Skipped)
            cliOut(QString::number(item));
    }
    recalcPrice(ctx, id);
    return allAdded ? CliExit::Ok : CliExit::Error;
}

int cliOrderList(CliContext &ctx, const QStringList &)
{
    const std::optional<QString> folderArg = ctx.option("folder");
    const int folder = folderArg ? optionChoice(ctx, "folder", Orders::Sent) : -1;
    TDM &dm = ctx.dm();
    // A start of the client: leftovers of an interrupted confirmation go first.
    ctx.orders();
    QSqlQuery q = folder < 0 ? Sql::run(dm.userDb(), qrList)
                             : Sql::run(dm.userDb(), qrListFolder, {{"Status", folder}});
    QStringList lines;
    while (q.next()) {
        const QStringList columns = {
            QString::number(Sql::toInt(q.value(0))),   QString::number(Sql::toInt(q.value(1))),
            Orders::typeText(Sql::toInt(q.value(2))),          field(Sql::toText(q.value(3))),
            QString::number(Sql::toInt(q.value(4))),   FormatSize(Sql::toInt(q.value(5))),
            moneyText(Money::fromVariant(q.value(6))), field(Sql::toText(q.value(7))),
            // The laboratory's number (0 none, -1 on removable media) and when it was sent, as stored.
            QString::number(Sql::toInt(q.value(8))),   Sql::toText(q.value(9)),
        };
        lines << columns.join(QLatin1Char('\t'));
    }
    // A read that stops on a damaged page ends the loop like the last row: print nothing then.
    Sql::checkFinished(q);
    for (const QString &line : lines)
        cliOut(line);
    return CliExit::Ok;
}

int cliOrderConfirm(CliContext &ctx, const QStringList &args)
{
    const int id = parseOrderId(args.at(0));
    Orders &orders = ctx.orders();
    OrderEdit::ensureEditable(ctx.dm(), id);
    // The editor recomputes before confirming, so the package carries the current price.
    recalcPrice(ctx, id);
    orders.ConfirmOrder(id);
    return CliExit::Ok;
}

int cliOrderUnconfirm(CliContext &ctx, const QStringList &args)
{
    const int id = parseOrderId(args.at(0));
    ctx.orders().UnconfirmOrder(id);
    // The order is back in progress, but a folder that stayed was reported as an error.
    return ctx.orders().lastRemovalFailed() ? CliExit::Error : CliExit::Ok;
}

int cliOrderDelete(CliContext &ctx, const QStringList &args)
{
    const int id = parseOrderId(args.at(0));
    if (!ctx.orders().DeleteOrder(id)) {
        cliErr(QStringLiteral("Zakázka nebyla smazána (smazání potvrďte volbou --yes)."));
        return CliExit::Error;
    }
    return ctx.orders().lastRemovalFailed() ? CliExit::Error : CliExit::Ok;
}

int cliOrderPrice(CliContext &ctx, const QStringList &args)
{
    const int id = parseOrderId(args.at(0));
    TDM &dm = ctx.dm();
    readOrder(dm, id); // an unknown order is refused before anything runs
    recalcPrice(ctx, id);
    QSqlQuery q = Sql::run(dm.userDb(), QStringLiteral("select Cena, Velikost, Souboru from zakazka where zakazkaID=:z"),
                           {{"z", id}});
    q.next();
    cliOut(QStringLiteral("%1\t%2\t%3")
               .arg(moneyText(Money::fromVariant(q.value(0))))
               .arg(Sql::toInt(q.value(1)))
               .arg(Sql::toInt(q.value(2))));
    return CliExit::Ok;
}

int cliOrderItem(CliContext &ctx, const QStringList &args)
{
    const int id = parseOrderId(args.at(0));
    const qint64 itemArg = parseWhole(args.at(1), QStringLiteral("Číslo položky"));
    TDM &dm = ctx.dm();
    OrderEdit::ensureEditable(dm, id);
    const OrderInfo order = readOrder(dm, id);
    QSqlQuery item = Sql::run(dm.userDb(),
                              QStringLiteral("select SouborID, ArchivID, Modifikator from soubor "
                                             "where SouborID=:s and ZakazkaID=:z"),
                              {{"s", itemArg}, {"z", id}});
    if (!item.next())
        throw PixlaneError(QStringLiteral("Položka %1 v zakázce %2 neexistuje.").arg(itemArg).arg(id));
    const int itemId = Sql::toInt(item.value(0));
    const int archiveId = Sql::toInt(item.value(1));
    const int modifier = Sql::toInt(item.value(2));
    item.finish();

    if (const std::optional<QString> q = ctx.option("quantity"))
        cliOut(QString::number(OrderEdit::setItemQuantity(dm, itemId, parseWhole(*q, QStringLiteral("Množství")))));
    if (const std::optional<int> work = optionWork(ctx, dm, order.type)) {
        // An Express order keeps one work for all its pictures.
        if (order.type == Orders::Express && *work != order.work)
            throw PixlaneError(QStringLiteral("U zakázky Express mají všechny snímky práci zakázky."));
        OrderEdit::setItemWork(dm, itemId, *work);
    }
    if (ctx.option("surface") || ctx.option("format") || ctx.option("placement")) {
        // A choice that is not given keeps what the item has.
        auto choice = [&](const char *name, int last, int current) {
            return ctx.option(name) ? optionChoice(ctx, name, last) : current;
        };
        OrderEdit::setItemModifier(dm, itemId, choice("surface", 1, modifier & 7), choice("format", 2, (modifier >> 3) & 3),
                                   choice("placement", 2, (modifier >> 5) & 3));
    }
    if (const std::optional<QString> d = ctx.option("description"))
        ctx.archiv().SetDescription(archiveId, *d);
    recalcPrice(ctx, id);
    return CliExit::Ok;
}
