#pragma once

#include "DM.h"
#include "Orders.h"
#include "Pictures.h"
#include "RunLock.h"
#include "ScriptedInteraction.h"
#include "Sql.h"
#include "TArchiv.h"
#include "TestHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// A home with confirmed orders and a folder that plays the removable medium.
class MediaFixture : public ::testing::Test
{
public:
    TestHome home;
    ScriptedInteraction ui;
    std::unique_ptr<TDM> dm = home.startDm(ui);
    TArchiv archiv{*dm};
    Orders orders{*dm, archiv};
    QTemporaryDir pictures;
    QTemporaryDir mediumDir;
    // The medium as the user would choose it, without a trailing separator.
    QString medium = QDir::cleanPath(mediumDir.path() + QStringLiteral("/usb"));
    // Another test, run or hand-over, where a test needs one.
    std::unique_ptr<RunLock> otherRun;

    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(medium));
        setMedium(medium);
    }

    void setMedium(const QString &folder)
    {
        dm->SetConfig(QStringLiteral("MOPPATH"), folder);
        dm->CheckPaths();
    }

    // A confirmed order with small pictures, or with one picture of a few MB.
    int confirmedOrder(int pictureCount, bool large = false)
    {
        dm->SetConfig(QStringLiteral("KOOPERANT"), QStringLiteral("LUM-101"));
        const int id = orders.CreateOrder(Orders::Normal, {});
        setColumn(id, "Zakaznik", QStringLiteral("Jana Nováková"));
        setColumn(id, "EMail", QStringLiteral("jana@example.cz"));
        for (int i = 0; i < pictureCount; ++i) {
            const QString file = pictures.filePath(QStringLiteral("foto%1-%2.jpg").arg(id).arg(i));
            if (large)
                writeNoise(file);
            else
                Pictures::write(file, 40 + 13 * i + id, 30 + 7 * i);
            EXPECT_GT(orders.AddPicture(id, file, 0, 102, 1, 0), 0);
        }
        orders.ConfirmOrder(id);
        ui.clear();
        return id;
    }

    // Noise does not compress: a JPEG of several MB.
    static void writeNoise(const QString &file)
    {
        QImage image(1400, 1000, QImage::Format_RGB32);
        QRandomGenerator random(7);
        for (int y = 0; y < image.height(); ++y) {
            auto *line = reinterpret_cast<quint32 *>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                line[x] = random.generate() | 0xff000000u;
        }
        ASSERT_TRUE(image.save(file, "JPG", 100));
    }

    QString package(int id) const { return QDir(dm->TransferPath).filePath(QString::number(id)); }
    QString onMedium(int id) const { return QDir(medium).filePath(QString::number(id)); }

    QVariant column(int id, const char *name) const
    {
        return Sql::scalar(dm->userDb(),
                           QStringLiteral("select %1 from zakazka where ZakazkaID=:z").arg(QLatin1String(name)),
                           {{"z", id}});
    }
    void setColumn(int id, const char *name, const QVariant &value)
    {
        Sql::run(dm->userDb(),
                 QStringLiteral("update zakazka set %1=:v where ZakazkaID=:z").arg(QLatin1String(name)),
                 {{"v", value}, {"z", id}});
    }

    // Every file of a folder with its bytes (hidden ones too).
    static QMap<QString, QByteArray> files(const QString &folder)
    {
        QMap<QString, QByteArray> out;
        const QDir dir(folder);
        for (const QFileInfo &f :
             dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
            QFile file(f.filePath());
            out.insert(f.fileName(), f.isDir() ? QByteArray("<folder>")
                                               : (file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray()));
        }
        return out;
    }
    // The names on the medium's top level, hidden ones too.
    QStringList mediumEntries() const
    {
        return QDir(medium).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                      QDir::Name);
    }
};
