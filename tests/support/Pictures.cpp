/*
 * Writes real picture and text files for tests and reads files back. Pictures are encoded by Qt's
 * image writers, with the format chosen from the file suffix.
 */
#include "Pictures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>

#include <stdexcept>

namespace Pictures {

QString write(const QString &path, int width, int height, QColor colour)
{
    QDir().mkpath(QFileInfo(path).path());
    QImage img(width, height, QImage::Format_RGB32);
    img.fill(colour);
    QPainter p(&img);
    // The top-left quarter is painted white, so the picture is not one flat colour.
    p.fillRect(0, 0, width / 2, height / 2, Qt::white);
    p.end();
    QString format = QFileInfo(path).suffix().toLower();
    // Both "jpe" and "jpeg" are passed to Qt as format "jpg".
    if (format == QLatin1String("jpe") || format == QLatin1String("jpeg"))
        format = QStringLiteral("jpg");
    // Throws when the image cannot be encoded or saved, for example with an unknown suffix.
    if (!img.save(path, format.toLatin1().constData()))
        throw std::runtime_error("cannot write picture " + path.toStdString());
    return path;
}

void writeText(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write " + path.toStdString());
    f.write(content);
}

QByteArray read(const QString &path)
{
    QFile f(path);
    // An unreadable or missing file returns an empty array, the same as an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace Pictures
