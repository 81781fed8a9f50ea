/*
 * Checks that RunLock allows one holder per home folder: a second one is refused with busyText
 * until the first releases, and a lock left by a process that died holding it is taken over.
 */
#include "PixlaneError.h"
#include "RunLock.h"

#include <QLockFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

TEST(RunLockTest, SecondHolderIsRefusedUntilTheFirstReleases)
{
    QTemporaryDir home;
    RunLock first(home.path());
    RunLock second(home.path());
    first.acquire();
    first.acquire(); // taking it again is harmless
    try {
        second.acquire();
        FAIL() << "a second run was allowed";
    } catch (const PixlaneError &e) {
        EXPECT_EQ(e.message(), RunLock::busyText());
    }
    // A refused acquire leaves the second RunLock not holding the lock.
    EXPECT_FALSE(second.isHeld());
    first.release();
    EXPECT_NO_THROW(second.acquire());
    EXPECT_TRUE(second.isHeld());
}

TEST(RunLockTest, LockOfACrashedHolderIsTakenOver)
{
    QTemporaryDir home;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Takes the lock and dies without releasing it, as a crashed client would.
        QLockFile lock(home.filePath(RunLock::fileName()));
        // _exit skips destructors, so the lock file stays behind as a dead holder's lock.
        _exit(lock.tryLock(0) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_TRUE(QFileInfo::exists(home.filePath(RunLock::fileName())));

    RunLock lock(home.path());
    // The pid recorded in the lock file no longer runs, so acquire takes the lock over instead of
    // refusing.
    EXPECT_NO_THROW(lock.acquire());
}
