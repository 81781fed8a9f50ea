/*
 * Tests Orders, built on a data module in a temporary home, covering: creating orders from
 * configured defaults; the order of the checks before confirming and what confirming leaves behind
 * (status, date, package folder); returning an order to in-progress; deleting it along with its
 * unused archive pictures; and item positions. Most tests cover RemoveStalePackages at start-up.
 * It removes only packages and work folders the client can show it wrote, removes links as links,
 * warns once about the rest, and finishes interrupted archive deletions from their journal.
 * Helpers write order columns straight through SQL to reach states the API itself would not
 * produce.
 */
#include "Orders.h"
#include "ArchiveRelease.h"
#include "DM.h"
#include "Pictures.h"
#include "PixlaneError.h"
#include "ScriptedInteraction.h"
#include "Sql.h"
#include "TArchiv.h"
#include "TestHome.h"
#include "Utils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

class OrdersFixture : public ::testing::Test
{
protected:
    TestHome home;
    ScriptedInteraction ui;
    std::unique_ptr<TDM> dm = home.startDm(ui);
    TArchiv archiv{*dm};
    Orders orders{*dm, archiv};
    QTemporaryDir pictures;

    // Setting KOOPERANT first means CreateOrder has a point and never calls its empty callback.
    int newOrder(const QString &point = QStringLiteral("LUM-101"))
    {
        dm->SetConfig(QStringLiteral("KOOPERANT"), point);
        return orders.CreateOrder(Orders::Normal, {});
    }
    void set(int order, const char *column, const QVariant &value)
    {
        // The column name is spliced into the statement text, while the value and the id are
        // bound. Callers pass only fixed column names.
        Sql::run(dm->userDb(), QStringLiteral("update zakazka set %1=:v where ZakazkaID=:id").arg(QLatin1String(column)),
                 {{"v", value}, {"id", order}});
    }
    QVariant get(int order, const char *column)
    {
        return Sql::scalar(dm->userDb(), QStringLiteral("select %1 from zakazka where ZakazkaID=:id").arg(QLatin1String(column)),
                           {{"id", order}});
    }
    int addPicture(int order, const QString &name = QStringLiteral("foto.jpg"))
    {
        // Writes a fresh 64×48 picture and adds it as an item. The return value is the new item's
        // id, or -1 when the file is not a readable picture.
        return orders.AddPicture(order, Pictures::write(pictures.filePath(name), 64, 48), 0, 102, 1, 0);
    }
    // Gives an order that passes every check in ConfirmOrder: work from the defaults, a point, a
    // customer name, an e-mail and one item.
    int readyOrder()
    {
        const int id = newOrder();
        set(id, "Zakaznik", QStringLiteral("Jana Nováková"));
        set(id, "EMail", QStringLiteral("jana@example.cz"));
        addPicture(id);
        return id;
    }
    // The package folder is TransferPath followed by the order number.
    QString package(int id) { return dm->TransferPath + QString::number(id); }
};

TEST_F(OrdersFixture, CreateTakesTheRememberedDefaults)
{
    dm->UpdateConfigRow(QStringLiteral("ZAKAZNIK"), QStringLiteral("Petr O'Neill"));
    dm->UpdateConfigRow(QStringLiteral("EMAIL"), QStringLiteral("petr@example.cz"));
    const int id = newOrder(QStringLiteral("LUM-104"));
    EXPECT_EQ(get(id, "Kooperant").toString(), QStringLiteral("LUM-104"));
    // With no user row for PRACE_NORMAL, the work comes from the master configuration. SMS stays
    // null, and Status, Special and IDCentra start at zero.
    EXPECT_EQ(get(id, "Prace").toInt(), dm->GetMasterConfig(QStringLiteral("PRACE_NORMAL")).toInt());
    EXPECT_EQ(get(id, "Zakaznik").toString(), QStringLiteral("Petr O'Neill"));
    EXPECT_TRUE(get(id, "SMS").isNull());
    EXPECT_EQ(get(id, "Status").toInt(), 0);
    EXPECT_EQ(get(id, "Special").toInt(), 0);
    EXPECT_EQ(get(id, "IDCentra").toInt(), 0);
    const QDateTime created = QDateTime::fromString(get(id, "DatumZalozeni").toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // DatumZalozeni is written in local time without a zone. Parsing it back must land within a
    // minute of the current local time.
    EXPECT_LT(qAbs(created.secsTo(QDateTime::currentDateTime())), 60); // local time, not UTC

    // A user row wins over the master row; an empty one does not.
    dm->SetConfig(QStringLiteral("PRACE_EXPRESS"), QStringLiteral("204"));
    EXPECT_EQ(get(orders.CreateOrder(Orders::Express, {}), "Prace").toInt(), 204);
    dm->SetConfig(QStringLiteral("PRACE_EXPRESS"), QString());
    EXPECT_EQ(get(orders.CreateOrder(Orders::Express, {}), "Prace").toInt(),
              dm->GetMasterConfig(QStringLiteral("PRACE_EXPRESS")).toInt());
    // A Hobby order is stored with Typ 2.
    EXPECT_EQ(get(orders.CreateOrder(Orders::Hobby, {}), "Typ").toInt(), 2);
}

TEST_F(OrdersFixture, CreateAsksForAPointUntilOneIsChosen)
{
    int asked = 0;
    // The callback gets the current (empty) point and is called again for as long as it returns an
    // empty string. Its third call picks LUM-102.
    const int id = orders.CreateOrder(Orders::Normal, [&](const QString &current) {
        EXPECT_TRUE(current.isEmpty());
        return ++asked < 3 ? current : QStringLiteral("LUM-102"); // cancelled twice
    });
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(get(id, "Kooperant").toString(), QStringLiteral("LUM-102"));
    // The point picked through the callback does not stop a later create without a callback from
    // throwing.
    EXPECT_THROW(orders.CreateOrder(Orders::Normal, {}), PixlaneError);
}

TEST_F(OrdersFixture, CreateWithABadWorkDefaultInsertsNothing)
{
    dm->SetConfig(QStringLiteral("KOOPERANT"), QStringLiteral("LUM-101"));
    dm->SetConfig(QStringLiteral("PRACE_NORMAL"), QStringLiteral("deset"));
    // "deset" is no number, so CreateOrder throws before anything is inserted, and the table stays
    // empty.
    EXPECT_THROW(orders.CreateOrder(Orders::Normal, {}), PixlaneError);
    EXPECT_EQ(Sql::scalar(dm->userDb(), QStringLiteral("select count(*) from zakazka")).toInt(), 0);
    // No work anywhere: the order has none and cannot be confirmed until one is chosen.
    Sql::run(dm->masterDb(), QStringLiteral("delete from konfigurace where KOD='PRACE_HOBBY'"));
    EXPECT_TRUE(get(orders.CreateOrder(Orders::Hobby, {}), "Prace").isNull());
}

TEST_F(OrdersFixture, ConfirmChecksInOrder)
{
    // Each case fails exactly one condition, and the message shows which check runs first. Missing
    // work comes before missing items, the point before the customer, and the name before the
    // e-mail. A work of 0 counts as no work.
    struct Case {
        const char *name;
        QVariant work, point, customer, email;
        bool items;
        const char *message;
    } cases[] = {
        {"no work", QVariant(), "LUM-101", QVariant(), QVariant(), false, "Nelze potvrdit zakázku bez vybrané práce !"},
        {"work 0", 0, "LUM-101", "A", "a@b", true, "Nelze potvrdit zakázku bez vybrané práce !"},
        {"no point", 102, "", "A", "a@b", true, "Nelze potvrdit zakázku bez vybrané sběrny !"},
        {"no name, no mail", 102, "LUM-101", QVariant(), QVariant(), true, "Nelze potvrdit zakázku bez jména zákazníka !"},
        {"no mail", 102, "LUM-101", "A", "", true, "Nelze potvrdit zakázku bez vyplněného pole EMAIL !"},
        {"no items", 102, "LUM-101", "A", "a@b", false, "Nelze potvrdit zakázku bez souborů !"},
    };
    for (const Case &c : cases) {
        const int id = newOrder();
        set(id, "Prace", c.work);
        set(id, "Kooperant", c.point);
        set(id, "Zakaznik", c.customer);
        set(id, "EMail", c.email);
        if (c.items)
            addPicture(id);
        try {
            orders.ConfirmOrder(id);
            ADD_FAILURE() << c.name << ": confirmed";
        } catch (const PixlaneError &e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message)) << c.name;
        }
        // A refused confirmation changes neither the status nor the transfer folder.
        EXPECT_EQ(get(id, "Status").toInt(), 0) << c.name;
        EXPECT_FALSE(QFileInfo::exists(package(id))) << c.name;
    }
}

TEST_F(OrdersFixture, ConfirmReturnAndConfirmAgain)
{
    const int id = readyOrder();
    orders.ConfirmOrder(id);
    // Confirming sets status 1 and the confirmation date, shows one information message, and
    // writes the package. The transfer folder then holds nothing but that package, so no work
    // folder is left behind.
    EXPECT_EQ(get(id, "Status").toInt(), 1);
    EXPECT_FALSE(get(id, "DatumPotvrzeni").isNull());
    EXPECT_EQ(ui.texts(QStringLiteral("information")), QStringList{QStringLiteral("Potvrzeno")});
    EXPECT_TRUE(QFileInfo::exists(package(id) + QStringLiteral("/order.xml")));
    EXPECT_EQ(QDir(dm->TransferPath).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QString::number(id)});

    // Returning sets status 0 and removes the package, but keeps the confirmation date. Confirming
    // again writes a new package.
    orders.UnconfirmOrder(id);
    EXPECT_EQ(get(id, "Status").toInt(), 0);
    EXPECT_FALSE(QFileInfo::exists(package(id)));
    EXPECT_FALSE(get(id, "DatumPotvrzeni").isNull());

    orders.ConfirmOrder(id);
    EXPECT_TRUE(QFileInfo::exists(package(id) + QStringLiteral("/order.xml")));
}

// Status 1 with a nonzero IDCentra, whether -1 or a positive number, blocks both return and
// deletion. Status 2 blocks return but allows deletion.
TEST_F(OrdersFixture, ReturnAndDeleteRefusals)
{
    struct Case {
        const char *name;
        int status, idCentra;
        bool canReturn, canDelete;
    } cases[] = {
        {"in progress", 0, 0, false, true},   {"confirmed", 1, 0, true, true},
        {"on media", 1, -1, false, false},    {"on the server", 1, 57, false, false},
        {"sent", 2, 57, false, true},
    };
    // Every deletion question is answered Yes, so only the refusals decide the outcome.
    ui.defaultAnswer = Interaction::Answer::Yes;
    for (const Case &c : cases) {
        const int id = readyOrder();
        // Confirming first gives the status-1 cases a real package. Returning and re-confirming
        // below then leaves a package that deletion must remove.
        if (c.status == 1)
            orders.ConfirmOrder(id);
        set(id, "Status", c.status);
        set(id, "IDCentra", c.idCentra);
        if (c.canReturn) {
            EXPECT_NO_THROW(orders.UnconfirmOrder(id)) << c.name;
            orders.ConfirmOrder(id);
        } else {
            try {
                orders.UnconfirmOrder(id);
                ADD_FAILURE() << c.name;
            } catch (const PixlaneError &e) {
                EXPECT_EQ(e.message(), QStringLiteral("Nelze vrátit zakázku mezi rozpracované !")) << c.name;
            }
        }
        if (c.canDelete) {
            EXPECT_TRUE(orders.DeleteOrder(id)) << c.name;
            EXPECT_FALSE(get(id, "ZakazkaID").isValid()) << c.name;
            EXPECT_FALSE(QFileInfo::exists(package(id))) << c.name;
        } else {
            try {
                orders.DeleteOrder(id);
                ADD_FAILURE() << c.name;
            } catch (const PixlaneError &e) {
                EXPECT_EQ(e.message(),
                          QStringLiteral("Nelze smazat zakázku, ketrá je potvrzená a již byla založena na serveru !"));
            }
            EXPECT_TRUE(get(id, "ZakazkaID").isValid()) << c.name;
        }
    }
}

TEST_F(OrdersFixture, DeleteAsksAndTakesItemsAndUnusedPictures)
{
    const int id = readyOrder();
    const int other = readyOrder();
    // The other order's picture is added to this order at position 9, so the two orders share one
    // archive row.
    const int shared = Sql::scalar(dm->userDb(), QStringLiteral("select ArchivID from soubor where ZakazkaID=:z"), {{"z", other}}).toInt();
    // The other order's picture is also used by an item of this order.
    Sql::run(dm->userDb(), QStringLiteral("insert into soubor (ZakazkaID, Poradi, Mnozstvi, ArchivID, Prace, Modifikator) "
                                          "values (:z, 9, 1, :a, 102, 0)"), {{"z", id}, {"a", shared}});
    // The item at position 1 is this order's own picture from readyOrder, because the shared item
    // sits at position 9.
    const QString ownFile = archiv.GetArchiveFile(
        Sql::scalar(dm->userDb(), QStringLiteral("select ArchivID from soubor where ZakazkaID=:z order by Poradi"), {{"z", id}}).toInt());

    // A No answer makes DeleteOrder return false, after exactly one yes/no question, and the order
    // stays.
    ui.queue(Interaction::Answer::No);
    EXPECT_FALSE(orders.DeleteOrder(id));
    EXPECT_EQ(ui.texts(QStringLiteral("yesno")), QStringList{QStringLiteral("Opravdu chcete smazat zakázku ?")});
    EXPECT_TRUE(get(id, "ZakazkaID").isValid());

    ui.queue(Interaction::Answer::Yes);
    // After Yes, every item of the order is gone and its own picture file is removed. The shared
    // picture survives because another order still uses it.
    EXPECT_TRUE(orders.DeleteOrder(id));
    EXPECT_EQ(Sql::scalar(dm->userDb(), QStringLiteral("select count(*) from soubor where ZakazkaID=:z"), {{"z", id}}).toInt(), 0);
    EXPECT_FALSE(QFileInfo::exists(ownFile));
    EXPECT_FALSE(archiv.GetArchiveFile(shared).isEmpty()); // still used by the other order
}

TEST_F(OrdersFixture, ItemsAppendAfterTheLastPosition)
{
    // The three items get positions 1, 2 and 3. After 2 and 3 are deleted, the next item gets the
    // highest remaining position plus one: 1 + 1 = 2. Every item starts with Odeslano 0.
    const int id = newOrder();
    for (int i = 0; i < 3; ++i)
        addPicture(id);
    // Gaps stay; the last one's number is given again after it is deleted.
    Sql::run(dm->userDb(), QStringLiteral("delete from soubor where ZakazkaID=:z and Poradi in (2, 3)"), {{"z", id}});
    addPicture(id);
    QSqlQuery q = Sql::run(dm->userDb(), QStringLiteral("select Poradi, Odeslano from soubor where ZakazkaID=:z order by Poradi"), {{"z", id}});
    QList<int> positions;
    while (q.next()) {
        positions << q.value(0).toInt();
        EXPECT_EQ(q.value(1).toInt(), 0);
    }
    EXPECT_EQ(positions, (QList<int>{1, 2}));
    const QString bad = pictures.filePath(QStringLiteral("zly.jpg"));
    Pictures::writeText(bad, "nope");
    // A file that is no picture is refused with -1.
    EXPECT_EQ(orders.AddPicture(id, bad, 0, 102, 1, 0), -1);
}

TEST_F(OrdersFixture, FailedPackageLeavesTheOrderInProgress)
{
    const int id = readyOrder();
    addPicture(id, QStringLiteral("druhy.jpg"));
    // The second picture's file has become a folder: its copy fails after the first was copied.
    const int second = Sql::scalar(dm->userDb(), QStringLiteral("select ArchivID from soubor where ZakazkaID=:z and Poradi=2"), {{"z", id}}).toInt();
    const QString file = archiv.GetArchiveFile(second);
    QFile::remove(file);
    QDir().mkpath(file);
    EXPECT_THROW(orders.ConfirmOrder(id), PixlaneError);
    // The failure leaves status 0 and no confirmation date. The transfer folder is empty, holding
    // neither the package nor its work folder, and "Potvrzeno" is never shown.
    EXPECT_EQ(get(id, "Status").toInt(), 0);
    EXPECT_TRUE(get(id, "DatumPotvrzeni").isNull());
    EXPECT_TRUE(QDir(dm->TransferPath).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_TRUE(ui.texts(QStringLiteral("information")).isEmpty());
}

TEST_F(OrdersFixture, StalePackagesAreCleared)
{
    const int id = readyOrder();
    const int confirmed = readyOrder();
    const int sent = readyOrder();
    // Only "confirmed" keeps a package that matches its status. The packages of "id" and "sent"
    // are stale once their statuses are rewritten below.
    orders.ConfirmOrder(confirmed);
    // Texts that span lines and need escaping do not hide the package's form.
    set(id, "Pozn", QStringLiteral("první řádek\r\ndruhý & <třetí>\nčtvrtý"));
    archiv.SetDescription(Sql::scalar(dm->userDb(),
                                      QStringLiteral("select ArchivID from soubor where ZakazkaID=:z"),
                                      {{"z", id}})
                              .toInt(),
                          QStringLiteral("popis\r\n\"na dvou\" řádcích ∞"));
    // Packages whose order went back before the status was stored, as a kill leaves them.
    for (int order : {id, sent})
        orders.ConfirmOrder(order);
    set(id, "Status", 0);
    set(sent, "Status", 2);
    // The transfer gives a package the server's number.
    {
        QFile xml(package(sent) + QStringLiteral("/order.xml"));
        ASSERT_TRUE(xml.open(QIODevice::ReadWrite));
        QByteArray text = xml.readAll();
        // Adding an id attribute, as the transfer does, must not stop the package from being
        // recognised as the client's own.
        text.replace("<order source=", "<order id=\"4711\" source=");
        xml.resize(0);
        xml.write(text);
    }
    // Work folders ".N.part" and ".N.deleted" of known orders are removed. "9999" and ".hidden"
    // belong to no order and stay, without any message.
    Pictures::writeText(dm->TransferPath + QStringLiteral(".%1.part/o1.jpg").arg(id), "half");
    Pictures::writeText(dm->TransferPath + QStringLiteral(".%1.deleted/o1.jpg").arg(confirmed), "half");
    Pictures::writeText(dm->TransferPath + QStringLiteral("9999/keep.txt"), "not ours");
    Pictures::writeText(dm->TransferPath + QStringLiteral(".hidden/keep.txt"), "not ours");
    // Clearing the recorded messages means only those from the cleanup are counted.
    ui.clear();
    orders.RemoveStalePackages();
    EXPECT_FALSE(QFileInfo::exists(package(id)));
    EXPECT_FALSE(QFileInfo::exists(package(sent)));
    EXPECT_FALSE(QFileInfo::exists(dm->TransferPath + QStringLiteral(".%1.part").arg(id)));
    EXPECT_FALSE(QFileInfo::exists(dm->TransferPath + QStringLiteral(".%1.deleted").arg(confirmed)));
    EXPECT_TRUE(QFileInfo::exists(package(confirmed) + QStringLiteral("/order.xml")));
    // A number no order ever had is nobody's package place: left without a word.
    EXPECT_TRUE(QFileInfo::exists(dm->TransferPath + QStringLiteral("9999/keep.txt")));
    EXPECT_TRUE(QFileInfo::exists(dm->TransferPath + QStringLiteral(".hidden/keep.txt")));
    EXPECT_TRUE(ui.shown.isEmpty());
}

// The transfer folder is a setting: it may point at a folder with the user's own
// numbered folders. Only a package the client provably wrote goes; the rest stays
// and is named in one warning per start.
TEST_F(OrdersFixture, StartUpLeavesFoldersItDidNotMakeAndSaysSoOnce)
{
    const int plain = readyOrder();      // its place holds a user's folder without order.xml
    const int touched = readyOrder();    // a real package into which the user put a file
    const int foreignXml = readyOrder(); // a package of another order moved into its place
    const int other = readyOrder();
    for (int order : {touched, other})
        orders.ConfirmOrder(order);
    set(touched, "Status", 0);
    Pictures::writeText(package(plain) + QStringLiteral("/dovolena.jpg"), "user's picture");
    Pictures::writeText(package(touched) + QStringLiteral("/moje.txt"), "user's note");
    // Another order's package is not this order's, however well formed.
    QDir().mkpath(package(foreignXml));
    // The copied order.xml is well formed but describes another order. This order's creation date
    // is also moved so that it differs from the date in the copied file.
    QFile::copy(package(other) + QStringLiteral("/order.xml"),
                package(foreignXml) + QStringLiteral("/order.xml"));
    Sql::run(dm->userDb(),
             QStringLiteral("update zakazka set DatumZalozeni='2002-03-05 09:07:05' where ZakazkaID=:z"),
             {{"z", foreignXml}});
    ui.clear();

    orders.RemoveStalePackages();
    EXPECT_TRUE(QFileInfo::exists(package(plain) + QStringLiteral("/dovolena.jpg")));
    EXPECT_TRUE(QFileInfo::exists(package(touched) + QStringLiteral("/moje.txt")));
    EXPECT_TRUE(QFileInfo::exists(package(touched) + QStringLiteral("/order.xml")));
    EXPECT_TRUE(QFileInfo::exists(package(foreignXml) + QStringLiteral("/order.xml")));
    // All three kept folders are named in one warning, in native separators.
    ASSERT_EQ(ui.shown.size(), 1);
    EXPECT_EQ(ui.shown.first().kind, QStringLiteral("warning"));
    for (int order : {plain, touched, foreignXml})
        EXPECT_TRUE(ui.shown.first().text.contains(QDir::toNativeSeparators(package(order)))) << order;
}

// A link where the client keeps its own folders goes as a link; what it leads to
// is never touched: at start, on return to in-progress and on deletion.
TEST_F(OrdersFixture, LinksInThePackagesPlacesGoAsLinks)
{
    QTemporaryDir outside;
    const QString sentinel = outside.filePath(QStringLiteral("keep.txt"));
    Pictures::writeText(sentinel, "the user's");
    ui.defaultAnswer = Interaction::Answer::Yes;
    auto replaceByLink = [&](const QString &place) {
        // Removes the real package without following links, then puts a link to the outside folder
        // in its place.
        RemoveTreeNoFollow(place);
        return QFile::link(outside.path(), place);
    };
    struct Case {
        const char *what;
        // act receives the link's place. For return and deletion, the order number is read from
        // the place's file name.
        std::function<QString()> arrange; // returns the link's place
        std::function<void(const QString &)> act;
    };
    const Case cases[] = {
        {"hidden work folder at start",
         [&] {
             const QString place = dm->TransferPath + QStringLiteral(".7.part");
             EXPECT_TRUE(QFile::link(outside.path(), place));
             return place;
         },
         [&](const QString &) { orders.RemoveStalePackages(); }},
        {"package place of an order in progress at start",
         [&] {
             const int id = readyOrder();
             EXPECT_TRUE(QFile::link(outside.path(), package(id)));
             return package(id);
         },
         [&](const QString &) { orders.RemoveStalePackages(); }},
        {"return to in-progress",
         [&] {
             const int id = readyOrder();
             orders.ConfirmOrder(id);
             EXPECT_TRUE(replaceByLink(package(id)));
             return package(id);
         },
         [&](const QString &place) { orders.UnconfirmOrder(QFileInfo(place).fileName().toInt()); }},
        {"deletion",
         [&] {
             const int id = readyOrder();
             orders.ConfirmOrder(id);
             EXPECT_TRUE(replaceByLink(package(id)));
             return package(id);
         },
         [&](const QString &place) { orders.DeleteOrder(QFileInfo(place).fileName().toInt()); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString place = c.arrange();
        c.act(place);
        // After each action the place is no longer a link and the file behind it still exists.
        // Removing a link counts as a successful removal, so lastRemovalFailed stays false.
        EXPECT_FALSE(QFileInfo(place).isSymLink());
        EXPECT_TRUE(QFileInfo::exists(sentinel));
        EXPECT_FALSE(orders.lastRemovalFailed());
    }
}

// A kill between the commit of a deletion and the removal of the package leaves
// the package of an order that no longer exists.
TEST_F(OrdersFixture, PackagesOfDeletedOrdersGoWhenProvablyOwn)
{
    const int own = readyOrder();
    const int touched = readyOrder();
    for (int order : {own, touched})
        orders.ConfirmOrder(order);
    Pictures::writeText(package(touched) + QStringLiteral("/moje.txt"), "user's note");
    for (int order : {own, touched})
        Sql::run(dm->userDb(), QStringLiteral("delete from zakazka where ZakazkaID=:z"), {{"z", order}});
    ui.clear();
    orders.RemoveStalePackages();
    EXPECT_FALSE(QFileInfo::exists(package(own)));
    EXPECT_TRUE(QFileInfo::exists(package(touched) + QStringLiteral("/moje.txt")));
    ASSERT_EQ(ui.texts(QStringLiteral("warning")).size(), 1);
    EXPECT_TRUE(
        ui.texts(QStringLiteral("warning")).first().contains(QDir::toNativeSeparators(package(touched))));
}

// A folder in a confirmed order's place that is not its package is the user's:
// returning, deleting and confirming leave it and say so.
TEST_F(OrdersFixture, ReturnDeleteAndConfirmLeaveAFolderTheyDidNotWrite)
{
    ui.defaultAnswer = Interaction::Answer::Yes;
    const int returned = readyOrder();
    const int deleted = readyOrder();
    for (int order : {returned, deleted}) {
        orders.ConfirmOrder(order);
        Pictures::writeText(package(order) + QStringLiteral("/moje.txt"), "user's note");
    }
    ui.clear();
    // The return still sets status 0, but the folder with the user's file stays. lastRemovalFailed
    // reports this, and one error names the folder.
    orders.UnconfirmOrder(returned);
    EXPECT_TRUE(orders.lastRemovalFailed());
    EXPECT_EQ(get(returned, "Status").toInt(), 0);
    EXPECT_TRUE(QFileInfo::exists(package(returned) + QStringLiteral("/moje.txt")));
    ASSERT_EQ(ui.texts(QStringLiteral("error")).size(), 1);
    EXPECT_TRUE(
        ui.texts(QStringLiteral("error")).first().contains(QDir::toNativeSeparators(package(returned))));

    ui.clear();
    // The deletion commits and the row is gone, but the folder stays, with one error.
    EXPECT_TRUE(orders.DeleteOrder(deleted));
    EXPECT_TRUE(orders.lastRemovalFailed());
    EXPECT_FALSE(get(deleted, "ZakazkaID").isValid());
    EXPECT_TRUE(QFileInfo::exists(package(deleted) + QStringLiteral("/moje.txt")));
    ASSERT_EQ(ui.texts(QStringLiteral("error")).size(), 1);

    // Confirming again would have to replace the folder: refused, the folder stays.
    ui.clear();
    EXPECT_THROW(orders.ConfirmOrder(returned), PixlaneError);
    EXPECT_EQ(get(returned, "Status").toInt(), 0);
    EXPECT_TRUE(QFileInfo::exists(package(returned) + QStringLiteral("/moje.txt")));

    // A clean return reports nothing.
    const int clean = readyOrder();
    orders.ConfirmOrder(clean);
    ui.clear();
    orders.UnconfirmOrder(clean);
    EXPECT_FALSE(orders.lastRemovalFailed());
    EXPECT_TRUE(ui.texts(QStringLiteral("error")).isEmpty());
}

// Archive files of a deletion cut short after its commit are finished from the
// journal at the next start: exactly the noted files whose rows are gone; a
// deletion still running (its journal locked) is left to itself.
TEST_F(OrdersFixture, ArchiveFilesOfAnInterruptedDeletionGoByTheJournalOnly)
{
    const int order = readyOrder();
    // A second picture gives the order two archive rows: one whose row is deleted below, and one
    // that keeps its row.
    const int second = addPicture(order, QStringLiteral("druhy.jpg"));
    ASSERT_GT(second, 0);
    QList<int> pictures;
    QSqlQuery q = Sql::run(dm->userDb(),
                           QStringLiteral("select ArchivID from soubor where ZakazkaID=:z order by Poradi"),
                           {{"z", order}});
    while (q.next())
        pictures << q.value(0).toInt();
    ASSERT_EQ(pictures.size(), 2);
    const QString gone = archiv.GetArchiveFile(pictures[0]);
    const QString kept = archiv.GetArchiveFile(pictures[1]);
    // A user's picture named like an archive file, with no row and no note.
    const QString users = dm->ArchivePath + QStringLiteral("777.jpg");
    Pictures::writeText(users, "user's picture");
    // Lists the hidden release journals in the home folder.
    auto journals = [&] {
        return QDir(dm->homeFolder())
            .entryList({QStringLiteral(".pixlane-release-*")}, QDir::Files | QDir::Hidden);
    };

    {
        // While this object lives, its journal records both files. The start-up cleanup run inside
        // the scope must leave them alone, so "gone" still exists although its row is deleted.
        ArchiveRelease running(*dm);
        running.note({gone, kept});
        Sql::run(dm->userDb(), QStringLiteral("delete from archiv where ArchivID=:a"), {{"a", pictures[0]}});
        orders.RemoveStalePackages(); // another start while the deletion runs
        EXPECT_TRUE(QFileInfo::exists(gone));
        // Killed here: nothing removes the files, the journal stays.
        const QString journal = dm->homeFolder() + QLatin1Char('/') + journals().value(0);
        ASSERT_FALSE(journals().isEmpty());
        // The copy keeps the journal's content past the end of the scope. Renamed back to the
        // journal's own name below, it is a journal that no live object holds.
        QFile::copy(journal, journal + QStringLiteral(".copy"));
    }
    // What the kill leaves: the journal without a live owner.
    const QString left = journals().filter(QStringLiteral(".copy")).value(0);
    ASSERT_FALSE(left.isEmpty());
    QDir(dm->homeFolder()).rename(left, left.chopped(5));

    // The next start removes exactly the noted file whose row is gone. It keeps "kept", whose row
    // remains, and the user's file, which was never noted. It deletes the journal and shows no
    // message.
    orders.RemoveStalePackages();
    EXPECT_FALSE(QFileInfo::exists(gone));
    EXPECT_TRUE(QFileInfo::exists(kept)); // its row is still there
    EXPECT_TRUE(QFileInfo::exists(users));
    EXPECT_EQ(journals(), QStringList());
    EXPECT_TRUE(ui.shown.isEmpty());
}

} // namespace
