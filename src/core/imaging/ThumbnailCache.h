#pragma once

#include <QImage>
#include <QSize>
#include <QString>

// Thumbnails kept between runs, so that an order opened again shows its pictures at
// once. One PNG per picture and box size under the user's cache folder, named by the
// MD5 of the picture's file URI as freedesktop thumbnailers name theirs, and carrying
// the URI, modification time and size of the picture it was made from. An entry is
// used only while all three still match the file; anything else (a changed, missing
// or damaged entry) reads as a miss and is made again. The cache is never needed for
// correctness and its failures are silent.
class ThumbnailCache
{
public:
    // The folder for thumbnails of the given box: <cache>/thumbnails/<w>x<h>.
    explicit ThumbnailCache(QSize box);

    // The stored thumbnail of the picture, or a null image when there is none that
    // still describes the file as it is now.
    QImage find(const QString &picturePath) const;
    // Stores a thumbnail of the picture (atomically, readable by the user only).
    void store(const QString &picturePath, const QImage &thumbnail) const;

    QString entryPath(const QString &picturePath) const;
    QString folder() const { return m_folder; }

    // Where the cache lives; tests and benchmarks point it at a folder of their own.
    static void setDefaultRoot(const QString &root);
    static QString defaultRoot();

private:
    QString m_folder;
};
