// SPDX-License-Identifier: GPL-2.0-or-later
#include "device/speaker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "device/backend/scripted/scripted_machine.h"
#include "device/error.h"

namespace {

constexpr double tick = 1 / 18.2;

TEST(Speaker, ToneReturnsWhileItSoundsAndTheNextWaitsForItsEnd) {
    ScriptedMachine m;
    Speaker s(m);
    s.tone(440, 18.2);
    EXPECT_DOUBLE_EQ(m.clock(), 36000.0);  // returned at once
    s.tone(880, 9.1);
    EXPECT_GE(m.clock(), 36001.0);
    EXPECT_LT(m.clock(), 36001.02);
    ASSERT_EQ(s.log().size(), 2u);
    EXPECT_EQ(s.log()[0].hz, 440);
    EXPECT_DOUBLE_EQ(s.log()[0].start, 36000.0);
    EXPECT_DOUBLE_EQ(s.log()[0].seconds, 1.0);
    EXPECT_EQ(s.log()[1].hz, 880);
    EXPECT_DOUBLE_EQ(s.log()[1].start, 36001.0);
    EXPECT_DOUBLE_EQ(s.log()[1].seconds, 0.5);
    ASSERT_EQ(m.sounds().size(), 2u);  // the machine sounded each when it began
    EXPECT_EQ(m.sounds()[1].hz, 880);
    EXPECT_GE(m.sounds()[1].start, 36001.0);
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
    EXPECT_EQ(s.log().size(), 2u);
}

// Tones shorter than a hundredth of the clock follow each other without a
// gap: a run of them lasts as long as its tones, not a hundredth each.
TEST(Speaker, ShortTonesRunBackToBack) {
    ScriptedMachine m(100.005);
    Speaker s(m);
    for (int i = 0; i < 326; ++i) s.tone(500 + i, 0.3);
    const auto& log = s.log();
    ASSERT_EQ(log.size(), 326u);
    for (std::size_t i = 1; i < log.size(); ++i)
        ASSERT_NEAR(log[i].start, log[i - 1].start + log[i - 1].seconds, 1e-9) << i;
    EXPECT_NEAR(log.back().start + log.back().seconds - log.front().start, 326 * 0.3 * tick, 1e-9);
    EXPECT_NEAR(m.clock() - 100.0, 325 * 0.3 * tick, 0.011);
}

TEST(Speaker, AfterAPauseTheToneStartsWhenTheClockSays) {
    ScriptedMachine m;
    Speaker s(m);
    s.tone(440, 1);
    m.advance(2.5);
    s.tone(440, 1);
    ASSERT_EQ(s.log().size(), 2u);
    EXPECT_DOUBLE_EQ(s.log()[1].start, 36002.5);
}

TEST(Speaker, ASoundOverMidnightEndsByTheNewDaysClock) {
    ScriptedMachine m(86399.5);
    Speaker s(m);
    s.tone(440, 18.2);  // until 0.5 past midnight
    m.setClock(0.2);
    s.tone(440, 1);
    ASSERT_EQ(s.log().size(), 2u);
    EXPECT_NEAR(s.log()[1].start, 0.5, 1e-9);
}

// A tune whose silence ends on the stroke of midnight: the note after it
// starts at 0 of the new day, never a rounding error before it.
TEST(Speaker, ANoteAfterMidnightStartsWithinTheNewDay) {
    ScriptedMachine m(86398);
    Speaker s(m);
    s.play("T180 o2 G P8 L8 bbbbbbbFFF L2 D");
    for (const ToneRecord& t : s.log()) {
        EXPECT_GE(t.start, 0.0);
        EXPECT_LT(t.start, 86400.0);
    }
    EXPECT_TRUE(std::any_of(s.log().begin(), s.log().end(),
                            [](const ToneRecord& t) { return t.start == 0.0; }));
}

TEST(Speaker, PlayLogsNotesWithTheirSilentEighthsAndReturnsAtTheEnd) {
    ScriptedMachine m;
    Speaker s(m);
    s.play("T120 O2 L4 A P2 C");
    const auto& log = s.log();
    ASSERT_EQ(log.size(), 5u);
    const ToneRecord expected[] = {{36000.0, 440, 0.4375},
                                   {36000.4375, 0, 0.0625},
                                   {36000.5, 0, 1.0},
                                   {36001.5, 262, 0.4375},
                                   {36001.9375, 0, 0.0625}};
    for (std::size_t i = 0; i < log.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(log[i].hz, expected[i].hz);
        EXPECT_NEAR(log[i].start, expected[i].start, 1e-9);
        EXPECT_NEAR(log[i].seconds, expected[i].seconds, 1e-9);
    }
    EXPECT_GE(m.clock(), 36002.0);
    EXPECT_LT(m.clock(), 36002.02);
    EXPECT_EQ(m.sounds().size(), 5u);  // silences reach the machine too
}

TEST(Speaker, PlayKeepsItsSettingsAndARefusedStringSoundsNothing) {
    ScriptedMachine m;
    Speaker s(m);
    s.play("T180 O2 L8");
    EXPECT_THROW(s.play("A A Z"), GameError);
    EXPECT_TRUE(s.log().empty());
    s.play("A");
    ASSERT_EQ(s.log().size(), 2u);
    EXPECT_EQ(s.log()[0].hz, 440);
    EXPECT_NEAR(s.log()[0].seconds + s.log()[1].seconds, 1.0 / 6, 1e-9);
}

TEST(Speaker, TheLogKeepsTheLatestSoundsOnly) {
    ScriptedMachine m;
    Speaker s(m);
    const int sounded = int(3 * Speaker::logKept);
    for (int i = 0; i < sounded; ++i) s.tone(100 + i, 0.1);
    const auto& log = s.log();
    EXPECT_GE(log.size(), Speaker::logKept);
    EXPECT_LE(log.size(), 2 * Speaker::logKept);
    EXPECT_EQ(log.back().hz, 100 + sounded - 1);
    for (std::size_t i = 1; i < log.size(); ++i) ASSERT_EQ(log[i].hz, log[i - 1].hz + 1) << i;
    EXPECT_EQ(m.sounds().size(), std::size_t(sounded));  // every one was sounded
}

TEST(Speaker, BellIsAShortToneThatDoesNotWait) {
    ScriptedMachine m;
    Speaker s(m);
    s.bell();
    EXPECT_DOUBLE_EQ(m.clock(), 36000.0);
    ASSERT_EQ(s.log().size(), 1u);
    EXPECT_EQ(s.log()[0].hz, 800);
    EXPECT_NEAR(s.log()[0].seconds, 0.25, 1e-9);
}

// Bells asked while one still sounds are dropped, not queued behind it; the
// first keeps its time, and once it has ended the next rings when asked.
TEST(Speaker, ABellWhileABellSoundsIsDropped) {
    ScriptedMachine m;
    Speaker s(m);
    s.bell();
    m.advance(0.1);
    for (int i = 0; i < 1000; ++i) s.bell();
    EXPECT_DOUBLE_EQ(m.clock(), 36000.1);
    ASSERT_EQ(s.log().size(), 1u);
    EXPECT_DOUBLE_EQ(s.log()[0].start, 36000.0);
    m.advance(0.15);
    s.bell();
    ASSERT_EQ(s.log().size(), 2u);
    EXPECT_DOUBLE_EQ(s.log()[1].start, 36000.25);
}

// A bell asked while a tone of the game sounds still follows it.
TEST(Speaker, ABellAfterAToneWaitsForIt) {
    ScriptedMachine m;
    Speaker s(m);
    s.tone(1000, 18.2);
    s.bell();
    ASSERT_EQ(s.log().size(), 2u);
    EXPECT_DOUBLE_EQ(s.log()[1].start, 36001.0);
    EXPECT_EQ(s.log()[1].hz, 800);
}

}  // namespace
