#pragma once

#include <QObject>
#include <QUrl>

// Takes the place of the desktop's "open" so no viewer starts during a test.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public Q_SLOTS:
    void open(const QUrl &url) { opened.append(url); }
};
