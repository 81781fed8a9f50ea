#pragma once

#include <QColor>
#include <QString>

// Real picture files for tests, written by Qt's encoders.
namespace Pictures {
// Writes a picture of the given size; the format follows the suffix (jpg, png, bmp…).
QString write(const QString &path, int width, int height, QColor colour = QColor(200, 120, 40));
void writeText(const QString &path, const QByteArray &content);
QByteArray read(const QString &path);
} // namespace Pictures
