#include "Home.h"

#include <QCoreApplication>
#include <QDir>

namespace Home {

QString folder()
{
    QString dir = qEnvironmentVariable("PIXLANE_HOME");
    if (dir.isEmpty())
        dir = QCoreApplication::applicationDirPath();
    dir = QDir::cleanPath(QDir(dir).absolutePath());
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}

QString path(const QString &relative) { return folder() + relative; }

} // namespace Home
