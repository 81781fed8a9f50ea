#pragma once

#include <QString>

#include <memory>

class QLockFile;

// One connection test, run, update or hand-over to removable media at a time per
// home folder, whether it comes from the client or from pixlane-cli: two of them
// would send or mark the same orders twice. The lock is a QLockFile in the home
// folder, so a crashed holder does not block the next start.
class RunLock
{
public:
    explicit RunLock(const QString &homeFolder);
    ~RunLock();
    RunLock(const RunLock &) = delete;
    RunLock &operator=(const RunLock &) = delete;

    // Throws PixlaneError with busyText() when another holder has it, or with the
    // reason when the lock file cannot be written. Taking it twice is harmless.
    void acquire();
    void release();
    bool isHeld() const;

    static QString fileName() { return QStringLiteral(".pixlane-run.lock"); }
    static QString busyText();

private:
    std::unique_ptr<QLockFile> m_lock;
    bool m_held = false;
};
