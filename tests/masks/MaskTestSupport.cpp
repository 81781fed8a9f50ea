/*
 * Helpers that put test masks into the master database and write background pictures to disk.
 * addMask replaces any earlier rows of a mask and its windows, then inserts the mask as installed.
 * writePng goes through libpng so that an optional bKGD chunk can be stored next to the pixels.
 * writeSolid writes a single-colour picture through QImage.
 */
#include "MaskTestSupport.h"

#include "TestHome.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>
#include <vector>

#include <png.h>

namespace MaskFixtures
{

// Deleting first makes the helper repeatable for an ID from the seed or from an earlier call, and
// removes the old windows too, so none are left over. A failed ASSERT returns only from this
// helper.
void addMask(const QSqlDatabase &master, int id, int width, int height, const QString &podklad,
             const QList<Window> &windows)
{
    QSqlQuery q(master);
    ASSERT_TRUE(q.prepare(QStringLiteral("delete from maska where ID=?")));
    q.addBindValue(id);
    ASSERT_TRUE(q.exec());
    ASSERT_TRUE(q.prepare(QStringLiteral("delete from maska_okno where Maska_id=?")));
    q.addBindValue(id);
    ASSERT_TRUE(q.exec());
    // The size is always 0 and INSTALOVANO is always 1, so the row claims an installed background
    // whatever lies on disk.
    insertRow(master, QStringLiteral("maska"),
              {{QStringLiteral("ID"), id},
               {QStringLiteral("WIDTH"), width},
               {QStringLiteral("HEIGHT"), height},
               {QStringLiteral("PODKLAD"), podklad},
               {QStringLiteral("PODKLAD_VELIKOST"), 0},
               {QStringLiteral("INSTALOVANO"), 1},
               {QStringLiteral("JAZYK_MASKY"), QStringLiteral("CZ")}});
    for (const Window &w : windows)
        insertRow(master, QStringLiteral("maska_okno"),
                  {{QStringLiteral("Maska_id"), id},
                   {QStringLiteral("PORADI"), w.poradi},
                   {QStringLiteral("X1"), w.x1},
                   {QStringLiteral("Y1"), w.y1},
                   {QStringLiteral("X2"), w.x2},
                   {QStringLiteral("Y2"), w.y2},
                   {QStringLiteral("MULTI"), w.multi ? 1 : 0}});
}

void writePng(const QString &path, const QImage &picture, std::optional<QColor> background)
{
    QDir().mkpath(QFileInfo(path).path());
    // Converting to RGBA8888 makes each scan line match the 8-bit RGB_ALPHA rows declared in the
    // header, so the rows can go to libpng unchanged.
    const QImage rgba = picture.convertToFormat(QImage::Format_RGBA8888);
    FILE *f = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!f)
        throw std::runtime_error("cannot write " + path.toStdString());
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by longjmp back to here. The handler frees both structs and closes
    // the file before it throws.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        throw std::runtime_error("libpng failed");
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, png_uint_32(rgba.width()), png_uint_32(rgba.height()), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // The bKGD fields are 16-bit, and the 0–255 channel values are stored as they are, which is
    // the range for an 8-bit image.
    png_color_16 bkgd{};
    if (background) {
        bkgd.red = png_uint_16(background->red());
        bkgd.green = png_uint_16(background->green());
        bkgd.blue = png_uint_16(background->blue());
        png_set_bKGD(png, info, &bkgd);
    }
    png_write_info(png, info);
    for (int y = 0; y < rgba.height(); ++y)
        png_write_row(png, const_cast<png_bytep>(rgba.constScanLine(y)));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
}

QString writeSolid(const QString &path, int width, int height, QColor colour)
{
    QDir().mkpath(QFileInfo(path).path());
    QImage img(width, height, QImage::Format_RGB32);
    img.fill(colour);
    // Quality 95, and no format is passed, so Qt picks the format from the file's suffix.
    if (!img.save(path, nullptr, 95))
        throw std::runtime_error("cannot write " + path.toStdString());
    return path;
}

} // namespace MaskFixtures
