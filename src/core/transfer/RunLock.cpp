/*
 * Wraps a QLockFile in the home folder so that one transfer-type operation runs at a time. acquire
 * takes the lock without waiting and turns each failure into a message. release unlocks only what
 * this object holds, and the destructor calls it.
 */
#include "RunLock.h"

#include "PixlaneError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>

RunLock::RunLock(const QString &homeFolder)
    : m_lock(std::make_unique<QLockFile>(QDir(homeFolder).filePath(fileName())))
{
    // A run may take hours; only a holder that is no longer alive makes the lock stale.
    m_lock->setStaleLockTime(0);
}

RunLock::~RunLock()
{
    release();
}

QString RunLock::busyText()
{
    return QCoreApplication::translate(
        "RunLock", "Přenos zakázek, aktualizace nebo předání na médium již probíhá v jiném okně "
                   "nebo programu. Počkejte prosím, až skončí, a akci zopakujte.");
}

void RunLock::acquire()
{
    if (m_held)
        return;
    // A timeout of 0 tries once and returns at once, so a second window is told it is busy instead
    // of waiting.
    if (m_lock->tryLock(0)) {
        m_held = true;
        return;
    }
    switch (m_lock->error()) {
    case QLockFile::LockFailedError:
        throw PixlaneError(busyText());
    case QLockFile::PermissionError:
        throw PixlaneError(
            QCoreApplication::translate(
                "RunLock", "Zámek přenosu nelze vytvořit ve složce %1: chybí oprávnění k zápisu.")
                .arg(QDir::toNativeSeparators(QFileInfo(m_lock->fileName()).absolutePath())));
    // These, and any error the switch does not list, fall through to the general message below.
    case QLockFile::NoError:
    case QLockFile::UnknownError:
        break;
    }
    throw PixlaneError(QCoreApplication::translate("RunLock", "Zámek přenosu nelze vytvořit ve složce %1.")
                           .arg(QDir::toNativeSeparators(QFileInfo(m_lock->fileName()).absolutePath())));
}

void RunLock::release()
{
    if (m_held) {
        m_lock->unlock();
        m_held = false;
    }
}

bool RunLock::isHeld() const
{
    return m_held;
}
