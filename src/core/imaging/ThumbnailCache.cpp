#include "ThumbnailCache.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QMutex>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>

namespace {

QMutex rootMutex;
QString rootOverride;

const char kUri[] = "Thumb::URI";
const char kMTime[] = "Thumb::MTime";
const char kSize[] = "Thumb::Size";
// Seconds are all the freedesktop key holds; a picture rewritten within the same
// second (an edit saved at once) must still make its entry stale.
const char kMTimeMs[] = "Pixlane::MTimeMs";

QString pictureUri(const QFileInfo &info)
{
    return QString::fromLatin1(QUrl::fromLocalFile(info.absoluteFilePath()).toEncoded());
}

struct Stamp {
    QString uri;
    QString mtime;
    QString mtimeMs;
    QString size;
};

bool stampOf(const QString &picturePath, Stamp &stamp)
{
    const QFileInfo info(picturePath);
    if (!info.isFile())
        return false;
    const QDateTime modified = info.lastModified();
    stamp.uri = pictureUri(info);
    stamp.mtime = QString::number(modified.toSecsSinceEpoch());
    stamp.mtimeMs = QString::number(modified.toMSecsSinceEpoch());
    stamp.size = QString::number(info.size());
    return true;
}

} // namespace

void ThumbnailCache::setDefaultRoot(const QString &root)
{
    const QMutexLocker lock(&rootMutex);
    rootOverride = root;
}

QString ThumbnailCache::defaultRoot()
{
    {
        const QMutexLocker lock(&rootMutex);
        if (!rootOverride.isEmpty())
            return rootOverride;
    }
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/thumbnails");
}

ThumbnailCache::ThumbnailCache(QSize box)
    : m_folder(defaultRoot() + QStringLiteral("/%1x%2").arg(box.width()).arg(box.height()))
{
}

QString ThumbnailCache::entryPath(const QString &picturePath) const
{
    const QByteArray uri = pictureUri(QFileInfo(picturePath)).toUtf8();
    return m_folder + QLatin1Char('/')
           + QString::fromLatin1(QCryptographicHash::hash(uri, QCryptographicHash::Md5).toHex())
           + QStringLiteral(".png");
}

QImage ThumbnailCache::find(const QString &picturePath) const
{
    Stamp now;
    if (!stampOf(picturePath, now))
        return {};
    const QString entry = entryPath(picturePath);
    const QFileInfo info(entry);
    // Somebody else's link in our folder is not an entry we wrote.
    if (info.isSymLink() || !info.isFile())
        return {};
    QFile file(entry);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Small files only: an entry is a thumbnail, never a picture.
    if (file.size() > 8 * 1024 * 1024)
        return {};
    QBuffer buffer;
    buffer.setData(file.readAll());
    QImageReader reader(&buffer, "png");
    QImage image = reader.read();
    if (image.isNull())
        return {};
    // The keys are compared on the decoded image: the reader's own text() before a
    // read parses "key: value" descriptions and cuts keys holding a colon.
    if (image.text(QString::fromLatin1(kUri)) != now.uri || image.text(QString::fromLatin1(kMTime)) != now.mtime
        || image.text(QString::fromLatin1(kSize)) != now.size
        || image.text(QString::fromLatin1(kMTimeMs)) != now.mtimeMs)
        return {};
    return image;
}

void ThumbnailCache::store(const QString &picturePath, const QImage &thumbnail) const
{
    Stamp stamp;
    if (thumbnail.isNull() || !stampOf(picturePath, stamp))
        return;
    if (!QDir().mkpath(m_folder))
        return;
    QFile::setPermissions(m_folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QImage image = thumbnail;
    image.setText(QString::fromLatin1(kUri), stamp.uri);
    image.setText(QString::fromLatin1(kMTime), stamp.mtime);
    image.setText(QString::fromLatin1(kSize), stamp.size);
    image.setText(QString::fromLatin1(kMTimeMs), stamp.mtimeMs);

    // A new name and a rename: a reader never sees half an entry. QSaveFile writes
    // through a link to its target, so a link in the entry's place goes first.
    const QString entry = entryPath(picturePath);
    const QFileInfo existing(entry);
    if (existing.isSymLink() && !QFile::remove(entry))
        return;
    if (existing.exists() && !existing.isSymLink() && !existing.isFile())
        return;
    QSaveFile file(entry);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QImageWriter writer(&file, "png");
    // Fast compression: entries are small and written while the list fills.
    writer.setQuality(80);
    if (!writer.write(image)) {
        file.cancelWriting();
        return;
    }
    file.commit();
}
