// SPDX-License-Identifier: GPL-2.0-or-later
#include "device/idle_wait.h"

#include <gtest/gtest.h>

#include <initializer_list>

// One idle pass sleeps until the clock shows the moment waited for (it shows
// hundredths, so a moment between two is reached at the next), or until the
// first change on screen or in the sound, and at most a second.
TEST(IdleWait, SleepsToTheClockOrTheFirstChange) {
    struct Case {
        const char* what;
        double until, now;
        std::initializer_list<int> changes;
        int ms;
    };
    const Case cases[] = {
        {"to the hundredth waited for", 9.75, 9.5, {}, 250},
        {"a moment between hundredths is shown at the next", 0.241, 0.0, {}, 250},
        {"a moment gone by is not waited for", 9.5, 9.75, {}, 0},
        {"never longer than a second", 100.0, 10.0, {}, longestIdleMs},
        {"a blink comes first", 100.0, 10.0, {300, -1}, 300},
        {"the sooner of two changes", 9.75, 9.5, {120, 40}, 40},
        {"a change after the clock's moment waits no longer", 9.75, 9.5, {400}, 250},
        {"no change to come", 9.75, 9.5, {-1, -1}, 250},
        {"a change due now", 9.75, 9.5, {0}, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(idleWaitMs(c.until, c.now, c.changes), c.ms) << c.what;
}
