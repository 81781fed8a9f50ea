/*
 * Drives the command-line companion end to end in a throwaway home, checking what it stored by
 * reading User.mdb through SQLite directly rather than through the client. Tests create orders,
 * add pictures, set fields, confirm them into TRANSFER packages, return, delete, list, price and
 * render. They compare stdout lines, exit codes and whole stderr lines carrying the client's Czech
 * messages. Later tests kill the process at timed moments, or at named points chosen through
 * environment variables, and then run another command as the next start. That start must leave
 * archive files, packages and rows in agreement and keep files the client did not write. One test
 * calls OrderEdit directly on a started TDM.
 */
#include "DM.h"
#include "OrderEdit.h"
#include "Orders.h"
#include "Pictures.h"
#include "ProcessRun.h"
#include "ScriptedInteraction.h"
#include "TArchiv.h"
#include "TestHome.h"
#include "Utils.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <limits>

#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// Exit code for refusals and failures the client reports. ExitUsage is given for rejected command
// lines: an unknown order type, a bad option value, an option or argument missing, or a
// non-numeric order.
constexpr int ExitError = 2;
constexpr int ExitUsage = 3;

// Reads or writes User.mdb directly, so that what the companion stored is seen
// as it is, not through its own reading. Open only for the one statement.
QVariant userValue(const TestHome &home, const QString &statement, const QVariantList &values = {},
                   bool write = false)
{
    // Connections are registered by name, so each call takes a new one. The counter never resets,
    // so no name is reused while an earlier connection could still exist.
    static int serial = 0;
    const QString name = QStringLiteral("cli-order-test-%1").arg(++serial);
    QVariant result;
    {
        // The inner block ends the database and query objects before removeDatabase, which Qt
        // requires so the connection is no longer in use when removed.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(home.file(QStringLiteral("User.mdb")));
        EXPECT_TRUE(db.open());
        QSqlQuery q(db);
        EXPECT_TRUE(q.prepare(statement)) << u8(statement);
        for (const QVariant &v : values)
            q.addBindValue(v);
        EXPECT_TRUE(q.exec()) << u8(statement);
        // Writes fetch nothing. Reads return the first column of the first row, or an invalid
        // QVariant when no row matches; callers use that invalid value to recognise a deleted
        // order.
        if (!write && q.next())
            result = q.value(0);
    }
    QSqlDatabase::removeDatabase(name);
    return result;
}

// Used to set columns the command line cannot set, so that listing and pricing see prepared
// values.
void userWrite(const TestHome &home, const QString &statement, const QVariantList &values)
{
    userValue(home, statement, values, true);
}

// The column is formatted into the statement because only values can be bound; the order number is
// bound.
QVariant orderValue(const TestHome &home, const char *column, int orderId)
{
    return userValue(home,
                     QStringLiteral("select %1 from zakazka where ZakazkaID=?").arg(QLatin1String(column)),
                     {orderId});
}

// Read as UTF-8 so Czech words written in the source reach the command line unchanged.
QString text(const char *s)
{
    return QString::fromUtf8(s);
}
QString text(const QString &s)
{
    return s;
}
QString text(int n)
{
    return QString::number(n);
}

// A command line from words, texts and numbers: cmd("order", "add", id, path).
template <typename... Parts> QStringList cmd(const Parts &...parts)
{
    // Each part goes through the matching text overload, so numbers and paths mix freely with
    // words.
    return {text(parts)...};
}

bool hasLine(const QString &text, const QString &line)
{
    // Matches whole lines only, so a message that is merely part of a longer line does not count.
    return text.split(QLatin1Char('\n')).contains(line);
}

class CliOrder : public ::testing::Test
{
protected:
    ProcessResult cli(const QStringList &a) const { return runCli(a, home.path()); }

    // Runs a command that must succeed and returns its stdout lines.
    QStringList ok(const QStringList &a) const
    {
        const ProcessResult r = cli(a);
        // EXPECT rather than ASSERT so the lines are still returned. The failure message shows the
        // command and its stderr.
        EXPECT_TRUE(r.finished);
        EXPECT_EQ(r.exitCode, 0) << u8(a.join(' ')) << "\n" << u8(r.err);
        return r.outLines();
    }

    int newOrder(const char *type = "normal", const char *point = "LUM-101") const
    {
        const QStringList out = ok(cmd("order", "new", type, "--point", point));
        // Returns -1 unless exactly one line (the new number) was printed, so the callers'
        // ASSERT_GT catches any other output.
        return out.size() == 1 ? out.first().toInt() : -1;
    }

    QString picture(const char *name, int w = 640, int h = 480) const
    {
        // Pictures go under in/ in the home, and the returned path is what the commands get.
        return Pictures::write(home.file(QStringLiteral("in/") + QLatin1String(name)), w, h);
    }

    TestHome home;
};

TEST_F(CliOrder, RoundTripFromNewToDelete)
{
    const int id = newOrder();
    ASSERT_GT(id, 0);
    ok(cmd("order", "set", id, "--customer", "Jana Nováková", "--email=jana@example.cz"));
    const QStringList items =
        ok(cmd("order", "add", id, picture("a.jpg"), picture("b.jpg", 800, 600), "--quantity", "2"));
    ASSERT_EQ(items.size(), 2);

    // Work 102 in the retail group of LUM-101 costs 4.90 a piece, no handling charge.
    const int size = userValue(home, QStringLiteral("select sum(Velikost) from archiv")).toInt();
    // Fields in order: number, status 0, type text, point, file count 2, size, price, customer,
    // laboratory number 0, and an empty sending time. Price 19.60 is two pictures at quantity 2,
    // so four prints at 4.90.
    const QString inProgress =
        QStringLiteral("%1\t0\tNormal\tLUM-101\t2\t%2\t19.60\tJana Nováková\t0\t").arg(id).arg(FormatSize(size));
    EXPECT_EQ(ok(cmd("order", "list")), QStringList{inProgress});

    const ProcessResult confirm = cli(cmd("order", "confirm", id));
    ASSERT_EQ(confirm.exitCode, 0) << u8(confirm.err);
    // Confirmation reports on stderr. It writes TRANSFER/<id>/ with order.xml and one o<item>.jpg
    // for each item number that add printed.
    EXPECT_TRUE(hasLine(confirm.err, QStringLiteral("Potvrzeno")));
    const QString package = home.file(QStringLiteral("TRANSFER/%1/").arg(id));
    EXPECT_TRUE(QFile::exists(package + QStringLiteral("order.xml")));
    for (const QString &item : items)
        EXPECT_TRUE(QFile::exists(package + QStringLiteral("o%1.jpg").arg(item))) << u8(item);
    // Folder 0 lists orders in progress and folder 1 confirmed ones, so the order moves between
    // them.
    EXPECT_EQ(ok(cmd("order", "list", "--folder", "0")), QStringList());
    ASSERT_EQ(ok(cmd("order", "list", "--folder", "1")).size(), 1);

    ok(cmd("order", "unconfirm", id));
    // Returning the order removes its whole package folder, and the listed line is exactly the one
    // from before.
    EXPECT_FALSE(QFileInfo::exists(package));
    EXPECT_EQ(ok(cmd("order", "list", "--folder", "0")), QStringList{inProgress});

    // Without --yes the question is answered No: nothing goes.
    const ProcessResult refused = cli(cmd("order", "delete", id));
    // The question answered No counts as a failure of delete.
    EXPECT_EQ(refused.exitCode, ExitError);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("Opravdu chcete smazat zakázku ? [odpověď: Ne]")))
        << u8(refused.err);
    EXPECT_EQ(ok(cmd("order", "list")), QStringList{inProgress});

    ok(cmd("order", "delete", id, "--yes"));
    EXPECT_EQ(ok(cmd("order", "list")), QStringList());
    // With --yes the order goes, and so do the archive files its items used.
    EXPECT_EQ(QDir(home.file(QStringLiteral("ARCHIVE"))).entryList(QDir::Files), QStringList());
}

// One home, one step after another: each refusal must leave the state the next step relies on.
TEST_F(CliOrder, RefusalsGiveTheClientsMessageAndChangeNothing)
{
    const QString pic = picture("p.jpg");
    // A text file with a picture suffix, which the archive must refuse.
    const QString bad = home.file(QStringLiteral("in/bad.jpg"));
    Pictures::writeText(bad, "no picture");
    struct Step {
        QStringList args;
        int exitCode;
        QString errLine; // a whole line of stderr; empty: not checked
    };
    const QString notEditable = QStringLiteral("Zakázka je potvrzena, již nelze upravovat !");
    // Order numbers come only from successful steps. The failed news create nothing, so the first
    // successful one is order 1 and the hobby one is order 2. Points LUM-107 and LUM-999 are
    // refused alike, works 201 and 109 are refused for a normal order, and the duplicate refusals
    // rest on order 1 being confirmed.
    const QList<Step> steps = {
        {cmd("order", "new", "normal"), ExitError,
         QStringLiteral("Nelze založit zakázku bez vybrané sběrny !")},
        {cmd("order", "new", "normal", "--point", "LUM-107"), ExitError,
         QStringLiteral("Sběrna LUM-107 neexistuje nebo není povolena !")},
        {cmd("order", "new", "normal", "--point", "LUM-999"), ExitError,
         QStringLiteral("Sběrna LUM-999 neexistuje nebo není povolena !")},
        {cmd("order", "new", "poster", "--point", "LUM-101"), ExitUsage, {}},
        // A bare number is the site's point, as in the chooser; order 1.
        {cmd("order", "new", "normal", "--point", "101"), 0, {}},
        {cmd("order", "add", 1, pic), 0, {}},
        {cmd("order", "confirm", "1"), ExitError,
         QStringLiteral("Nelze potvrdit zakázku bez jména zákazníka !")},
        {cmd("order", "set", "1", "--customer", "Jan"), 0, {}},
        {cmd("order", "confirm", "1"), ExitError,
         QStringLiteral("Nelze potvrdit zakázku bez vyplněného pole EMAIL !")},
        {cmd("order", "set", "1", "--work", "201"), ExitError,
         QStringLiteral("Práci 201 nelze u tohoto typu zakázky použít !")},
        {cmd("order", "set", "1", "--work", "109"), ExitError,
         QStringLiteral("Práci 109 nelze u tohoto typu zakázky použít !")},
        {cmd("order", "set", "1", "--cd", "yes"), ExitUsage, {}},
        {cmd("order", "set", "1"), ExitUsage, {}},
        {cmd("order", "set", "x1", "--cd", "on"), ExitUsage, {}},
        {cmd("order", "set", "1", "--quantity", "3"), ExitUsage, {}},
        {cmd("order", "set", "1", "--customer"), ExitUsage, {}},
        {cmd("order", "add", 1, pic, "--surface", "2"), ExitUsage, {}},
        {cmd("order", "add", 1, bad), ExitError, TArchiv::invalidPictureMessage(bad)},
        {cmd("order", "set", "1", "--email", "jan@example.cz"), 0, {}},
        {cmd("order", "confirm", "1"), 0, QStringLiteral("Potvrzeno")},
        {cmd("order", "confirm", "1"), ExitError, notEditable},
        {cmd("order", "set", "1", "--customer", "Petr"), ExitError, notEditable},
        {cmd("order", "add", 1, pic), ExitError, notEditable},
        {cmd("order", "delete", "1"), ExitError,
         QStringLiteral("Opravdu chcete smazat zakázku ? [odpověď: Ne]")},
        // The point is remembered now, so no --point is needed; order 2.
        {cmd("order", "new", "hobby"), 0, {}},
        {cmd("order", "unconfirm", "2"), ExitError,
         QStringLiteral("Nelze vrátit zakázku mezi rozpracované !")},
        {cmd("order", "confirm", "7"), ExitError, QStringLiteral("Zakázka 7 neexistuje.")},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(u8(s.args.join(' ')));
        const ProcessResult r = cli(s.args);
        EXPECT_EQ(r.exitCode, s.exitCode) << u8(r.err);
        // Steps with no message are checked by exit code alone.
        if (!s.errLine.isEmpty()) {
            EXPECT_TRUE(hasLine(r.err, s.errLine)) << u8(r.err);
        }
    }
    // What the refusals must not have changed.
    EXPECT_EQ(userValue(home, QStringLiteral("select count(*) from zakazka")).toInt(), 2);
    EXPECT_EQ(userValue(home, QStringLiteral("select count(*) from soubor")).toInt(), 1);
    EXPECT_EQ(userValue(home, QStringLiteral("select count(*) from archiv")).toInt(), 1);
    EXPECT_EQ(orderValue(home, "Zakaznik", 1).toString(), QStringLiteral("Jan"));
    // The first successful new with no --work kept work 102. Special stays 0 because "--cd yes"
    // was refused as a whole.
    EXPECT_EQ(orderValue(home, "Prace", 1).toInt(), 102);
    EXPECT_EQ(orderValue(home, "Special", 1).toInt(), 0);
    // The bare "101" was stored as LUM-101 and became the default point that order 2 took.
    EXPECT_EQ(orderValue(home, "Kooperant", 2).toString(), QStringLiteral("LUM-101"));
}

TEST_F(CliOrder, AddGoesOnAfterAnInvalidPictureAndFailsAtTheEnd)
{
    const int id = newOrder();
    const QString bad = home.file(QStringLiteral("in/bad.png"));
    // A PNG signature followed by junk, so only decoding can tell it is broken.
    Pictures::writeText(bad, "\x89PNG broken");
    const QString missing = home.file(QStringLiteral("in/missing.jpg"));
    const ProcessResult r = cli(cmd("order", "add", id, picture("1.jpg"), bad, missing, picture("2.png")));
    // Valid pictures are still added and their item numbers printed. The exit code reports the two
    // failures only at the end.
    EXPECT_EQ(r.exitCode, ExitError);
    EXPECT_EQ(r.outLines().size(), 2);
    EXPECT_TRUE(hasLine(r.err, TArchiv::invalidPictureMessage(bad))) << u8(r.err);
    EXPECT_TRUE(hasLine(r.err, TArchiv::invalidPictureMessage(missing)));
    // The price follows the two pictures that went in.
    EXPECT_EQ(orderValue(home, "Souboru", id).toInt(), 2);
    // Positions run 1,2 without a gap for the refused paths.
    EXPECT_EQ(
        userValue(home, QStringLiteral("select group_concat(Poradi) from soubor where ZakazkaID=?"), {id})
            .toString(),
        QStringLiteral("1,2"));
}

TEST_F(CliOrder, AddSkipsAPictureTheOrderHoldsUnlessAnsweredYes)
{
    const int id = newOrder();
    const QString a = picture("a.jpg");
    // One added item prints one item number.
    ASSERT_EQ(ok(cmd("order", "add", id, a)).size(), 1);
    // Without --yes the question is answered No: skipped, not a failure.
    const ProcessResult skipped = cli(cmd("order", "add", id, a, picture("b.jpg", 800, 600)));
    EXPECT_EQ(skipped.exitCode, 0) << u8(skipped.err);
    // Only b.jpg was added; the repeated a.jpg was skipped.
    EXPECT_EQ(skipped.outLines().size(), 1);
    EXPECT_TRUE(hasLine(skipped.err, Orders::duplicateQuestion(QStringLiteral("a.jpg")) + QStringLiteral(" [odpověď: Ne]")))
        << u8(skipped.err);
    // The count after the skip is a.jpg from before plus b.jpg.
    EXPECT_EQ(orderValue(home, "Souboru", id).toInt(), 2);
    // With --yes it goes in again.
    EXPECT_EQ(ok(cmd("order", "add", id, a, "--yes")).size(), 1);
    EXPECT_EQ(orderValue(home, "Souboru", id).toInt(), 3);
}

TEST_F(CliOrder, SetStoresTextsVerbatimAndKeepsTheOtherFlagBits)
{
    const int id = newOrder();
    // Quotes, semicolons and comment marks must arrive in the columns byte for byte. They are
    // compared through u8 so a failure shows readable text.
    const QString customer = QStringLiteral("Jan \"Honza\" O'Brien');--");
    const QString email = QStringLiteral("o'brien+\"x\"@example.cz");
    const QString sms = QStringLiteral("+420 '777' 123");
    const QString note = QStringLiteral("Prosím \"lesk\", ne 'mat'; Řeřicha; drop table zakazka; --");
    ok(cmd("order", "set", id, "--customer", customer, "--email", email, "--sms", sms, "--note", note));
    EXPECT_EQ(u8(orderValue(home, "Zakaznik", id).toString()), u8(customer));
    EXPECT_EQ(u8(orderValue(home, "EMail", id).toString()), u8(email));
    EXPECT_EQ(u8(orderValue(home, "SMS", id).toString()), u8(sms));
    EXPECT_EQ(u8(orderValue(home, "Pozn", id).toString()), u8(note));
    // As the editor does on leaving the boxes: the next order starts with this customer.
    const int next = newOrder();
    // New orders start with the customer last set.
    EXPECT_EQ(u8(orderValue(home, "Zakaznik", next).toString()), u8(customer));

    // The note keeps what the editor's memo would take.
    const QString longNote = QString(300, QChar(u'ž'));
    const ProcessResult r = cli(cmd("order", "set", id, "--note", longNote));
    EXPECT_EQ(r.exitCode, 0);
    // A 300-character note is cut to 250 with a warning on stderr, and the command still succeeds.
    EXPECT_TRUE(hasLine(r.err, QStringLiteral("Poznámka byla zkrácena na 250 znaků."))) << u8(r.err);
    EXPECT_EQ(orderValue(home, "Pozn", id).toString(), longNote.left(250));

    // Special has bits nobody here knows; each switch touches its own bit only. The
    // price follows: CD burning costs 50 in the retail group and 45 in the partners' one.
    userWrite(home, QStringLiteral("update zakazka set Special=? where ZakazkaID=?"), {64, id});
    struct FlagCase {
        QStringList options;
        int special;
        const char *price;
    };
    // Trace: 64 with CD on gives 65 (bit 1), calibration adds bit 2 for 67, CD off leaves 66 at
    // price 0. CD on under LUM-102 gives 67 at the partners' 45, and both off return to 64.
    // Calibration alone never changes the price here.
    const FlagCase cases[] = {
        {cmd("--cd", "on"), 65, "50"},
        {cmd("--calibration", "on"), 67, "50"},
        {cmd("--cd", "off"), 66, "0"},
        {cmd("--cd", "on", "--point", "LUM-102"), 67, "45"},
        {cmd("--calibration", "off", "--cd", "off"), 64, "0"},
    };
    for (const FlagCase &c : cases) {
        const QStringList a = cmd("order", "set", id) + c.options;
        SCOPED_TRACE(u8(a.join(' ')));
        ok(a);
        EXPECT_EQ(orderValue(home, "Special", id).toInt(), c.special);
        // Both sides go through Money so the stored price and the expected text are compared as
        // amounts.
        EXPECT_EQ(Money::fromVariant(orderValue(home, "Cena", id)),
                  Money::fromVariant(QString::fromUtf8(c.price)));
    }
    // A point chosen for an order becomes the default of new orders.
    EXPECT_EQ(orderValue(home, "Kooperant", newOrder("normal", "LUM-102")).toString(),
              QStringLiteral("LUM-102"));
    const QStringList remembered = ok(cmd("config", "get", "KOOPERANT"));
    EXPECT_EQ(remembered, QStringList{QStringLiteral("LUM-102")});
}

TEST_F(CliOrder, WorkChangeOfAnExpressOrderReachesAllItemsOthersAsk)
{
    const int normal = newOrder("normal");
    const int express = newOrder("express");
    for (int id : {normal, express})
        ok(cmd("order", "add", id, picture("w.jpg")));
    const QString itemWork = QStringLiteral("select Prace from soubor where ZakazkaID=?");

    const ProcessResult asked = cli(cmd("order", "set", normal, "--work", "105"));
    EXPECT_EQ(asked.exitCode, 0);
    // For a normal order the client asks whether to change every item. Answered No, only the
    // order's work changes and the item keeps 102.
    EXPECT_TRUE(
        hasLine(asked.err, QStringLiteral("Chcete změnit práci u všech snímků zakázky ? [odpověď: Ne]")));
    EXPECT_EQ(orderValue(home, "Prace", normal).toInt(), 105);
    EXPECT_EQ(userValue(home, itemWork, {normal}).toInt(), 102);
    // With --yes the item follows the order's work.
    ok(cmd("order", "set", normal, "--work", "106", "--yes"));
    EXPECT_EQ(userValue(home, itemWork, {normal}).toInt(), 106);

    // An express order changes its items without asking.
    ok(cmd("order", "set", express, "--work", "204"));
    EXPECT_EQ(userValue(home, itemWork, {express}).toInt(), 204);
    // Items of an Express order cannot get a work of their own.
    const ProcessResult own = cli(cmd("order", "add", express, picture("x.jpg"), "--work", "201"));
    EXPECT_EQ(own.exitCode, ExitError);
}

TEST_F(CliOrder, AddClampsTheQuantityAndComposesTheModifier)
{
    // A hobby order, so an item with no --work takes 301.
    const int id = newOrder("hobby");
    const QString pic = picture("q.jpg");
    struct ItemCase {
        const char *quantity; // nullptr: not given
        const char *work;
        const char *surface, *format, *placement;
        int storedQuantity, storedWork, storedModifier;
    };
    // Trace: no quantity stores 1, and a negative quantity is stored as its magnitude (-5 gives
    // 5). Anything past 500 becomes 500, and 0 stays 0. Modifier bits are surface 1 for 1, format
    // 1 or 2 for 8 or 16, and placement 1 or 2 for 32 or 64. So surface 1, format 1 and placement
    // 1 add up to 41.
    const ItemCase cases[] = {
        {nullptr, nullptr, nullptr, nullptr, nullptr, 1, 301, 0},
        {"-5", nullptr, "1", nullptr, nullptr, 5, 301, 1},
        {"600", "303", nullptr, "2", nullptr, 500, 303, 16},
        {"-600", nullptr, nullptr, nullptr, "2", 500, 301, 64},
        {"0", nullptr, "1", "1", "1", 0, 301, 1 + 8 + 32},
        {"500", nullptr, nullptr, nullptr, nullptr, 500, 301, 0},
    };
    for (const ItemCase &c : cases) {
        // The same picture each time: --yes adds it again.
        QStringList a = cmd("order", "add", id, pic, "--yes");
        // Options with nullptr values are left off the command line.
        const std::pair<const char *, const char *> options[] = {{"--quantity", c.quantity},
                                                                 {"--work", c.work},
                                                                 {"--surface", c.surface},
                                                                 {"--format", c.format},
                                                                 {"--placement", c.placement}};
        for (const auto &[name, value] : options)
            if (value)
                a << QString::fromUtf8(name) << QString::fromUtf8(value);
        SCOPED_TRACE(u8(a.join(' ')));
        const QStringList out = ok(a);
        ASSERT_EQ(out.size(), 1);
        // Each value is read by the item number that add printed.
        const QString item = QStringLiteral("select %1 from soubor where SouborID=?");
        EXPECT_EQ(userValue(home, item.arg(QStringLiteral("Mnozstvi")), {out.first()}).toInt(),
                  c.storedQuantity);
        EXPECT_EQ(userValue(home, item.arg(QStringLiteral("Prace")), {out.first()}).toInt(), c.storedWork);
        EXPECT_EQ(userValue(home, item.arg(QStringLiteral("Modifikator")), {out.first()}).toInt(),
                  c.storedModifier);
    }
}

TEST_F(CliOrder, ListShowsTypeTextsSizesAndPricesWithTwoDecimals)
{
    const int a = newOrder("normal");
    const int b = newOrder("express");
    const int c = newOrder("hobby");
    const int d = newOrder("normal", "LUM-130");
    // The tab in the name must not split the listed line; it is listed as a space.
    ok(cmd("order", "set", c, "--customer", "Eva\tNová"));
    const QString update =
        QStringLiteral("update zakazka set Typ=?, Velikost=?, Cena=?, Souboru=? where ZakazkaID=?");
    // Prices are written as text with three decimals so the list's rounding to two shows: 12.345
    // lists as 12.34 and 12.355 as 12.36.
    userWrite(home, update, {0, 1536, QStringLiteral("12.345"), 3, a});
    userWrite(home, update, {1, 3 * 1048576, QStringLiteral("12.355"), 1, b});
    userWrite(home, update, {7, 0, QVariant(), 0, d});
    userWrite(home, QStringLiteral("update zakazka set Status=2, IDCentra=4711, DatumOdeslani=? where ZakazkaID=?"),
              {QStringLiteral("2024-03-07 10:35:00"), c});
    // Laboratory number -1 is listed as it is, and NULL as 0.
    userWrite(home, QStringLiteral("update zakazka set IDCentra=-1 where ZakazkaID=?"), {b});
    userWrite(home, QStringLiteral("update zakazka set IDCentra=NULL where ZakazkaID=?"), {d});
    // The laboratory's number and the moment of sending close the line.
    const QStringList expected = {
        QStringLiteral("%1\t0\tNormal\tLUM-101\t3\t%2\t12.34\t\t0\t").arg(a).arg(FormatSize(1536)),
        QStringLiteral("%1\t0\tExpress\tLUM-101\t1\t%2\t12.36\t\t-1\t").arg(b).arg(FormatSize(3 * 1048576)),
        QStringLiteral("%1\t2\tHobby\tLUM-101\t0\t%2\t0.00\tEva Nová\t4711\t2024-03-07 10:35:00")
            .arg(c)
            .arg(FormatSize(0)),
        QStringLiteral("%1\t0\t???\tLUM-130\t0\t%2\t0.00\t\t0\t").arg(d).arg(FormatSize(0)),
    };
    EXPECT_EQ(ok(cmd("order", "list")), expected);
    // Folder 2 holds only the order whose status was set to 2. Folder 3 is a usage error.
    EXPECT_EQ(ok(cmd("order", "list", "--folder", "2")), QStringList{expected.at(2)});
    EXPECT_EQ(cli(cmd("order", "list", "--folder", "3")).exitCode, ExitUsage);
}

TEST_F(CliOrder, ArchiveImportPrintsTheNewNumber)
{
    const QString pic = picture("arch.jpg");
    const QStringList first = ok(cmd("archive", "import", pic));
    const QStringList second = ok(cmd("archive", "import", pic));
    ASSERT_EQ(first.size(), 1);
    ASSERT_EQ(second.size(), 1);
    // Each import prints its new archive number, and a second import of the same file gets the
    // next one.
    EXPECT_EQ(second.first().toInt(), first.first().toInt() + 1);
    EXPECT_EQ(Pictures::read(home.file(QStringLiteral("ARCHIVE/%1.jpg").arg(second.first()))),
              Pictures::read(pic));

    const QString bad = home.file(QStringLiteral("in/bad.gif"));
    Pictures::writeText(bad, "GIF89a?");
    const ProcessResult r = cli(cmd("archive", "import", bad));
    EXPECT_EQ(r.exitCode, ExitError);
    // A refused import prints no number.
    EXPECT_TRUE(r.out.isEmpty());
    EXPECT_TRUE(hasLine(r.err, TArchiv::invalidPictureMessage(bad))) << u8(r.err);
}

// The item updates are for the order editor; the companion adds items only.
TEST_F(CliOrder, PriceItemAndRenderWorkLikeTheEditor)
{
    const int id = newOrder();
    // Two equal pictures: --yes takes the second too.
    const QStringList items =
        ok(cmd("order", "add", id, picture("a.jpg", 1600, 1200), picture("b.jpg", 1600, 1200), "--yes"));
    ASSERT_EQ(items.size(), 2);
    // Demo prices for LUM-101 (group 1): work 102 costs 4.90 a print without handling.
    ok(cmd("order", "item", id, items[1], "--quantity", "-3", "--format", "1", "--description", "Dárek 'pro' mámu"));
    EXPECT_EQ(userValue(home, QStringLiteral("select Mnozstvi from soubor where SouborID=?"), {items[1].toInt()}).toInt(), 3);
    EXPECT_EQ(userValue(home, QStringLiteral("select Modifikator from soubor where SouborID=?"), {items[1].toInt()}).toInt(), 8);
    EXPECT_EQ(userValue(home, QStringLiteral("select a.Popis from soubor s join archiv a on a.ArchivID=s.ArchivID "
                                             "where s.SouborID=?"), {items[1].toInt()}).toString(),
              QStringLiteral("Dárek 'pro' mámu"));
    const QStringList price = ok(cmd("order", "price", id));
    ASSERT_EQ(price.size(), 1);
    const QStringList fields = price.first().split(QLatin1Char('\t'));
    ASSERT_EQ(fields.size(), 3);
    // The price fields are price, total size and item count. The sizes are counted as a.jpg twice
    // because both pictures are written alike.
    EXPECT_EQ(fields[0], QStringLiteral("19.60")); // 1 + 3 prints
    EXPECT_EQ(fields[1].toLongLong(), QFileInfo(home.file(QStringLiteral("in/a.jpg"))).size() * 2);
    EXPECT_EQ(fields[2], QStringLiteral("2"));
    EXPECT_EQ(orderValue(home, "Souboru", id).toInt(), 2);

    // The final output of each format, read back from the file.
    const int archive = userValue(home, QStringLiteral("select ArchivID from soubor where SouborID=?"), {items[0].toInt()}).toInt();
    // From a 1600x1200 picture with work 102, format 0 renders 400x300 while formats 1 and 2
    // render 450x300.
    for (const auto &[format, size] : {std::pair{0, QSize(400, 300)}, std::pair{1, QSize(450, 300)}, std::pair{2, QSize(450, 300)}}) {
        const QString out = home.file(QStringLiteral("out%1.jpg").arg(format));
        ok(cmd("render", archive, 102, format, "--out", out));
        EXPECT_EQ(QImage(out).size(), size) << format;
    }
    const ProcessResult unknown = cli(cmd("render", archive, 99999, 0, "--out", home.file(QStringLiteral("x.jpg"))));
    // An unknown work fails before any output file is written.
    EXPECT_EQ(unknown.exitCode, ExitError);
    EXPECT_FALSE(QFileInfo::exists(home.file(QStringLiteral("x.jpg"))));
}

TEST(OrderEdit, ItemUpdatesClampTheQuantityAndStoreWorkAndModifier)
{
    TestHome home;
    // Questions in this process go to a ScriptedInteraction, not to a terminal.
    ScriptedInteraction ui;
    std::unique_ptr<TDM> dm = home.startDm(ui);
    TArchiv archiv(*dm);
    Orders orders(*dm, archiv);
    // CreateOrder takes its point from this setting, as new does from the remembered default.
    dm->SetConfig(QStringLiteral("KOOPERANT"), QStringLiteral("LUM-101"));
    const int order = orders.CreateOrder(Orders::Normal, {});
    const int item = orders.AddPicture(order, Pictures::write(home.file(QStringLiteral("in/e.jpg")), 64, 48),
                                       0, 102, 1, 0);
    ASSERT_GT(item, 0);
    // A missing row reads as a text that no expected number matches, so a failure shows why.
    auto stored = [&](const char *column) {
        QSqlQuery q(dm->userDb());
        q.prepare(QStringLiteral("select %1 from soubor where SouborID=?").arg(QLatin1String(column)));
        q.addBindValue(item);
        return q.exec() && q.next() ? q.value(0) : QVariant(QStringLiteral("<no row>"));
    };
    // The quantity is clamped into 0..500 by magnitude. The smallest qint64, whose negation does
    // not fit in the type, must still end at 500.
    const std::pair<qint64, int> quantities[] = {{-5, 5},
                                                 {600, 500},
                                                 {-600, 500},
                                                 {0, 0},
                                                 {500, 500},
                                                 {501, 500},
                                                 {std::numeric_limits<qint64>::min(), 500}};
    for (const auto &[given, kept] : quantities) {
        EXPECT_EQ(OrderEdit::setItemQuantity(*dm, item, given), kept) << given;
        EXPECT_EQ(stored("Mnozstvi").toInt(), kept) << given;
    }
    OrderEdit::setItemWork(*dm, item, 105);
    EXPECT_EQ(stored("Prace").toInt(), 105);
    OrderEdit::setItemWork(*dm, item, 0);
    // Work 0 is stored as NULL, not as zero.
    EXPECT_TRUE(stored("Prace").isNull());
    OrderEdit::setItemModifier(*dm, item, 1, 2, 1);
    // Surface 1, format 2 and placement 1 give bits 1, 16 and 32.
    EXPECT_EQ(stored("Modifikator").toInt(), 1 + 16 + 32);
}

// ---------------------------------------------------------------------------
// A confirmation killed at any moment leaves either an order in progress with no
// package at all, or a confirmed order with a complete package, once the next
// start has cleared the leftovers.

QByteArray noisyJpeg(int width, int height)
{
    QImage img(width, height, QImage::Format_RGB32);
    // A fixed seed gives the same bytes on every run. Random noise keeps the JPEG from compressing
    // small, so copying it takes time.
    QRandomGenerator random(4711);
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<quint32 *>(img.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = 0xff000000u | (random.generate() & 0xffffffu);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "JPG", 92);
    return bytes;
}

TEST_F(CliOrder, KilledConfirmationLeavesNoHalfPackage)
{
    constexpr int PictureCount = 60;
    const QByteArray jpeg = noisyJpeg(1400, 1000);
    // The bounds keep each copy large yet bounded, so sixty of them make the copy long enough for
    // kills to fall inside it.
    ASSERT_GT(jpeg.size(), 1000000);
    ASSERT_LT(jpeg.size(), 2200000);
    const int id = newOrder();
    ok(cmd("order", "set", id, "--customer", "Jan", "--email", "jan@example.cz"));
    // One picture many times over: --yes adds every copy.
    QStringList add = cmd("order", "add", id, "--yes");
    for (int i = 0; i < PictureCount; ++i) {
        const QString path = home.file(QStringLiteral("in/big%1.jpg").arg(i));
        Pictures::writeText(path, jpeg);
        add << path;
    }
    ASSERT_EQ(ok(add).size(), PictureCount);

    const QString transfer = home.file(QStringLiteral("TRANSFER/"));
    const QString package = transfer + QString::number(id) + QLatin1Char('/');
    // The hidden .<id>.part folder is where the package is built before it becomes TRANSFER/<id>/.
    const QString part = transfer + QStringLiteral(".%1.part").arg(id);
    // How long a whole confirmation takes here decides where the kills fall: a few
    // fixed early ones (start-up, checks) and the rest spread over the copying.
    int whole = 0;
    // The longer of two timed runs, so a slow first run does not shorten the later delays. Each
    // run is returned so the order starts in progress again.
    for (int i = 0; i < 2; ++i) {
        QElapsedTimer clock;
        clock.start();
        ok(cmd("order", "confirm", id));
        whole = std::max(whole, int(clock.elapsed()));
        ok(cmd("order", "unconfirm", id));
    }
    // Besides three fixed early delays, k/12 of the whole time for k from 1 to 16 reaches 4/3 of
    // it, so the last runs may finish first. With a whole time of 1200 ms the added delays are
    // 100, 200 … 1600 ms.
    QList<int> delays = {5, 20, 50};
    for (int k = 1; k <= 16; ++k)
        delays << whole * k / 12;
    std::sort(delays.begin(), delays.end());

    int inProgress = 0, confirmed = 0, finishedBeforeKill = 0, leftBehind = 0;
    for (int delay : delays) {
        SCOPED_TRACE(delay);
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PIXLANE_HOME"), home.path());
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(PIXLANE_CLI_PROGRAM), cmd("order", "confirm", id));
        ASSERT_TRUE(p.waitForStarted());
        // A run that finished still checks the same end state below.
        if (p.waitForFinished(delay)) {
            ++finishedBeforeKill;
        } else {
            p.kill();
            ASSERT_TRUE(p.waitForFinished());
            // Shows that kills land inside the copying, not only before or after it.
            if (QFileInfo::exists(part) || QFileInfo::exists(package))
                ++leftBehind;
        }

        // A fresh start clears what the killed one left.
        ok(cmd("order", "list"));
        // After the next start no staging folder may remain, whatever the kill left.
        EXPECT_FALSE(QFileInfo::exists(part));
        const int status = orderValue(home, "Status", id).toInt();
        // An order still in progress must have no package at all.
        if (status == Orders::InProgress) {
            ++inProgress;
            EXPECT_FALSE(QFileInfo::exists(package));
            continue;
        }
        ASSERT_EQ(status, Orders::Confirmed);
        ++confirmed;
        EXPECT_TRUE(QFile::exists(package + QStringLiteral("order.xml")));
        const QString items =
            userValue(home, QStringLiteral("select group_concat(SouborID) from soubor where ZakazkaID=?"),
                      {id})
                .toString();
        // Every item file is checked at full size, so a package cut short in its copying is
        // caught.
        for (const QString &item : items.split(QLatin1Char(',')))
            EXPECT_EQ(QFileInfo(package + QStringLiteral("o%1.jpg").arg(item)).size(), jpeg.size())
                << u8(item);
        // Back to the start for the next run.
        ok(cmd("order", "unconfirm", id));
        ASSERT_FALSE(QFileInfo::exists(package));
    }
    std::cout << "[ killed confirmations ] whole confirmation " << whole << " ms; " << delays.size()
              << " runs: in progress " << inProgress << ", confirmed " << confirmed
              << " (finished before the kill " << finishedBeforeKill
              << "); kills that left a folder to clear " << leftBehind << std::endl;
    // The counts go into the test report; none is asserted, since timing decides them.
    RecordProperty("inProgress", inProgress);
    RecordProperty("confirmed", confirmed);
    RecordProperty("finishedBeforeKill", finishedBeforeKill);
    RecordProperty("leftBehind", leftBehind);
}

// ---------------------------------------------------------------------------
// Removals: what a deletion or a return leaves when it cannot finish, and what the
// next start makes of it.

// A folder the client may not change for the length of a test: a mode without
// write rights, or for root (whom modes do not stop) the immutable attribute.
class ReadOnlyFolder
{
public:
    explicit ReadOnlyFolder(const QString &path) : m_path(path)
    {
        // Root ignores mode bits, so the immutable attribute is used. The folder counts as
        // prepared only when chattr exits 0.
        if (::geteuid() == 0) {
            m_immutable = QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), path}) == 0;
            m_ok = m_immutable;
        } else {
            // Owner read and search stay, so the package contents can still be checked.
            m_ok = QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner);
        }
    }
    ~ReadOnlyFolder()
    {
        // The destructor restores only what the constructor changed.
        if (m_immutable)
            QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), m_path});
        else if (m_ok)
            QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    bool ok() const { return m_ok; }

private:
    QString m_path;
    bool m_ok = false;
    bool m_immutable = false;
};

TEST_F(CliOrder, PackagesThatCannotBeRemovedAreReportedAndClearedLater)
{
    const QString pic = picture("ro.jpg");
    QList<int> ids;
    // Two confirmed orders, one to return and one to delete, each with its own package.
    for (int i = 0; i < 2; ++i) {
        const int id = newOrder();
        ok(cmd("order", "set", id, "--customer", "Jan", "--email", "jan@example.cz"));
        ok(cmd("order", "add", id, pic));
        ok(cmd("order", "confirm", id));
        ids << id;
    }
    const QString transfer = home.file(QStringLiteral("TRANSFER"));
    {
        // While this object lives, the packages under TRANSFER cannot be removed.
        ReadOnlyFolder readOnly(transfer);
        if (!readOnly.ok())
            GTEST_SKIP() << "the transfer folder cannot be made read-only here (no chattr for root)";
        struct Case {
            QStringList args;
            int status; // after the command; -1: deleted
        };
        // Status after the command: 0 for the returned order, -1 (no row) for the deleted one.
        const Case cases[] = {{cmd("order", "unconfirm", ids[0]), 0},
                              {cmd("order", "delete", ids[1], "--yes"), -1}};
        for (const Case &c : cases) {
            SCOPED_TRACE(u8(c.args.join(' ')));
            // The order number is the third word of the command line.
            const int id = c.args.at(2).toInt();
            const ProcessResult r = cli(c.args);
            // The database change stands, but the user is told, naming the folder.
            EXPECT_EQ(r.exitCode, ExitError) << u8(r.err);
            EXPECT_TRUE(r.err.contains(QDir::toNativeSeparators(transfer + QStringLiteral("/%1").arg(id))))
                << u8(r.err);
            EXPECT_TRUE(QFile::exists(transfer + QStringLiteral("/%1/order.xml").arg(id)));
            const QVariant status = orderValue(home, "Status", id);
            EXPECT_EQ(status.isValid() ? status.toInt() : -1, c.status);
        }
    }
    // Once the folder can be changed again, the next start clears both packages.
    ok(cmd("order", "list"));
    EXPECT_EQ(QDir(transfer).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList());
}

// Deletions of a confirmed order and returns to in-progress killed at the moments
// where files and rows part (named points in the client), and at a few plain delays.
// Whatever the moment, the next start leaves a consistent home: every archive row
// has its file and no file is without its row, a confirmed order has its complete
// package and no other order has one, no hidden leftovers remain, and nothing the
// client did not write is touched, inside the home or outside it.
TEST_F(CliOrder, KilledDeletionOrReturnIsFinishedByTheNextStart)
{
    constexpr int PictureCount = 12;
    // Twelve smaller pictures keep these runs shorter than the confirmation test.
    const QByteArray jpeg = noisyJpeg(600, 400);
    QStringList sources;
    for (int i = 0; i < PictureCount; ++i) {
        sources << home.file(QStringLiteral("in/k%1.jpg").arg(i));
        Pictures::writeText(sources.last(), jpeg);
    }
    const QString transfer = home.file(QStringLiteral("TRANSFER/"));
    const QString archive = home.file(QStringLiteral("ARCHIVE/"));
    // What is not the client's: a folder outside the home, reached through a link
    // left in a hidden place, a user's folder among the packages, user's pictures
    // in the archive folder (one named like an archive file).
    QTemporaryDir outside;
    // Must survive any cleanup that follows the link into this folder.
    const QString sentinel = outside.filePath(QStringLiteral("keep.txt"));
    Pictures::writeText(sentinel, "outside");
    Pictures::writeText(transfer + QStringLiteral("moje/keep.txt"), "user's folder");
    Pictures::writeText(archive + QStringLiteral("dovolena.jpg"), "user's picture");
    // A file named like an archive file that no row owns, which the client must not take for its
    // own.
    Pictures::writeText(archive + QStringLiteral("999999.jpg"), "user's picture");
    const QStringList usersFiles = {transfer + QStringLiteral("moje/keep.txt"),
                                    archive + QStringLiteral("dovolena.jpg"),
                                    archive + QStringLiteral("999999.jpg")};

    // Every run gets a new confirmed order with all twelve pictures and a complete package.
    auto confirmedOrder = [&] {
        const int id = newOrder();
        ok(cmd("order", "set", id, "--customer", "Jan", "--email", "jan@example.cz"));
        ok(cmd("order", "add", id) + sources);
        ok(cmd("order", "confirm", id));
        return id;
    };

    struct Run {
        const char *command; // "delete" or "unconfirm"
        const char *killAt;  // a named point, or nullptr for a delay
        int delay;
        int statusAfterKill; // the order's status once killed at the point; -1 deleted, -2 not known
    };
    // Runs with a named point expect the recorded status right after the kill. The timed runs
    // expect none (-2) and are judged only by the next start.
    const Run runs[] = {
        {"delete", "delete-before-commit", 0, Orders::Confirmed},
        {"delete", "delete-committed", 0, -1},
        {"delete", "release-half-files", 0, -1},
        {"delete", "package-moved-aside", 0, -1},
        {"unconfirm", "unconfirm-committed", 0, Orders::InProgress},
        {"unconfirm", "package-moved-aside", 0, Orders::InProgress},
        {"delete", nullptr, 30, -2},
        {"delete", nullptr, 60, -2},
        {"delete", nullptr, 120, -2},
        {"unconfirm", nullptr, 30, -2},
        {"unconfirm", nullptr, 60, -2},
    };
    QList<int> ids;
    for (const Run &run : runs) {
        SCOPED_TRACE(QStringLiteral("%1 killed at %2 %3 ms")
                         .arg(QLatin1String(run.command), QLatin1String(run.killAt ? run.killAt : "-"))
                         .arg(run.delay)
                         .toStdString());
        const int id = confirmedOrder();
        ids << id;
        // A link named like the staging folder of a later order, pointing outside the home. The
        // next start must remove the link without following it, as the sentinel check shows.
        const QString link = transfer + QStringLiteral(".%1.part").arg(id + 1000);
        ASSERT_TRUE(QFile::link(outside.path(), link));

        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PIXLANE_HOME"), home.path());
        if (run.killAt)
            env.insert(QStringLiteral("PIXLANE_TEST_KILL_AT"), QString::fromLatin1(run.killAt));
        p.setProcessEnvironment(env);
        QStringList args = cmd("order", run.command, id);
        if (QLatin1String(run.command) == QLatin1String("delete"))
            args << QStringLiteral("--yes");
        p.start(QStringLiteral(PIXLANE_CLI_PROGRAM), args);
        ASSERT_TRUE(p.waitForStarted());
        if (run.killAt) {
            ASSERT_TRUE(p.waitForFinished(60000));
            // A kill at a named point must end the process as a crash. A normal exit means the
            // point was never reached.
            ASSERT_EQ(p.exitStatus(), QProcess::CrashExit) << "the point was never reached";
            const QVariant status = orderValue(home, "Status", id);
            EXPECT_EQ(status.isValid() ? status.toInt() : -1, run.statusAfterKill);
        } else if (!p.waitForFinished(run.delay)) {
            p.kill();
            ASSERT_TRUE(p.waitForFinished());
        }

        // The next start.
        ok(cmd("order", "list"));

        // The link itself must be gone.
        EXPECT_FALSE(QFileInfo(link).isSymLink());
        EXPECT_EQ(QDir(transfer).entryList({QStringLiteral(".*")},
                                           QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList());
        // No release files may remain in the home after the next start.
        EXPECT_EQ(
            QDir(home.path()).entryList({QStringLiteral(".pixlane-release-*")}, QDir::Files | QDir::Hidden),
            QStringList());
        // Every order made so far is checked again, so a later run cannot undo an earlier one.
        for (int order : ids) {
            const QVariant status = orderValue(home, "Status", order);
            const QString package = transfer + QString::number(order) + QLatin1Char('/');
            if (!status.isValid() || status.toInt() != Orders::Confirmed) {
                EXPECT_FALSE(QFileInfo::exists(package)) << order;
                continue;
            }
            EXPECT_TRUE(QFile::exists(package + QStringLiteral("order.xml"))) << order;
            const QString items =
                userValue(home, QStringLiteral("select group_concat(SouborID) from soubor where ZakazkaID=?"),
                          {order})
                    .toString();
            for (const QString &item : items.split(QLatin1Char(',')))
                EXPECT_EQ(QFileInfo(package + QStringLiteral("o%1.jpg").arg(item)).size(), jpeg.size())
                    << u8(item);
        }
        // The archive holds exactly the files of its rows, besides the user's own.
        QStringList rowFiles =
            userValue(home, QStringLiteral("select group_concat(ArchivID || Pripona, '/') from archiv"))
                .toString()
                .split(QLatin1Char('/'), Qt::SkipEmptyParts);
        rowFiles << QStringLiteral("999999.jpg") << QStringLiteral("dovolena.jpg");
        rowFiles.sort();
        EXPECT_EQ(QDir(archive).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
                  rowFiles);
        EXPECT_TRUE(QFile::exists(sentinel));
        for (const QString &file : usersFiles)
            EXPECT_TRUE(QFile::exists(file)) << u8(file);
    }
}

} // namespace

namespace
{

// --- Import and add: refusals at once, the bytes of names, kills, a full disk ---

void startCli(QProcess &p, const TestHome &home, const QString &program, const QStringList &args,
              const QMap<QString, QString> &extraEnv = {})
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PIXLANE_HOME"), home.path());
    // Extra variables are added after PIXLANE_HOME and would replace it if they named it.
    for (auto it = extraEnv.cbegin(); it != extraEnv.cend(); ++it)
        env.insert(it.key(), it.value());
    p.setProcessEnvironment(env);
    p.start(program, args);
}

// What a later start must find in the archive: every row with its complete file,
// none of the client's work files, and no other file but those the test put there.
void expectConsistentArchive(const TestHome &home, const QStringList &foreign)
{
    const QString folder = home.file(QStringLiteral("ARCHIVE/"));
    QStringList expected = foreign;
    // Each row becomes name|size, joined by commas.
    const QString rows = userValue(home, QStringLiteral("select group_concat(ArchivID || Pripona || '|' || Velikost, ',') "
                                                        "from archiv"))
                             .toString();
    for (const QString &row : rows.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString name = row.section(QLatin1Char('|'), 0, 0);
        // A file shorter than its row's Velikost means a copy cut short, and a missing file reads
        // as size 0.
        EXPECT_EQ(QFileInfo(folder + name).size(), row.section(QLatin1Char('|'), 1).toLongLong()) << u8(name);
        expected << name;
    }
    // System also lists special files and broken links, so leftovers of any kind show.
    QStringList present = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    std::sort(present.begin(), present.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(present, expected);
}

int countOf(const TestHome &home, const char *statement)
{
    return userValue(home, QString::fromUtf8(statement)).toInt();
}

} // namespace

TEST_F(CliOrder, FifoAndOtherNonFilesAreRefusedAtOnce)
{
    const int id = newOrder();
    const QString fifo = home.file(QStringLiteral("in/roura.jpg"));
    QDir().mkpath(home.file(QStringLiteral("in")));
    // Opening a FIFO for reading blocks until some writer comes. The client must refuse it before
    // it opens it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    for (const QStringList &args : {cmd("archive", "import", fifo), cmd("order", "add", id, fifo)}) {
        SCOPED_TRACE(u8(args.join(' ')));
        QProcess p;
        startCli(p, home, QStringLiteral(PIXLANE_CLI_PROGRAM), args);
        // Ten seconds, then the process is killed so the test ends and reports the wait.
        const bool ended = p.waitForFinished(10000);
        if (!ended) {
            p.kill();
            p.waitForFinished();
        }
        ASSERT_TRUE(ended) << "the import waited on the FIFO";
        EXPECT_EQ(p.exitCode(), ExitError);
        EXPECT_TRUE(hasLine(QString::fromUtf8(p.readAllStandardError()), TArchiv::invalidPictureMessage(fifo)));
    }
    // Neither command may leave a row for the FIFO.
    EXPECT_EQ(countOf(home, "select count(*) from archiv"), 0);
}

TEST_F(CliOrder, FileNamesThatAreNotUtf8AreImported)
{
    const int id = newOrder();
    const QString made = picture("zdroj.jpg");
    // The file name's last part is raw bytes that are not valid UTF-8.
    const QByteArray raw = QFile::encodeName(home.file(QStringLiteral("in/"))) + "\xff\xfe.jpg";
    ASSERT_EQ(::rename(QFile::encodeName(made).constData(), raw.constData()), 0);
    // The shell hands over the raw bytes; QProcess would pass only UTF-8.
    const QString script = QStringLiteral("exec \"$0\" \"$@\" \"$(printf '%s\\377\\376.jpg' \"$VSTUP\")\"");
    for (const QStringList &args : {cmd("archive", "import"), cmd("order", "add", id)}) {
        SCOPED_TRACE(u8(args.join(' ')));
        QProcess p;
        startCli(p, home, QStringLiteral("/bin/sh"),
                 QStringList{QStringLiteral("-c"), script, QStringLiteral(PIXLANE_CLI_PROGRAM)} + args,
                 {{QStringLiteral("VSTUP"), home.file(QStringLiteral("in/"))}});
        ASSERT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitCode(), 0) << u8(QString::fromUtf8(p.readAllStandardError()));
    }
    // One import plus one add make two archive rows, and only the add made an item.
    EXPECT_EQ(countOf(home, "select count(*) from archiv"), 2);
    EXPECT_EQ(countOf(home, "select count(*) from soubor"), 1);
    expectConsistentArchive(home, {});
    ::unlink(raw.constData()); // Qt could not remove it with the home
}

TEST_F(CliOrder, KilledImportOrAddLeavesAConsistentArchive)
{
    // Big enough that the copy takes several steps, so a kill can land inside it.
    const QByteArray jpeg = noisyJpeg(1400, 1000);
    const QString pic = home.file(QStringLiteral("in/velky.jpg"));
    Pictures::writeText(pic, jpeg);
    const int id = newOrder();
    // The archive folder may hold the user's own files, also under numbers to come.
    const QStringList foreign = {QStringLiteral("3.jpg"), QStringLiteral("moje.jpg")};
    for (const QString &f : foreign)
        Pictures::writeText(home.file(QStringLiteral("ARCHIVE/") + f), "users own");

    struct Case {
        const char *point;
        bool add;
        bool committed; // the killed command's rows stand
    };
    // Points run through copying, copied, row written and committed. Only a kill after the commit
    // keeps the rows of the killed command.
    const Case cases[] = {
        {"import-copying", false, false}, {"import-copied", false, false}, {"import-row", false, false},
        {"import-committed", false, true}, {"import-copying", true, false}, {"import-copied", true, false},
        {"import-row", true, false},       {"add-item", true, false},       {"import-committed", true, true},
    };
    int imported = 0; // pictures imported on their own: the only rows without an item
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.point) + (c.add ? " order add" : " archive import"));
        const int rowsBefore = countOf(home, "select count(*) from archiv");
        const int itemsBefore = countOf(home, "select count(*) from soubor");
        QProcess p;
        startCli(p, home, QStringLiteral(PIXLANE_CLI_PROGRAM),
                 c.add ? cmd("order", "add", id, pic) : cmd("archive", "import", pic),
                 {{QStringLiteral("PIXLANE_TEST_PAUSE_AT"), QString::fromUtf8(c.point)}});
        QByteArray err;
        QElapsedTimer clock;
        clock.start();
        // Reads stderr until the pause marker, a 30-second limit, or the process ending, whichever
        // comes first.
        while (!err.contains("PIXLANE_TEST_PAUSED") && clock.elapsed() < 30000 && p.state() != QProcess::NotRunning) {
            p.waitForReadyRead(200);
            err += p.readAllStandardError();
        }
        // The marker must name this case's point, so a pause at another point fails.
        ASSERT_TRUE(err.contains(QByteArray("PIXLANE_TEST_PAUSED ") + c.point)) << err.toStdString();
        p.kill();
        ASSERT_TRUE(p.waitForFinished());

        // The next start imports at once, without a question (none would be answered Yes).
        const QStringList next = ok(cmd("archive", "import", pic));
        ASSERT_EQ(next.size(), 1);
        // Trace: the next import always adds one row with no item. A committed archive import
        // killed afterwards adds a second; a committed add's row has its item.
        imported += 1 + (c.committed && !c.add ? 1 : 0);
        // Killed before the commit, the command leaves no row; committed, it leaves its own.
        EXPECT_EQ(countOf(home, "select count(*) from archiv"), rowsBefore + 1 + (c.committed ? 1 : 0));
        EXPECT_EQ(countOf(home, "select count(*) from soubor"), itemsBefore + (c.add && c.committed ? 1 : 0));
        EXPECT_EQ(countOf(home, "select count(*) from archiv where ArchivID not in (select ArchivID from soubor)"),
                  imported);
        // The import that follows a kill must copy the whole file under its new number.
        EXPECT_EQ(QFileInfo(home.file(QStringLiteral("ARCHIVE/%1.jpg").arg(next.first()))).size(), jpeg.size());
        expectConsistentArchive(home, foreign);
    }
    // The archive's numbering passed 3, yet the user's 3.jpg keeps its bytes.
    EXPECT_EQ(Pictures::read(home.file(QStringLiteral("ARCHIVE/3.jpg"))), QByteArray("users own"));

    // Kills at moments nobody chose, spread over a whole add.
    QElapsedTimer clock;
    clock.start();
    ok(cmd("order", "add", id, pic));
    // One full add, timed to spread the kills. It also adds an item whose row has a file.
    const int whole = int(clock.elapsed());
    // Delays of whole*k/8 for k from 1 to 8; the last equals the whole time, so that add may
    // finish.
    for (int k = 1; k <= 8; ++k) {
        SCOPED_TRACE(whole * k / 8);
        QProcess p;
        startCli(p, home, QStringLiteral(PIXLANE_CLI_PROGRAM), cmd("order", "add", id, pic));
        if (!p.waitForFinished(whole * k / 8)) {
            p.kill();
            ASSERT_TRUE(p.waitForFinished());
        }
        // The rows without an item grow by one each round. A killed add leaves either nothing or
        // an item with its row, so only this import counts.
        ASSERT_EQ(ok(cmd("archive", "import", pic)).size(), 1);
        ++imported;
        EXPECT_EQ(countOf(home, "select count(*) from archiv where ArchivID not in (select ArchivID from soubor)"),
                  imported);
        expectConsistentArchive(home, foreign);
    }
}

TEST_F(CliOrder, FullDiskDuringImportNamesTheArchiveAndLeavesNothing)
{
    const int id = newOrder();
    const QByteArray jpeg = noisyJpeg(1400, 1000);
    const QString pic = home.file(QStringLiteral("in/velky.jpg"));
    Pictures::writeText(pic, jpeg);
    // A file-size limit far below the picture; its signal ignored, so writes fail with EFBIG.
    const QString script = QStringLiteral("ulimit -f 256 && trap '' XFSZ && exec \"$0\" \"$@\"");
    for (const QStringList &args : {cmd("archive", "import", pic), cmd("order", "add", id, pic)}) {
        SCOPED_TRACE(u8(args.join(' ')));
        QProcess p;
        startCli(p, home, QStringLiteral("/bin/sh"),
                 QStringList{QStringLiteral("-c"), script, QStringLiteral(PIXLANE_CLI_PROGRAM)} + args);
        ASSERT_TRUE(p.waitForFinished(30000));
        const QString err = QString::fromUtf8(p.readAllStandardError());
        EXPECT_EQ(p.exitCode(), ExitError) << u8(err);
        // The message names the archive folder, where the write failed.
        EXPECT_TRUE(err.contains(QStringLiteral("na disku se složkou archivu %1 není dost místa")
                                     .arg(home.file(QStringLiteral("ARCHIVE/")))))
            << u8(err);
        // A failed write leaves no rows and no partial file.
        EXPECT_EQ(countOf(home, "select count(*) from archiv"), 0);
        EXPECT_EQ(countOf(home, "select count(*) from soubor"), 0);
        expectConsistentArchive(home, {});
    }
    // Without the limit the next import succeeds, and the failed attempts used no archive number,
    // so it prints 1.
    EXPECT_EQ(ok(cmd("archive", "import", pic)), QStringList{QStringLiteral("1")});
}
