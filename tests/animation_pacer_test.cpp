// SPDX-License-Identifier: GPL-2.0-or-later
#include "device/animation_pacer.h"

#include <gtest/gtest.h>

// A scroll draws its sixteen steps at once; shown one gap apart they take
// between a tenth and four tenths of a second, and the first is not delayed.
TEST(AnimationPacer, ScrollDrawnAtOnceIsSpreadOverAQuarterSecond) {
    AnimationPacer pacer;
    double now = 500.0;
    EXPECT_EQ(pacer.wait(now), 0.0);
    double total = 0;
    for (int step = 2; step <= 16; ++step) {
        double w = pacer.wait(now);
        EXPECT_NEAR(w, 0.017, 1e-9) << step;
        now += w;
        total += w;
    }
    EXPECT_GE(total, 0.1);
    EXPECT_LE(total, 0.4);
}

// Steps that come slower than the gap, or after a pause, wait for nothing:
// only steps drawn faster than the screen can show them are held back.
TEST(AnimationPacer, SlowStepsAndStepsAfterAPauseAreNotHeld) {
    AnimationPacer pacer(0.017);
    EXPECT_EQ(pacer.wait(10.0), 0.0);
    EXPECT_EQ(pacer.wait(10.020), 0.0);
    EXPECT_NEAR(pacer.wait(10.030), 0.007, 1e-9);
    EXPECT_EQ(pacer.wait(12.0), 0.0);
}
