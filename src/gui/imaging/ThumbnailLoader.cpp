/*
 * Decodes pictures at a reduced size on a low-priority thread pool and returns each one to the
 * loader's thread through a queued call. Each start or cancel advances a shared run counter. A
 * task checks that counter before decoding, and deliver checks it again before emitting, so the
 * leftovers of earlier runs are dropped. Boxes up to 400 pixels each way use the fast thumbnail
 * decoder and larger ones the full reader; jobs marked cached go through the thumbnail cache.
 */
#include "ThumbnailLoader.h"

#include "ImageHeader.h"
#include "PictureReader.h"
#include "ThumbnailCache.h"
#include "ThumbnailDecode.h"

#include <QMetaObject>
#include <QThread>

namespace {

// The fast decoder's shortcuts (fast transform, plain chroma upsampling) cannot be seen
// in a thumbnail; in a large preview they could.
bool smallBox(QSize box)
{
    return box.width() <= 400 && box.height() <= 400;
}

QImage readFitted(const QString &path, QSize box, QSize size)
{
    if (size.isEmpty()) {
        if (const auto header = readPictureHeader(path))
            size = QSize(header->width, header->height);
    }
    return size.isEmpty() ? QImage() : readPicture(path, ThumbnailLoader::fitted(size, box));
}

} // namespace

ThumbnailLoader::ThumbnailLoader(QObject *parent)
    : QObject(parent), m_run(std::make_shared<std::atomic<quint64>>(0))
{
    // Every core decodes, at low priority, so the window thread still wins the
    // processor whenever the user scrolls or types.
    m_pool.setMaxThreadCount(qMax(1, QThread::idealThreadCount()));
    m_pool.setThreadPriority(QThread::LowPriority);
}

ThumbnailLoader::~ThumbnailLoader()
{
    cancel();
    m_pool.waitForDone();
}

QSize ThumbnailLoader::fitted(QSize picture, QSize box)
{
    if (picture.isEmpty() || box.isEmpty())
        return {};
    if (picture.width() <= box.width() && picture.height() <= box.height())
        return picture;
    // Example: a 4000×3000 picture in a 200×200 box gives 200×150; expandedTo stops a very thin
    // picture from scaling to a zero side.
    return picture.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

void ThumbnailLoader::cancel()
{
    // Advancing the counter invalidates tasks that are already running, while clear only drops
    // those not yet started.
    ++*m_run;
    m_pool.clear();
    m_pending = 0;
}

void ThumbnailLoader::start(const QList<Job> &jobs, QSize box)
{
    cancel();
    const quint64 run = *m_run;
    m_pending = int(jobs.size());
    if (jobs.isEmpty()) {
        Q_EMIT finished();
        return;
    }
    const std::shared_ptr<std::atomic<quint64>> current = m_run;
    for (const Job &job : jobs) {
        m_pool.start([this, current, run, job, box] {
            // A later run makes this one worthless: skip the decoding altogether.
            if (*current != run)
                return;
            QImage image;
            if (!job.path.isEmpty()) {
                const ThumbnailCache cache(box);
                if (job.cached)
                    image = cache.find(job.path);
                if (image.isNull()) {
                    image = smallBox(box) ? decodeThumbnail(job.path, box, job.pictureSize)
                                          : readFitted(job.path, box, job.pictureSize);
                    if (job.cached && !image.isNull())
                        cache.store(job.path, image);
                }
            }
            // Null images are delivered too, so every job counts m_pending down and finished fires
            // once all of them are in.
            QMetaObject::invokeMethod(
                this, [this, run, index = job.index, image] { deliver(run, index, image); },
                Qt::QueuedConnection);
        });
    }
}

void ThumbnailLoader::deliver(quint64 run, int index, const QImage &image)
{
    // A result from an earlier run is dropped without touching m_pending, which the later start or
    // cancel has already reset.
    if (run != *m_run)
        return;
    Q_EMIT loaded(index, image);
    if (--m_pending == 0)
        Q_EMIT finished();
}
