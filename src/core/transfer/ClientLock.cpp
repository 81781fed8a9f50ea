#include "ClientLock.h"

#include <QCoreApplication>
#include <QDir>
#include <QLockFile>

namespace {
const QString kPrefix = QStringLiteral(".pixlane-client-");
const QString kSuffix = QStringLiteral(".lock");
} // namespace

namespace ClientLock {

std::unique_ptr<QLockFile> hold(const QString &homeFolder)
{
    // One file per process: two clients on one home folder each hold their own.
    auto lock = std::make_unique<QLockFile>(
        QDir(homeFolder).filePath(kPrefix + QString::number(QCoreApplication::applicationPid()) + kSuffix));
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0))
        return nullptr;
    return lock;
}

bool anyRunning(const QString &homeFolder)
{
    const QDir dir(homeFolder);
    const QStringList names =
        dir.entryList({kPrefix + QLatin1Char('*') + kSuffix}, QDir::Files | QDir::Hidden | QDir::System);
    bool running = false;
    for (const QString &name : names) {
        QLockFile lock(dir.filePath(name));
        lock.setStaleLockTime(0);
        // A lock of a process that is gone is taken over here and removed with unlock().
        if (lock.tryLock(0))
            lock.unlock();
        else if (lock.error() == QLockFile::LockFailedError)
            running = true;
    }
    return running;
}

} // namespace ClientLock
