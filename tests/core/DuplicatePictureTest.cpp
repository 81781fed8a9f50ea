// Adding a picture whose bytes an order already holds asks first.
#include "DM.h"
#include "Orders.h"
#include "Pictures.h"
#include "ScriptedInteraction.h"
#include "Sql.h"
#include "TArchiv.h"
#include "TestHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{

class Duplicates : public ::testing::Test
{
protected:
    TestHome home;
    ScriptedInteraction ui;
    std::unique_ptr<TDM> dm = home.startDm(ui);
    TArchiv archiv{*dm};
    Orders orders{*dm, archiv};
    QTemporaryDir pictures;

    int newOrder()
    {
        dm->SetConfig(QStringLiteral("KOOPERANT"), QStringLiteral("LUM-101"));
        return orders.CreateOrder(Orders::Normal, {});
    }
    QString picture(const QString &name, QColor colour = QColor(200, 120, 40))
    {
        return Pictures::write(pictures.filePath(name), 64, 48, colour);
    }
    int add(int order, const QString &file, Orders::Duplicates d = Orders::Duplicates::Ask)
    {
        return orders.AddPicture(order, file, 0, 102, 1, 0, d);
    }
    int count(const char *table)
    {
        return Sql::scalar(dm->userDb(), QStringLiteral("select count(*) from %1").arg(QLatin1String(table)))
            .toInt();
    }
    // Visible and hidden entries: a skipped picture leaves no copy behind.
    int archiveFiles()
    {
        return int(QDir(dm->ArchivePath).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot).size());
    }
    QStringList questions() { return ui.texts(QStringLiteral("yesno")); }
};

TEST_F(Duplicates, SameBytesAskAndNoSkipsYesAdds)
{
    const int order = newOrder();
    const QString first = picture(QStringLiteral("IMG_1.jpg"));
    ASSERT_GT(add(order, first), 0);
    EXPECT_TRUE(questions().isEmpty());

    // The same content under another name is the same picture.
    QFile::copy(first, pictures.filePath(QStringLiteral("kopie.jpg")));
    ui.queue(Interaction::Answer::No);
    EXPECT_EQ(add(order, pictures.filePath(QStringLiteral("kopie.jpg"))), Orders::Skipped);
    EXPECT_EQ(questions(), QStringList{Orders::duplicateQuestion(QStringLiteral("kopie.jpg"))});
    EXPECT_EQ(count("soubor"), 1);
    EXPECT_EQ(count("archiv"), 1);
    EXPECT_EQ(archiveFiles(), 1);

    ui.queue(Interaction::Answer::Yes);
    EXPECT_GT(add(order, first), 0);
    EXPECT_EQ(questions().size(), 2);
    EXPECT_EQ(count("soubor"), 2);
    EXPECT_EQ(archiveFiles(), 2);
}

TEST_F(Duplicates, OnlyTheSameOrderAndTheSameBytesCount)
{
    const int order = newOrder();
    const int other = newOrder();
    ASSERT_GT(add(order, picture(QStringLiteral("a.bmp"))), 0);
    // Same size (a BMP's size follows its dimensions), other bytes: another picture.
    ASSERT_GT(add(order, picture(QStringLiteral("b.bmp"), QColor(10, 200, 90))), 0);
    // The same bytes in another order: no question there.
    EXPECT_GT(add(other, picture(QStringLiteral("a2.bmp"))), 0);
    EXPECT_TRUE(questions().isEmpty());
    EXPECT_EQ(count("soubor"), 3);
}

TEST_F(Duplicates, DeliberateCopiesAreNotQuestioned)
{
    const int order = newOrder();
    const int item = add(order, picture(QStringLiteral("a.jpg")));
    ASSERT_GT(item, 0);
    const int archive =
        Sql::scalar(dm->userDb(), QStringLiteral("select ArchivID from soubor where SouborID=:s"),
                    {{"s", item}})
            .toInt();
    // "Duplikovat": a copy of the item's picture, and the callers that never ask.
    EXPECT_GT(orders.AddPicture(order, QString(), archive, 102, 1, 0, Orders::Duplicates::Allow), 0);
    EXPECT_GT(orders.AddPicture(order, picture(QStringLiteral("a.jpg")), 0, 102, 1, 0), 0);
    EXPECT_TRUE(questions().isEmpty());
    EXPECT_EQ(count("soubor"), 3);
}

TEST_F(Duplicates, AnEditedArchiveFileIsHashedAgain)
{
    const int order = newOrder();
    const int a = add(order, picture(QStringLiteral("a.bmp")));
    ASSERT_GT(a, 0);
    // b has a's size but not its bytes: a's file is hashed, and the hash kept.
    ASSERT_GT(add(order, picture(QStringLiteral("b.bmp"), QColor(10, 200, 90))), 0);
    EXPECT_TRUE(questions().isEmpty());
    // The picture editor saves c's picture over a's archive file.
    const QString c = picture(QStringLiteral("c.bmp"), QColor(90, 20, 160));
    const int archive =
        Sql::scalar(dm->userDb(), QStringLiteral("select ArchivID from soubor where SouborID=:s"), {{"s", a}})
            .toInt();
    {
        QFile file(archiv.GetArchiveFile(archive));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(Pictures::read(c));
    }
    ui.queue(Interaction::Answer::No);
    EXPECT_EQ(add(order, c), Orders::Skipped);
    EXPECT_EQ(questions(), QStringList{Orders::duplicateQuestion(QStringLiteral("c.bmp"))});
}

} // namespace
