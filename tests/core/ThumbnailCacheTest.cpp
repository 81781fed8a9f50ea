/*
 * Checks the thumbnail cache and decodeThumbnail on real files in a temporary folder. The fixture
 * points the cache root at that folder, which is shared state set through a static call, and
 * writes an 800×600 two-band JPEG. Each cache test stores a thumbnail made by decodeThumbnail,
 * then changes, damages, replaces or blocks files and expects find to return a null image for
 * every miss. The decoder tests draw pictures in several sizes and formats and check the fitted
 * size and that the red band stays on top.
 */
#include "ThumbnailCache.h"
#include "ThumbnailDecode.h"

#include "FifoGuard.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Top half red, bottom half blue: a decode upside down or with swapped channels shows.
QImage twoBands(int width, int height, QImage::Format format = QImage::Format_RGB32)
{
    // The bands are painted in RGB32 and converted only at the end, so a Grayscale8 request yields
    // grey bands. With an odd height the lower band takes the extra row: height 5 gives rows 0–1
    // red and rows 2–4 blue.
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(0, 0, width, height / 2, QColor(220, 30, 30));
    painter.fillRect(0, height / 2, width, height - height / 2, QColor(30, 30, 220));
    painter.end();
    return image.convertToFormat(format);
}

// Each channel may be off by up to 24. That absorbs JPEG loss and the blending from scaling while
// still telling red from blue.
void expectNear(QRgb got, QColor want, const char *where)
{
    EXPECT_NEAR(qRed(got), want.red(), 24) << where;
    EXPECT_NEAR(qGreen(got), want.green(), 24) << where;
    EXPECT_NEAR(qBlue(got), want.blue(), 24) << where;
}

class ThumbnailCacheTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Every cache made in a test lands under the temporary folder, so no real cache of the
        // user is read or written.
        ThumbnailCache::setDefaultRoot(dir.filePath(QStringLiteral("cache")));
        picture = dir.filePath(QStringLiteral("photo.jpg"));
        ASSERT_TRUE(twoBands(800, 600).save(picture, "jpeg", 90));
    }
    // Clears the root set in SetUp, so no later test stores into this fixture's folder after
    // QTemporaryDir deletes it.
    void TearDown() override { ThumbnailCache::setDefaultRoot(QString()); }

    QTemporaryDir dir;
    QString picture;
    // The 800×600 picture fills this box exactly at a scale of 0.15.
    const QSize box{120, 90};
};

TEST_F(ThumbnailCacheTest, AStoredThumbnailIsFoundOnlyWhileThePictureIsUnchanged)
{
    // The round trip compares pixels in one common format, so only content, not the stored image
    // format, has to match.
    const ThumbnailCache cache(box);
    EXPECT_TRUE(cache.find(picture).isNull()) << "nothing stored yet";
    const QImage thumb = decodeThumbnail(picture, box);
    cache.store(picture, thumb);

    const QImage found = cache.find(picture);
    ASSERT_FALSE(found.isNull());
    EXPECT_EQ(found.size(), thumb.size());
    EXPECT_EQ(found.convertToFormat(QImage::Format_RGB32), thumb.convertToFormat(QImage::Format_RGB32));

    // Only the user reads the entries: they show what the user's pictures hold.
    struct stat st {};
    // Masking with 0777 keeps only the permission bits: the entry must be 0600 and the folder
    // 0700.
    ASSERT_EQ(::stat(QFile::encodeName(cache.entryPath(picture)).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(QFile::encodeName(cache.folder()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // Another box size is another entry.
    EXPECT_TRUE(ThumbnailCache(QSize(60, 60)).find(picture).isNull());

    // A picture rewritten within the same second, with the same size, is still new.
    QFile file(picture);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const QDateTime before = QFileInfo(picture).lastModified();
    // Opening the file ReadWrite writes nothing, so only the modification time moves, by one
    // millisecond, and the size stays the same. find must therefore notice time differences finer
    // than a second.
    ASSERT_TRUE(file.setFileTime(before.addMSecs(1), QFileDevice::FileModificationTime));
    file.close();
    EXPECT_TRUE(cache.find(picture).isNull()) << "modified by a millisecond";

    cache.store(picture, thumb);
    EXPECT_FALSE(cache.find(picture).isNull());
    // A picture of another size under the same name.
    ASSERT_TRUE(twoBands(400, 300).save(picture, "jpeg", 90));
    QFile again(picture);
    ASSERT_TRUE(again.open(QIODevice::ReadWrite));
    ASSERT_TRUE(again.setFileTime(QFileInfo(picture).lastModified(), QFileDevice::FileModificationTime));
    again.close();
    EXPECT_TRUE(cache.find(picture).isNull()) << "replaced by another picture";

    // With the picture deleted, find misses even though its entry file is still there.
    QFile::remove(picture);
    EXPECT_TRUE(cache.find(picture).isNull()) << "the picture is gone";
}

TEST_F(ThumbnailCacheTest, DamagedOrForeignEntriesAreMissesAndAreMadeAgain)
{
    const ThumbnailCache cache(box);
    const QImage thumb = decodeThumbnail(picture, box);
    cache.store(picture, thumb);
    const QString entry = cache.entryPath(picture);

    // Half an entry, as a crash of another writer could leave it.
    QFile file(entry);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const QByteArray bytes = file.readAll();
    // Cutting the entry to half its bytes imitates a torn write. find must report a miss, not a
    // partial image.
    file.resize(bytes.size() / 2);
    file.close();
    EXPECT_TRUE(cache.find(picture).isNull());

    // A thumbnail of another picture under this picture's name.
    const QString other = dir.filePath(QStringLiteral("other.jpg"));
    ASSERT_TRUE(twoBands(200, 200).save(other, "jpeg"));
    cache.store(other, decodeThumbnail(other, box));
    QFile::remove(entry);
    // This is a valid, readable entry, but it was made for other.jpg. find must still miss,
    // because the entry does not belong to the picture asked for.
    ASSERT_TRUE(QFile::copy(cache.entryPath(other), entry));
    EXPECT_TRUE(cache.find(picture).isNull());

    // A link in place of the entry is not read, and storing replaces the link, not its target.
    const QString target = dir.filePath(QStringLiteral("target.png"));
    ASSERT_TRUE(QFile::copy(cache.entryPath(other), target));
    // The target's bytes are kept so the test can show below that store never writes through the
    // link.
    const QByteArray targetBytes = [&] { QFile f(target); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    QFile::remove(entry);
    ASSERT_TRUE(QFile::link(target, entry));
    EXPECT_TRUE(cache.find(picture).isNull());
    // Storing over the link must leave a regular file at the entry path, keep the target unchanged
    // and give a working entry.
    cache.store(picture, thumb);
    EXPECT_FALSE(QFileInfo(entry).isSymLink());
    QFile t(target);
    ASSERT_TRUE(t.open(QIODevice::ReadOnly));
    EXPECT_EQ(t.readAll(), targetBytes);
    EXPECT_FALSE(cache.find(picture).isNull());
}

TEST_F(ThumbnailCacheTest, AnUnwritableCacheIsSilentlyNoCache)
{
    const QString blocked = dir.filePath(QStringLiteral("blocked"));
    QFile f(blocked);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)); // a file where the cache folder would be
    f.close();
    // The cache root is now a regular file, so no cache folder can be made. store must return
    // without throwing, and find must miss.
    ThumbnailCache::setDefaultRoot(blocked);
    const ThumbnailCache cache(box);
    cache.store(picture, decodeThumbnail(picture, box));
    EXPECT_TRUE(cache.find(picture).isNull());
}

// picture is the drawn size, format the pixel format it is drawn in, saveAs the Qt format name and
// file extension, box the bound and expected the thumbnail size.
struct DecodeCase {
    const char *name;
    QSize picture;
    QImage::Format format;
    const char *saveAs;
    QSize box;
    QSize expected;
};

TEST(ThumbnailDecodeTest, PicturesAreFittedIntoTheBoxUprightWithTheirColours)
{
    QTemporaryDir dir;
    // Expected sizes keep the aspect ratio at the smaller of the two scales and are never
    // enlarged. For 130×100 into 120×90, min(0.923, 0.9) = 0.9 gives 117×90. For 1200×1800,
    // min(0.1, 0.05) gives 60×90.
    const DecodeCase cases[] = {
        {"large JPEG at an eighth", {4000, 3000}, QImage::Format_RGB32, "jpeg", {120, 90}, {120, 90}},
        {"JPEG just above the box", {130, 100}, QImage::Format_RGB32, "jpeg", {120, 90}, {117, 90}},
        {"portrait JPEG", {1200, 1800}, QImage::Format_RGB32, "jpeg", {120, 90}, {60, 90}},
        {"small JPEG is never enlarged", {50, 40}, QImage::Format_RGB32, "jpeg", {120, 90}, {50, 40}},
        {"greyscale JPEG", {800, 600}, QImage::Format_Grayscale8, "jpeg", {120, 90}, {120, 90}},
        {"PNG through the general reader", {800, 600}, QImage::Format_RGB32, "png", {120, 90}, {120, 90}},
    };
    for (const DecodeCase &c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name).replace(QLatin1Char(' '), QLatin1Char('_'))
                                          + QLatin1Char('.') + QLatin1String(c.saveAs));
        ASSERT_TRUE(twoBands(c.picture.width(), c.picture.height(), c.format).save(path, c.saveAs, 95)) << c.name;
        // Each picture is decoded once without a known size and once with its real size, and both
        // runs must agree.
        for (const QSize known : {QSize(), c.picture}) {
            const QImage thumb = decodeThumbnail(path, c.box, known);
            ASSERT_FALSE(thumb.isNull()) << c.name;
            EXPECT_EQ(thumb.size(), c.expected) << c.name;
            const bool grey = c.format == QImage::Format_Grayscale8;
            // A greyscale source loses its hue, so the expected colours are the qGray luminance of
            // the two band colours.
            const QColor top = grey ? QColor(qGray(qRgb(220, 30, 30)), qGray(qRgb(220, 30, 30)), qGray(qRgb(220, 30, 30)))
                                    : QColor(220, 30, 30);
            const QColor bottom = grey ? QColor(qGray(qRgb(30, 30, 220)), qGray(qRgb(30, 30, 220)), qGray(qRgb(30, 30, 220)))
                                       : QColor(30, 30, 220);
            // Sampling at one fifth and four fifths of the height stays clear of the band edge,
            // where JPEG and scaling mix the colours.
            expectNear(thumb.pixel(thumb.width() / 2, thumb.height() / 5), top, c.name);
            expectNear(thumb.pixel(thumb.width() / 2, thumb.height() * 4 / 5), bottom, c.name);
        }
    }
}

TEST(ThumbnailDecodeTest, WhatIsNoPictureGivesNoThumbnailAndNeverBlocks)
{
    QTemporaryDir dir;
    const QString text = dir.filePath(QStringLiteral("notes.jpg"));
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The data begin with the JPEG start marker and the file has a .jpg name. Even with a known
    // size passed, the result must be a null image.
    f.write("\xFF\xD8 not a JPEG after all");
    f.close();
    EXPECT_TRUE(decodeThumbnail(text, {120, 90}, {800, 600}).isNull());
    EXPECT_TRUE(decodeThumbnail(dir.filePath(QStringLiteral("missing.jpg")), {120, 90}).isNull());

    // Opening a FIFO with no writer can wait forever. The test requires a null image instead of a
    // hang.
    const QByteArray fifo = QFile::encodeName(dir.filePath(QStringLiteral("pipe.jpg")));
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    const FifoGuard guard(fifo);
    EXPECT_TRUE(decodeThumbnail(QFile::decodeName(fifo), {120, 90}, {800, 600}).isNull());
}

} // namespace
