#pragma once

#include <QImage>
#include <QList>
#include <QObject>
#include <QSize>
#include <QString>
#include <QThreadPool>

#include <atomic>
#include <memory>

// Decodes pictures at a reduced size on worker threads and hands them back to
// the window thread one by one, in the order asked for. A new start or a cancel
// drops whatever an earlier run has not delivered yet.
class ThumbnailLoader : public QObject
{
    Q_OBJECT
public:
    struct Job {
        int index = 0;
        QString path;      // empty: nothing to read, delivered as a null image
        QSize pictureSize; // from the archive; empty means the header is read first
        // Archive pictures, which stay as they are, go through the thumbnail cache;
        // a file dialog's pictures come and go and would only fill it.
        bool cached = false;
    };

    explicit ThumbnailLoader(QObject *parent = nullptr);
    // Waits for the picture being decoded; nothing is delivered afterwards.
    ~ThumbnailLoader() override;

    void start(const QList<Job> &jobs, QSize box);
    void cancel();
    bool isRunning() const { return m_pending > 0; }

    // The picture scaled to fit the box, keeping its proportions and never enlarged.
    static QSize fitted(QSize picture, QSize box);

Q_SIGNALS:
    // A null image when the file is missing or not a readable picture.
    void loaded(int index, const QImage &image);
    void finished();

private:
    void deliver(quint64 run, int index, const QImage &image);

    QThreadPool m_pool;
    std::shared_ptr<std::atomic<quint64>> m_run;
    int m_pending = 0;
};
