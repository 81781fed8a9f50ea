/*
 * Reads the variable once per process, then parks the calling thread in an endless one-minute
 * sleep once its point matches.
 */
#include "TestPause.h"

#include <QByteArray>
#include <QThread>

#include <cstdio>

void testPausePoint(const char *point)
{
    static const QByteArray wanted = qgetenv("PIXLANE_TEST_PAUSE_AT");
    if (wanted.isEmpty() || wanted != point)
        return;
    std::fprintf(stderr, "PIXLANE_TEST_PAUSED %s\n", point);
    std::fflush(stderr);
    for (;;)
        QThread::sleep(60);
}
