#include "ThumbnailLoader.h"

#include "ImageHeader.h"
#include "PictureReader.h"

#include <QMetaObject>
#include <QThread>

ThumbnailLoader::ThumbnailLoader(QObject *parent)
    : QObject(parent), m_run(std::make_shared<std::atomic<quint64>>(0))
{
    // One core stays with the window thread, so scrolling and typing keep up while pictures decode.
    m_pool.setMaxThreadCount(qMax(1, QThread::idealThreadCount() - 1));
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
    return picture.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

void ThumbnailLoader::cancel()
{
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
                QSize size = job.pictureSize;
                if (size.isEmpty()) {
                    if (const auto header = readPictureHeader(job.path))
                        size = QSize(header->width, header->height);
                }
                if (!size.isEmpty())
                    image = readPicture(job.path, fitted(size, box));
            }
            QMetaObject::invokeMethod(
                this, [this, run, index = job.index, image] { deliver(run, index, image); },
                Qt::QueuedConnection);
        });
    }
}

void ThumbnailLoader::deliver(quint64 run, int index, const QImage &image)
{
    if (run != *m_run)
        return;
    Q_EMIT loaded(index, image);
    if (--m_pending == 0)
        Q_EMIT finished();
}
