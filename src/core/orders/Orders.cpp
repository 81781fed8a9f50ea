#include "Orders.h"

#include "ArchiveRelease.h"
#include "DM.h"
#include "Interaction.h"
#include "OrderPackage.h"
#include "PixlaneError.h"
#include "Sql.h"
#include "TArchiv.h"
#include "TestPause.h"
#include "Utils.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSqlQuery>

namespace {

const QString qrZakazka = QStringLiteral("select * from zakazka where zakazkaID=:ZakazkaID");
const QString qrNewZak = QStringLiteral("insert into Zakazka (Kooperant, Prace, Typ, zakaznik, email, sms)\n"
                                        "values (:Kooperant, :prace, :Typ, :zakaznik, :email, :sms)");
const QString qrMaxZak = QStringLiteral("select max(ZakazkaID) from zakazka");
const QString qrItems = QStringLiteral("select SouborID, ArchivID, Poradi from soubor where zakazkaID=:ZakazkaID order by poradi");
const QString qrLastPoradi =
    QStringLiteral("select Poradi from soubor where zakazkaID=:ZakazkaID order by poradi desc limit 1");
const QString qrNewSoubor = QStringLiteral(
    "insert into soubor (ZakazkaID, Poradi, Mnozstvi, ArchivID, Odeslano, Prace, Modifikator) "
    "values (:ZakazkaID, :Poradi, :Mnozstvi, :ArchivID, False, :Prace, :Modifikator)");
const QString qrConfirm =
    QStringLiteral("update zakazka set Status=1, DatumPotvrzeni=:Datum where zakazkaID=:ZakazkaID");
const QString qrUnconfirm = QStringLiteral("update zakazka set Status=0 where zakazkaID=:ZakazkaID");
const QString qrDeleteZak = QStringLiteral("delete from zakazka where zakazkaID=:ZakazkaID");
// The order's pictures with the extension their archive files carry.
const QString qrOrderPictures = QStringLiteral(
    "select distinct archiv.ArchivID, archiv.Pripona from soubor inner join archiv on archiv.ArchivID=soubor.ArchivID "
    "where soubor.ZakazkaID=:ZakazkaID");
const QString qrStorePrice =
    QStringLiteral("update zakazka set Cena=:Cena, Velikost=:Velikost, Souboru=:Souboru where zakazkaID=:ZakazkaID");

const char *workKey(int type)
{
    switch (type) {
    case Orders::Express: return "PRACE_EXPRESS";
    case Orders::Hobby: return "PRACE_HOBBY";
    default: return "PRACE_NORMAL";
    }
}

struct OrderRow {
    int status = 0;
    int idCentra = 0;
    int work = 0;
    QString point, customer, email;
};

OrderRow readOrder(const TDM &dm, int orderId)
{
    QSqlQuery q = Sql::run(dm.userDb(), qrZakazka, {{"ZakazkaID", orderId}});
    if (!q.next())
        throw PixlaneError(QCoreApplication::translate("Orders", "Zakázka %1 neexistuje.").arg(orderId));
    OrderRow r;
    r.status = Sql::toInt(q.value(QStringLiteral("Status")));
    r.idCentra = Sql::toInt(q.value(QStringLiteral("IDCentra")));
    r.work = Sql::toInt(q.value(QStringLiteral("Prace")));
    r.point = Sql::toText(q.value(QStringLiteral("Kooperant")));
    r.customer = Sql::toText(q.value(QStringLiteral("Zakaznik")));
    r.email = Sql::toText(q.value(QStringLiteral("EMail")));
    return r;
}

} // namespace

Orders::Orders(TDM &dm, TArchiv &archiv) : m_dm(dm), m_archiv(archiv) {}

QString Orders::typeText(int type)
{
    switch (type) {
    case Normal:
        return QCoreApplication::translate("Orders", "Normal");
    case Express:
        return QCoreApplication::translate("Orders", "Express");
    case Hobby:
        return QCoreApplication::translate("Orders", "Hobby");
    default: return QStringLiteral("???");
    }
}

QString Orders::packageFolder(int orderId) const
{
    return m_dm.TransferPath + QString::number(orderId) + QDir::separator();
}

int Orders::CreateOrder(int type, const PointChooser &choose)
{
    QString point;
    try {
        point = m_dm.GetConfig(QStringLiteral("KOOPERANT"));
    } catch (const PixlaneError &) {
        point.clear();
    }
    const QString key = QLatin1String(workKey(type));
    QString work = m_dm.GetConfig(key);
    while (point.isEmpty()) {
        if (!choose)
            throw PixlaneError(
                QCoreApplication::translate("Orders", "Nelze založit zakázku bez vybrané sběrny !"));
        point = choose(point);
    }
    if (work.isEmpty())
        work = m_dm.GetMasterConfig(key);
    QVariant workValue{QMetaType(QMetaType::Int)};
    if (!work.isEmpty()) {
        bool ok = false;
        const int code = work.trimmed().toInt(&ok);
        if (!ok)
            throw PixlaneError(
                QCoreApplication::translate("Orders", "'%1' není platná celočíselná hodnota").arg(work));
        workValue = code;
    }
    Sql::Transaction tx(m_dm.userDb());
    Sql::run(m_dm.userDb(), qrNewZak,
             {{"Kooperant", point}, {"prace", workValue}, {"Typ", type},
              {"zakaznik", Sql::textOrNull(m_dm.GetConfig(QStringLiteral("ZAKAZNIK")))},
              {"email", Sql::textOrNull(m_dm.GetConfig(QStringLiteral("EMAIL")))},
              {"sms", Sql::textOrNull(m_dm.GetConfig(QStringLiteral("SMS")))}});
    const int id = Sql::toInt(Sql::scalar(m_dm.userDb(), qrMaxZak));
    tx.commit();
    return id;
}

void Orders::ConfirmOrder(int orderId)
{
    const OrderRow o = readOrder(m_dm, orderId);
    if (o.work == 0)
        throw PixlaneError(
            QCoreApplication::translate("Orders", "Nelze potvrdit zakázku bez vybrané práce !"));
    if (o.point.isEmpty())
        throw PixlaneError(
            QCoreApplication::translate("Orders", "Nelze potvrdit zakázku bez vybrané sběrny !"));
    if (o.customer.isEmpty())
        throw PixlaneError(
            QCoreApplication::translate("Orders", "Nelze potvrdit zakázku bez jména zákazníka !"));
    if (o.email.isEmpty())
        throw PixlaneError(
            QCoreApplication::translate("Orders", "Nelze potvrdit zakázku bez vyplněného pole EMAIL !"));
    const int items = Sql::toInt(
        Sql::scalar(m_dm.userDb(), QStringLiteral("select count(*) from soubor where zakazkaID=:ZakazkaID"),
                    {{"ZakazkaID", orderId}}));
    if (items == 0)
        throw PixlaneError(QCoreApplication::translate("Orders", "Nelze potvrdit zakázku bez souborů !"));

    // The status and the package land together: the package is written beside
    // its place and moved in before the status is committed, so an interrupted
    // confirmation leaves the order in progress with at most a leftover package,
    // which the next start removes. The copying holds no write lock: other
    // programs (and a second start) go on working while gigabytes are copied.
    OrderPackage package(m_dm, m_archiv);
    package.Write(orderId);
    try {
        Sql::Transaction tx(m_dm.userDb());
        Sql::run(m_dm.userDb(), qrConfirm,
                 {{"Datum", QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))},
                  {"ZakazkaID", orderId}});
        tx.commit();
    } catch (const PixlaneError &) {
        // The package of an order still in progress would be sent by no one.
        ShellDeleteFiles(packageFolder(orderId), false, &m_dm.ui());
        throw;
    }
    m_dm.ui().information(QCoreApplication::translate("Orders", "Potvrzeno"));
}

void Orders::UnconfirmOrder(int orderId)
{
    const OrderRow o = readOrder(m_dm, orderId);
    if (o.status != Confirmed || o.idCentra != 0)
        throw PixlaneError(QCoreApplication::translate("Orders", "Nelze vrátit zakázku mezi rozpracované !"));
    m_removalFailed = false;
    Sql::Transaction tx(m_dm.userDb());
    Sql::run(m_dm.userDb(), qrUnconfirm, {{"ZakazkaID", orderId}});
    tx.commit();
    TestKillPoint("unconfirm-committed");
    // The order is back in progress whatever happens to its folder; a folder that
    // stays is reported, and the next start tries again.
    QString problem;
    if (removePackage(orderId, &problem))
        return;
    m_removalFailed = true;
    m_dm.ui().error(
        QCoreApplication::translate(
            "Orders", "Zakázka %1 byla vrácena mezi rozpracované, ale její složku se nepodařilo smazat:\n%2")
            .arg(orderId)
            .arg(problem));
}

bool Orders::removePackage(int orderId, QString *problem)
{
    switch (OrderPackage::RemovePackage(m_dm, orderId, problem)) {
    case OrderPackage::Removal::Removed:
        return true;
    case OrderPackage::Removal::NotOwn:
        *problem = QCoreApplication::translate("Orders", "%1: složku nevytvořil tento program, proto zůstala")
                       .arg(*problem);
        return false;
    case OrderPackage::Removal::Failed:
        return false;
    }
    return false;
}

bool Orders::DeleteOrder(int orderId)
{
    const OrderRow o = readOrder(m_dm, orderId);
    if (o.status == Confirmed && o.idCentra != 0)
        throw PixlaneError(QCoreApplication::translate(
            "Orders", "Nelze smazat zakázku, ketrá je potvrzená a již byla založena na serveru !"));
    if (!m_dm.ui().askYesNo(QCoreApplication::translate("Orders", "Opravdu chcete smazat zakázku ?")))
        return false;

    m_removalFailed = false;
    QStringList files;
    ArchiveRelease release(m_dm);
    {
        Sql::Transaction tx(m_dm.userDb());
        QSqlQuery items = Sql::run(m_dm.userDb(), qrItems, {{"ZakazkaID", orderId}});
        QList<int> pictures;
        while (items.next())
            pictures << Sql::toInt(items.value(1));
        Sql::checkFinished(items);
        items.finish();
        // Pictures are released while the order's own rows still count as users.
        for (int picture : pictures)
            files << m_archiv.releaseRows(picture);
        Sql::run(m_dm.userDb(), qrDeleteZak, {{"ZakazkaID", orderId}});
        release.note(files);
        TestKillPoint("delete-before-commit");
        tx.commit();
    }
    TestKillPoint("delete-committed");
    // Files go only once the rows are gone for good. What cannot go is reported;
    // the order stays deleted, and the next start tries again.
    QStringList failures = release.finish();
    QString problem;
    if (o.status == Confirmed && !removePackage(orderId, &problem))
        failures << problem;
    if (!failures.isEmpty()) {
        m_removalFailed = true;
        m_dm.ui().error(
            QCoreApplication::translate(
                "Orders", "Zakázka %1 byla smazána, ale tyto soubory nebo složky se nepodařilo smazat:\n%2")
                .arg(orderId)
                .arg(failures.join(QLatin1Char('\n'))));
    }
    return true;
}

QString Orders::duplicateQuestion(const QString &name)
{
    return QCoreApplication::translate("Orders", "Snímek %1 už v zakázce je. Vložit ho do zakázky znovu?").arg(name);
}

bool Orders::holdsPicture(int orderId, const ArchiveImport &picture)
{
    QSqlQuery q = Sql::run(m_dm.userDb(), qrOrderPictures, {{"ZakazkaID", orderId}});
    while (q.next()) {
        if (m_archiv.holdsSameContent(Sql::toInt(q.value(0)), Sql::toText(q.value(1)), picture))
            return true;
    }
    return false;
}

int Orders::AddPicture(int orderId, const QString &fileName, int archiveId, int work, int quantity, int modifier,
                       Duplicates duplicates)
{
    ArchiveImport picture = archiveId != 0 ? m_archiv.prepareImport(QString(), archiveId) : m_archiv.prepareImport(fileName);
    if (!picture)
        return -1;
    // Asked before the write transaction: no lock is held while the customer decides.
    // Dropping the prepared picture removes its copy.
    if (duplicates == Duplicates::Ask && holdsPicture(orderId, picture)
        && !m_dm.ui().askYesNo(duplicateQuestion(picture.name())))
        return Skipped;
    int id = -1;
    {
        // The picture's row and the item commit together: a failed item leaves no picture behind.
        Sql::Transaction tx(m_dm.userDb());
        const int archivId = picture.insertRow();
        const int last = Sql::toInt(Sql::scalar(m_dm.userDb(), qrLastPoradi, {{"ZakazkaID", orderId}}));
        QVariant workValue = work != 0 ? QVariant(work) : QVariant(QMetaType(QMetaType::Int));
        QSqlQuery q = Sql::run(m_dm.userDb(), qrNewSoubor,
                               {{"ZakazkaID", orderId}, {"Poradi", last + 1}, {"Mnozstvi", quantity},
                                {"ArchivID", archivId}, {"Prace", workValue}, {"Modifikator", modifier}});
        id = q.lastInsertId().toInt();
        testPausePoint("add-item");
        tx.commit();
    }
    picture.place();
    return id;
}

int Orders::BusinessGroup(const QString &point) const
{
    if (point.isEmpty())
        return 0;
    // A point missing from the catalogue has no group: no price row matches group 0.
    return Sql::toInt(Sql::scalar(m_dm.masterDb(),
                                  QStringLiteral("select ID_Obch_Skupina from kooperant where Kooperant=:Kooperant"),
                                  {{"Kooperant", point}}));
}

Money Orders::CDPrice(int businessGroup) const
{
    const QString cdWork = m_dm.GetMasterConfig(QStringLiteral("CD"));
    if (cdWork.isEmpty())
        return Money();
    // The CD charge is kept in the Rezie column of the CD work's row; its Cena is not used.
    // The first row wins when the list has several, as it does for the items.
    QSqlQuery q = Sql::run(m_dm.masterDb(),
                           QStringLiteral("select Rezie from cenik where Prace=:prace and ID_Obch_Skupina=:skupina "
                                          "order by rowid limit 1"),
                           {{"prace", cdWork}, {"skupina", businessGroup}});
    return q.next() ? Money::fromVariant(q.value(0)) : Money();
}

void Orders::RecalcPrice(int orderId, int businessGroup, Money cdPrice)
{
    QSqlQuery order = Sql::run(m_dm.userDb(),
                               QStringLiteral("select Kooperant, Special from zakazka where ZakazkaID=:ZakazkaID"),
                               {{"ZakazkaID", orderId}});
    // Without a collection point there is no price list to go by: the stored values stay.
    if (!order.next() || Sql::toText(order.value(0)).isEmpty())
        return;
    const int special = Sql::toInt(order.value(1));
    order.finish();

    // The price list is in the other database, so the group's rows are read once
    // and the items in one joined pass; nothing is queried per item.
    struct PriceRow {
        Money price, handling;
    };
    QHash<int, PriceRow> prices;
    QSqlQuery list = Sql::run(m_dm.masterDb(),
                              QStringLiteral("select Prace, Cena, Rezie from cenik where ID_Obch_Skupina=:skupina "
                                             "and Prace is not null order by rowid"),
                              {{"skupina", businessGroup}});
    while (list.next()) {
        // Of several rows for one work the first one counts.
        const int work = Sql::toInt(list.value(0));
        if (!prices.contains(work))
            prices.insert(work, {Money::fromVariant(list.value(1)), Money::fromVariant(list.value(2))});
    }
    Sql::checkFinished(list);
    list.finish();

    QSqlQuery items = Sql::run(
        m_dm.userDb(),
        QStringLiteral("select s.Mnozstvi, s.Prace, a.Velikost from soubor s left join archiv a "
                       "on a.ArchivID=s.ArchivID where s.ZakazkaID=:ZakazkaID order by s.Poradi"),
        {{"ZakazkaID", orderId}});
    Money total, handling;
    qint64 size = 0;
    int count = 0;
    while (items.next()) {
        ++count;
        size += items.value(2).isNull() ? 0 : items.value(2).toLongLong();
        const int quantity = Sql::toInt(items.value(0));
        if (quantity <= 0 || items.value(1).isNull())
            continue;
        const auto row = prices.constFind(Sql::toInt(items.value(1)));
        if (row == prices.cend())
            continue;
        total += row->price * quantity;
        // One handling charge per order: the largest among the rows that priced an item.
        if (row->handling > handling)
            handling = row->handling;
    }
    Sql::checkFinished(items);
    items.finish();
    if (total > Money())
        total += handling;
    if (special & 1)
        total += cdPrice;
    Sql::run(m_dm.userDb(), qrStorePrice,
             {{"Cena", total.toVariant()}, {"Velikost", size}, {"Souboru", count}, {"ZakazkaID", orderId}});
}

void Orders::RemoveStalePackages()
{
    QStringList failures = ArchiveRelease::finishLeftovers(m_dm);
    QStringList foreign;
    const QDir transfer(m_dm.TransferPath);
    const QFileInfoList entries =
        transfer.exists()
            ? transfer.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
            : QFileInfoList();
    const int highest = Sql::toInt(Sql::scalar(
        m_dm.userDb(), QStringLiteral("select seq from sqlite_sequence where lower(name)='zakazka'")));
    for (const QFileInfo &entry : entries) {
        const QString name = entry.fileName();
        const bool link = entry.isSymLink() || entry.isJunction();
        if (!link && !entry.isDir())
            continue;
        QString problem;
        if (OrderPackage::isWorkFolderName(name)) {
            // Hidden work folders are the client's by their name alone.
            if (!RemoveTreeNoFollow(entry.filePath(), &problem))
                failures << problem;
            continue;
        }
        bool isNumber = false;
        const int id = name.toInt(&isNumber);
        if (!isNumber || id <= 0 || name != QString::number(id))
            continue;
        const QVariant status = Sql::scalar(m_dm.userDb(), QStringLiteral("select Status from zakazka where zakazkaID=:Z"),
                                            {{"Z", id}});
        // A confirmed order's package is in its place; a number never given is no order's place.
        if ((status.isValid() && Sql::toInt(status) == Confirmed) || (!status.isValid() && id > highest))
            continue;
        switch (OrderPackage::RemovePackage(m_dm, id, &problem)) {
        case OrderPackage::Removal::Removed:
            break;
        case OrderPackage::Removal::NotOwn:
            foreign << problem;
            break;
        case OrderPackage::Removal::Failed:
            failures << problem;
            break;
        }
    }
    // One message for the whole start, however many folders there are.
    QStringList parts;
    if (!foreign.isEmpty())
        parts << QCoreApplication::translate(
                     "Orders",
                     "Ve složce pro přenos jsou složky, které nevytvořil tento program, a proto zůstaly "
                     "beze změny:\n%1")
                     .arg(foreign.join(QLatin1Char('\n')));
    if (!failures.isEmpty())
        parts << QCoreApplication::translate("Orders",
                                             "Zbytky po přerušené práci programu se nepodařilo smazat:\n%1")
                     .arg(failures.join(QLatin1Char('\n')));
    if (!parts.isEmpty())
        m_dm.ui().warning(parts.join(QStringLiteral("\n\n")));
}
