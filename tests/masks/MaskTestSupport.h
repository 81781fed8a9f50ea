#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QRect>
#include <QSqlDatabase>
#include <QString>

#include <optional>

// Masks of the master database and their files, made for one test.
namespace MaskFixtures
{

struct Window {
    int poradi;
    int x1, y1, x2, y2;
    bool multi = false;
};

// Inserts mask id (its old rows replaced) with its windows; podklad empty for a canvas.
void addMask(const QSqlDatabase &master, int id, int width, int height, const QString &podklad,
             const QList<Window> &windows);

// Writes an RGBA PNG with libpng, with a bKGD chunk in RGB when background is set.
void writePng(const QString &path, const QImage &picture, std::optional<QColor> background = std::nullopt);

// A solid picture in the format of the suffix.
QString writeSolid(const QString &path, int width, int height, QColor colour);

} // namespace MaskFixtures
