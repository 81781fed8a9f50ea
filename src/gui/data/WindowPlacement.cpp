/*
 * Stores and restores each window's saveGeometry bytes in QSettings, under the key "geometry" in a
 * group named after the class name in the window's meta-object, so all windows of one class share
 * one placement. restore gives false when nothing is stored or restoreGeometry rejects the stored
 * bytes.
 */
#include "WindowPlacement.h"

#include <QSettings>
#include <QWidget>

namespace
{

const char *const kGeometry = "geometry";

QString groupOf(const QWidget *window)
{
    return QString::fromLatin1(window->metaObject()->className());
}

} // namespace

namespace WindowPlacement
{

bool restore(QWidget *window)
{
    QSettings settings(QStringLiteral("ORVANE"), QStringLiteral("Pixlane"));
    settings.beginGroup(groupOf(window));
    const QByteArray geometry = settings.value(QLatin1String(kGeometry)).toByteArray();
    return !geometry.isEmpty() && window->restoreGeometry(geometry);
}

void save(const QWidget *window)
{
    QSettings settings(QStringLiteral("ORVANE"), QStringLiteral("Pixlane"));
    settings.beginGroup(groupOf(window));
    settings.setValue(QLatin1String(kGeometry), window->saveGeometry());
}

} // namespace WindowPlacement
