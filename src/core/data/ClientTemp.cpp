#include "ClientTemp.h"

#include "PixlaneError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <mutex>

namespace ClientTemp
{

namespace
{

// Made once and kept until the static objects go at exit, which removes it.
QTemporaryDir *instance()
{
    static std::once_flag once;
    static QTemporaryDir *dir = nullptr;
    std::call_once(once, [] {
        static QTemporaryDir made(QDir::tempPath() + QStringLiteral("/pixlane-XXXXXX"));
        if (made.isValid()) {
            // mkdtemp already gives 0700; say so for platforms that do not.
            QFile::setPermissions(made.path(),
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            dir = &made;
        }
    });
    return dir;
}

} // namespace

QString folder()
{
    QTemporaryDir *dir = instance();
    if (!dir)
        throw PixlaneError(
            QCoreApplication::translate("ClientTemp", "Nelze vytvořit dočasnou složku programu v %1.")
                .arg(QDir::toNativeSeparators(QDir::tempPath())));
    return dir->path();
}

QString file(const QString &name)
{
    return folder() + QLatin1Char('/') + name;
}

} // namespace ClientTemp
