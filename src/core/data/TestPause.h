#pragma once

// For the process-kill tests: when the environment variable PIXLANE_TEST_PAUSE_AT
// names this point, the process prints "PIXLANE_TEST_PAUSED <point>" on stderr and
// waits there until it is killed. Without the variable it does nothing.
void testPausePoint(const char *point);
