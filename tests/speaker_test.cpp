// SPDX-License-Identifier: GPL-2.0-or-later
#include "device/speaker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "device/backend/scripted/scripted_machine.h"
#include "device/error.h"

namespace {

constexpr double tick = 1 / 18.2;

using Sound = ScriptedMachine::Sound;

TEST(Speaker, ToneReturnsWhileItSoundsAndTheNextWaitsForItsEnd) {
    ScriptedMachine m;
    Speaker s(m);
    s.tone(440, 18.2);
    EXPECT_DOUBLE_EQ(m.clock(), 36000.0);  // returned at once
    s.tone(880, 9.1);
    EXPECT_GE(m.clock(), 36001.0);
    EXPECT_LT(m.clock(), 36001.02);
    const auto& log = m.sounds();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].hz, 440);
    EXPECT_DOUBLE_EQ(log[0].start, 36000.0);
    EXPECT_DOUBLE_EQ(log[0].seconds, 1.0);
    EXPECT_EQ(log[1].hz, 880);
    EXPECT_DOUBLE_EQ(log[1].start, 36001.0);
    EXPECT_DOUBLE_EQ(log[1].seconds, 0.5);
}

TEST(Speaker, ToneOutsideItsRangeIsError5) {
    ScriptedMachine m;
    Speaker s(m);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (auto [hz, ticks] :
         {std::pair{36, 1.0}, {32768, 1.0}, {0, 1.0}, {440, -0.01}, {440, nan}, {440, 65536.0}}) {
        SCOPED_TRACE(hz);
        try {
            s.tone(hz, ticks);
            ADD_FAILURE() << "accepted " << ticks;
        } catch (const GameError& e) {
            EXPECT_EQ(e.number, error::illegalFunctionCall);
        }
    }
    s.tone(37, 1);
    s.tone(32767, 1);
    EXPECT_EQ(m.sounds().size(), 2u);
}

// Tones shorter than a hundredth of the clock follow each other without a
// gap: a run of them lasts as long as its tones, not a hundredth each.
TEST(Speaker, ShortTonesRunBackToBack) {
    ScriptedMachine m(100.005);
    Speaker s(m);
    for (int i = 0; i < 326; ++i) s.tone(500 + i, 0.3);
    const auto& log = m.sounds();
    ASSERT_EQ(log.size(), 326u);
    // The clock shows each start to its hundredth.
    for (std::size_t i = 1; i < log.size(); ++i)
        ASSERT_NEAR(log[i].start, log[i - 1].start + log[i - 1].seconds, 0.01) << i;
    s.tone(500, 0);  // waits for the last to end
    EXPECT_NEAR(m.clock() - 100.0, 326 * 0.3 * tick, 0.011);
}

TEST(Speaker, AfterAPauseTheToneStartsWhenTheClockSays) {
    ScriptedMachine m;
    Speaker s(m);
    s.tone(440, 1);
    m.advance(2.5);
    s.tone(440, 1);
    ASSERT_EQ(m.sounds().size(), 2u);
    EXPECT_DOUBLE_EQ(m.sounds()[1].start, 36002.5);
}

TEST(Speaker, ASoundOverMidnightEndsByTheNewDaysClock) {
    ScriptedMachine m(86399.5);
    Speaker s(m);
    s.tone(440, 18.2);  // until 0.5 past midnight
    m.setClock(0.2);
    s.tone(440, 1);
    ASSERT_EQ(m.sounds().size(), 2u);
    EXPECT_NEAR(m.sounds()[1].start, 0.5, 1e-9);
}

// A tune that runs over midnight keeps its length: no note waits for a clock
// that has gone back to 0, and none is started early.
TEST(Speaker, ATuneOverMidnightKeepsItsLength) {
    ScriptedMachine m(86398);
    Speaker s(m);
    s.play("T180 o2 G P8 L8 bbbbbbbFFF L2 D");
    double length = 0;
    for (const Sound& t : m.sounds()) length += t.seconds;
    EXPECT_GT(length, 2.0);
    EXPECT_NEAR(m.clock() + 86400 - 86398, length, 0.011);
}

TEST(Speaker, PlaySoundsNotesWithTheirSilentEighthsAndReturnsAtTheEnd) {
    ScriptedMachine m;
    Speaker s(m);
    s.play("T120 O2 L4 A P2 C");
    const auto& log = m.sounds();
    ASSERT_EQ(log.size(), 5u);  // silences reach the machine too
    const Sound expected[] = {{36000.0, 440, 0.4375},
                              {36000.4375, 0, 0.0625},
                              {36000.5, 0, 1.0},
                              {36001.5, 262, 0.4375},
                              {36001.9375, 0, 0.0625}};
    for (std::size_t i = 0; i < log.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(log[i].hz, expected[i].hz);
        EXPECT_NEAR(log[i].start, expected[i].start, 0.01);
        EXPECT_NEAR(log[i].seconds, expected[i].seconds, 1e-9);
    }
    EXPECT_GE(m.clock(), 36002.0);
    EXPECT_LT(m.clock(), 36002.02);
}

TEST(Speaker, PlayKeepsItsSettingsAndARefusedStringSoundsNothing) {
    ScriptedMachine m;
    Speaker s(m);
    s.play("T180 O2 L8");
    EXPECT_THROW(s.play("A A Z"), GameError);
    EXPECT_TRUE(m.sounds().empty());
    s.play("A");
    ASSERT_EQ(m.sounds().size(), 2u);
    EXPECT_EQ(m.sounds()[0].hz, 440);
    EXPECT_NEAR(m.sounds()[0].seconds + m.sounds()[1].seconds, 1.0 / 6, 1e-9);
}

TEST(Speaker, TheMachineKeepsTheLatestSoundsOnly) {
    ScriptedMachine m;
    Speaker s(m);
    const int sounded = int(3 * ScriptedMachine::soundsKept);
    for (int i = 0; i < sounded; ++i) s.tone(100 + i, 0.1);
    const auto& log = m.sounds();
    EXPECT_GE(log.size(), ScriptedMachine::soundsKept);
    EXPECT_LE(log.size(), 2 * ScriptedMachine::soundsKept);
    EXPECT_EQ(log.back().hz, 100 + sounded - 1);
    for (std::size_t i = 1; i < log.size(); ++i) ASSERT_EQ(log[i].hz, log[i - 1].hz + 1) << i;
}

// A quarter of a second whose last eighth is silent, so bells in a row are
// heard one by one.
TEST(Speaker, BellIsAShortToneThatDoesNotWait) {
    ScriptedMachine m;
    Speaker s(m);
    s.bell();
    EXPECT_DOUBLE_EQ(m.clock(), 36000.0);
    ASSERT_EQ(m.sounds().size(), 2u);
    EXPECT_EQ(m.sounds()[0].hz, 800);
    EXPECT_NEAR(m.sounds()[0].seconds, 0.21875, 1e-9);
    EXPECT_EQ(m.sounds()[1].hz, 0);
    EXPECT_NEAR(m.sounds()[1].seconds, 0.03125, 1e-9);
}

// Bells are queued behind what sounds, without the game waiting for it, up
// to a second of sound waiting; a tone of the game after them waits for the
// last of them to end.
TEST(Speaker, EveryBellRingsInTurnUpToASecondQueued) {
    struct Case {
        const char* what;
        double toneBefore;  // seconds of a 1000 Hz tone sounding first, or 0
        int asked;
        double later;  // seconds after which one more bell is asked
        int rung;      // bells sounded in all
        double quietAt;
    } cases[] = {
        {"three at once", 0, 3, 0, 3, 36000.75},
        {"ten at once: five, then the rest dropped", 0, 10, 0, 5, 36001.25},
        {"one more once the first has ended", 0, 10, 0.3, 6, 36001.5},
        {"behind a tone of half a second", 0.5, 3, 0, 3, 36001.25},
        {"behind a tone of two seconds: dropped", 2, 3, 0, 0, 36002},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedMachine m;
        Speaker s(m);
        if (c.toneBefore > 0) s.tone(1000, c.toneBefore * 18.2);
        for (int i = 0; i < c.asked; ++i) s.bell();
        if (c.later > 0) {
            m.advance(c.later);
            s.bell();
        }
        EXPECT_NEAR(m.clock(), 36000 + c.later, 1e-9);  // the game never waited
        int bells = 0;
        const auto& log = m.sounds();
        for (std::size_t i = 0; i < log.size(); ++i) {
            if (log[i].hz != 800) continue;
            ++bells;
            // A silence between each bell and the next sound, or they run together.
            ASSERT_LT(i + 1, log.size());
            EXPECT_EQ(log[i + 1].hz, 0);
        }
        EXPECT_EQ(bells, c.rung);
        s.tone(440, 0);  // waits until every sound has ended
        EXPECT_GE(m.clock(), c.quietAt);
        EXPECT_LT(m.clock(), c.quietAt + 0.02);
    }
}

// A bell queued over midnight is still followed in time by the next tone.
TEST(Speaker, ABellQueuedOverMidnightEndsByTheNewDaysClock) {
    ScriptedMachine m(86399.9);
    Speaker s(m);
    s.bell();
    s.bell();  // until 0.4 past midnight
    s.tone(440, 0);
    EXPECT_GE(m.clock(), 0.4);
    EXPECT_LT(m.clock(), 0.42);
}

}  // namespace
