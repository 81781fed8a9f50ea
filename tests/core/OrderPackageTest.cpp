/*
 * Tests the package that confirming an order writes into the transfer folder: an order.xml, plus a
 * copy of each item's archive picture named "o" + item id + the picture's extension. The fixture
 * starts a data module in a temporary home, with an archive and orders built on it. makeOrder
 * inserts one order with two items straight through SQL. The tests compare the XML byte for byte
 * with a stored file, check what a missing picture leaves, parse awkward texts back, and check the
 * static text helpers.
 */
#include "DM.h"
#include "OrderPackage.h"
#include "Orders.h"
#include "Pictures.h"
#include "ScriptedInteraction.h"
#include "Sql.h"
#include "TArchiv.h"
#include "TestHome.h"

#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace {

class Package : public ::testing::Test
{
protected:
    TestHome home;
    ScriptedInteraction ui;
    // The members are built in declaration order: dm needs home and ui, and archiv and orders both
    // take *dm, so reordering these lines would use an object before it exists.
    std::unique_ptr<TDM> dm = home.startDm(ui);
    TArchiv archiv{*dm};
    Orders orders{*dm, archiv};

    // Order 5 of 5 March 2002 09:07:05 with items 57 and 58 on archive pictures 12 and 13.
    void makeOrder(const QString &customer, const QString &note, const QString &description)
    {
        // The customer and the note are bound as parameters, so quotes, ampersands and line breaks
        // reach the database unchanged.
        Sql::run(dm->userDb(),
                 QStringLiteral("insert into zakazka (ZakazkaID, DatumZalozeni, Kooperant, Prace, Special, Zakaznik, EMail, "
                                "SMS, Typ, Pozn) values (5, '2002-03-05 09:07:05', 'LUM-101', 102, 3, :c, "
                                "'novak@example.cz', '+420 777 123 456', 0, :p)"),
                 {{"c", customer}, {"p", note}});
        // Each picture is written 4×2, but its archive row records zeros for size, width and
        // height. Only measuring again during packaging can give the Sirka of 4 that is checked
        // later.
        Pictures::write(dm->ArchivePath + QStringLiteral("12.BMP"), 4, 2);
        Pictures::write(dm->ArchivePath + QStringLiteral("13.ppm"), 4, 2);
        Sql::run(dm->userDb(), QStringLiteral("insert into archiv (ArchivID, Nazev, Popis, Pripona, Velikost, Sirka, Vyska) "
                                              "values (12, 'Leto.BMP', :d, '.BMP', 0, 0, 0), "
                                              "(13, 'zahrada.ppm', :d2, '.ppm', 0, 0, 0)"),
                 {{"d", description}, {"d2", QStringLiteral("<dárek> pro 'babi'")}});
        // Item 58 is inserted first but has position 2, so the package follows Poradi rather than
        // insertion order: Leto.BMP comes first in the progress list.
        Sql::run(dm->userDb(), QStringLiteral("insert into soubor (SouborID, ZakazkaID, Poradi, Mnozstvi, ArchivID, Prace, "
                                              "Modifikator) values (58, 5, 2, 1, 13, 103, 0), (57, 5, 1, 2, 12, 102, 41)"));
    }
    // The package folder of order 5 is named after the order number.
    QByteArray orderXml() { return Pictures::read(dm->TransferPath + QStringLiteral("5/order.xml")); }
};

TEST_F(Package, OrderXmlIsByteExact)
{
    makeOrder(QStringLiteral("Novák & syn"), QStringLiteral("Prosím lesk\r\ndruhý řádek"), QStringLiteral("Léto u moře"));
    orders.ConfirmOrder(5);
    const QByteArray expected = Pictures::read(TestHome::sourceDir() + QStringLiteral("/tests/data/order-two-items.xml"));
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(orderXml(), expected);
    // The item's picture is copied byte for byte, under the item's name and with the archive
    // file's extension.
    EXPECT_EQ(Pictures::read(dm->TransferPath + QStringLiteral("5/o57.BMP")), Pictures::read(dm->ArchivePath + QStringLiteral("12.BMP")));
    EXPECT_TRUE(QFileInfo::exists(dm->TransferPath + QStringLiteral("5/o58.ppm")));
    // The pictures were measured again on the way.
    EXPECT_EQ(Sql::scalar(dm->userDb(), QStringLiteral("select Sirka from archiv where ArchivID=12")).toInt(), 4);
    // Progress is sized to the two pictures, names them in position order, and ends hidden.
    EXPECT_EQ(ui.progressMaximum, 2);
    EXPECT_EQ(ui.progressFiles, (QStringList{QStringLiteral("Leto.BMP"), QStringLiteral("zahrada.ppm")}));
    EXPECT_FALSE(ui.progressVisible);
}

TEST_F(Package, MissingPictureIsDescribedAndTheRestWritten)
{
    makeOrder(QStringLiteral("Novák"), QString(), QString());
    // Without its archive file, item 57 still appears in the XML with size -1. The other picture
    // is still copied, and no o57 file is made.
    QFile::remove(dm->ArchivePath + QStringLiteral("12.BMP"));
    orders.ConfirmOrder(5);
    const QByteArray xml = orderXml();
    // Items are indented four spaces, and lines end in CRLF.
    EXPECT_TRUE(xml.contains("    <item id=\"o57\">\r\n"));
    EXPECT_TRUE(xml.contains("<size>-1</size>"));
    EXPECT_TRUE(xml.contains("<size>35</size>"));
    EXPECT_TRUE(QFileInfo::exists(dm->TransferPath + QStringLiteral("5/o58.ppm")));
    EXPECT_FALSE(QFileInfo::exists(dm->TransferPath + QStringLiteral("5/o57")));
}

TEST_F(Package, AwkwardTextReadsBackThroughAnXmlParser)
{
    // Each text mixes quotes, an ampersand, angle brackets, an apostrophe and characters beyond
    // the Latin range. The description also carries a character outside the basic multilingual
    // plane.
    const QString customer = QStringLiteral("\"Ťuk\" & <spol.> l'Atelier 東京 ø");
    const QString note = QStringLiteral("řádek 1\r\nřádek 2 € ✓");
    const QString description = QStringLiteral("Žena & muž <3 'x' \"y\" 🙂");
    makeOrder(customer, note, description);
    orders.ConfirmOrder(5);

    QXmlStreamReader xml(orderXml());
    QMap<QString, QStringList> texts;
    // Collects the text of every name, notice and description element. A parse error stops the
    // loop, and the ASSERT below reports it.
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement) {
            const QString name = xml.name().toString();
            if (name == QLatin1String("name") || name == QLatin1String("notice") || name == QLatin1String("description"))
                texts[name] << xml.readElementText();
        }
    }
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_EQ(texts.value(QStringLiteral("name")), QStringList{customer});
    // XML parsers normalise CRLF inside text to LF.
    EXPECT_EQ(texts.value(QStringLiteral("notice")), QStringList{QString(note).replace(QStringLiteral("\r\n"), QStringLiteral("\n"))});
    // The second picture's description also produces a description element, so only the first one
    // is compared.
    EXPECT_EQ(texts.value(QStringLiteral("description")).value(0), description);
}

TEST(PackageText, CreatedDateAndEscapes)
{
    // Day, month and hour lose their leading zeros, while minutes and seconds keep two digits.
    EXPECT_EQ(OrderPackage::createdText(QStringLiteral("2002-03-05 09:07:05")), QStringLiteral("5.3.2002 9:07:05"));
    EXPECT_EQ(OrderPackage::createdText(QStringLiteral("2026-12-16 23:00:09")), QStringLiteral("16.12.2026 23:00:09"));
    // The ampersand becomes an entity, and a character the code page lacks becomes a decimal
    // character reference.
    EXPECT_EQ(OrderPackage::escapedValue(QStringLiteral("a&b 東")), QStringLiteral("a&amp;b &#26481;"));
    // Outside escaped values a character the code page lacks becomes "?".
    EXPECT_EQ(OrderPackage::encodeLines({QStringLiteral("東Ř")}), QByteArray("?\xd8\r\n"));
}

} // namespace
