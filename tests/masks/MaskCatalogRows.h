#pragma once

#include "TestHome.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <gtest/gtest.h>

// Mask rows of a test home's Master.mdb, made to measure. The installed flag is kept
// true to the installed rule (no background, or its file of the recorded size), so the
// rows read the same whether or not the client recomputes the flags on start.
namespace MaskCatalogRows {

inline void clear(const QSqlDatabase &master)
{
    for (const char *table : {"maska_okno", "maska_preklad", "maska"}) {
        QSqlQuery q(master);
        EXPECT_TRUE(q.exec(QStringLiteral("delete from %1").arg(QLatin1String(table))));
    }
}

// A mask without background: a white canvas of the size.
inline void addCanvasMask(const QSqlDatabase &master, int id, int width, int height, const QString &language = "CZ")
{
    insertRow(master, QStringLiteral("maska"),
              {{"ID", id}, {"WIDTH", width}, {"HEIGHT", height}, {"PODKLAD", QString()}, {"PODKLAD_VELIKOST", 0},
               {"INSTALOVANO", 1}, {"JAZYK_MASKY", language}});
}

// A mask whose background is the picture, written as the home's masky/<id>/<name>.
// Without writing the file the mask is not installed.
inline void addBackgroundMask(const TestHome &home, const QSqlDatabase &master, int id, const QImage &background,
                              const QString &name, bool writeFile = true, const QString &language = "CZ")
{
    qint64 size = 0;
    if (writeFile) {
        const QString folder = home.file(QStringLiteral("masky/%1").arg(id));
        EXPECT_TRUE(QDir().mkpath(folder));
        const QString path = folder + QLatin1Char('/') + name;
        EXPECT_TRUE(background.save(path));
        size = QFileInfo(path).size();
    } else {
        size = 12345;
    }
    insertRow(master, QStringLiteral("maska"),
              {{"ID", id}, {"WIDTH", background.width()}, {"HEIGHT", background.height()}, {"PODKLAD", name},
               {"PODKLAD_VELIKOST", size}, {"INSTALOVANO", writeFile ? 1 : 0}, {"JAZYK_MASKY", language}});
}

inline void addText(const QSqlDatabase &master, int id, const QString &language, const QString &name,
                    const QString &description)
{
    insertRow(master, QStringLiteral("maska_preklad"),
              {{"ID_MASKA", id}, {"JAZYK", language}, {"NAZEV", name}, {"POPIS", description}});
}

inline void addWindow(const QSqlDatabase &master, int id, int poradi, QRect rect, bool multi = false)
{
    insertRow(master, QStringLiteral("maska_okno"),
              {{"Maska_id", id},
               {"PORADI", poradi},
               {"X1", rect.left()},
               {"Y1", rect.top()},
               {"X2", rect.right()},
               {"Y2", rect.bottom()},
               {"MULTI", multi ? 1 : 0}});
}

} // namespace MaskCatalogRows
