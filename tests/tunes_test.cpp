// SPDX-License-Identifier: GPL-2.0-or-later
#include "sound/tunes.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "device/backend/scripted/scripted_machine.h"
#include "device/console.h"
#include "device/devices.h"

namespace {

// Plays the beep, the completion tune and the siren on a scripted machine and checks the sounds it
// logged against its clock. Each test installs a fresh machine first, so the log begins empty and
// the clock at 36000 seconds. An entry of 0 Hz is a silence that still takes time.
constexpr double tick = 1 / 18.2;

using Sound = ScriptedMachine::Sound;

std::vector<int> pitches(const ScriptedMachine& m) {
    std::vector<int> hz;
    for (const Sound& t : m.sounds())
        if (t.hz > 0) hz.push_back(t.hz);
    return hz;
}

TEST(Beep, OneShortToneThatDoesNotWait) {
    ScriptedMachine m;
    installDevices(m);
    beep();
    // The clock has not moved: beep() returned without waiting for its tone.
    EXPECT_DOUBLE_EQ(m.clock(), 36000.0);
    ASSERT_EQ(m.sounds().size(), 1u);
    EXPECT_EQ(m.sounds()[0].hz, 1000);
    EXPECT_NEAR(m.sounds()[0].seconds, 0.3 * tick, 1e-9);
}

TEST(CompletionTune, ItsNotesInOrderAndItReturnsWhenItHasSounded) {
    ScriptedMachine m;
    installDevices(m);
    completionTune();
    EXPECT_EQ(pitches(m), (std::vector<int>{392, 392, 392, 311, 349, 349, 349, 294}));
    double length = 0;
    // Silences count towards the length, though pitches() drops them.
    for (const Sound& t : m.sounds()) length += t.seconds;
    EXPECT_NEAR(length, 61.0 / 18, 1e-9);
    // It returns once the last sound has ended, the clock showing hundredths.
    EXPECT_GE(m.clock() - 36000.0, 61.0 / 18);
    EXPECT_LT(m.clock() - 36000.0, 61.0 / 18 + 0.02);
    // The first G comes after the two opening silences, two thirds and a sixth.
    for (const Sound& t : m.sounds()) {
        if (t.hz == 0) continue;
        EXPECT_NEAR(t.start - 36000.0, 5.0 / 6, 0.01);
        // A note sounds for seven eighths of its sixth of a second, about 0.146 s.
        EXPECT_NEAR(t.seconds, 1.0 / 6 * 7 / 8, 1e-9);
        break;
    }
}

TEST(Siren, AKeyAlreadyWaitingEndsItBeforeAnyTone) {
    ScriptedMachine m;
    installDevices(m);
    m.keys({"x"});
    siren();
    EXPECT_TRUE(m.sounds().empty());
    EXPECT_FALSE(m.keysLeft());
}

// One sweep rises from 130 Hz to 778 Hz, plays 778 twice and falls back to
// 130; the key is noticed only between sweeps.
TEST(Siren, SweepsUntilAKeyAndTakesIt) {
    // A sweep lasts 326 * 0.3 / 18.2, about 5.37 s, so keys at 1.0 and 5.0 s fall in the first and
    // one at 5.5 s in the second.
    for (auto [keyAfter, sweeps] : {std::pair{1.0, 1}, {5.0, 1}, {5.5, 2}}) {
        SCOPED_TRACE(keyAfter);
        ScriptedMachine m;
        installDevices(m);
        m.keyAt(36000.0 + keyAfter, "a");
        siren();
        EXPECT_FALSE(m.keysLeft());
        EXPECT_EQ(inkey(), "");
        const auto& log = m.sounds();
        ASSERT_EQ(log.size(), 326u * sweeps);
        for (std::size_t i = 0; i < log.size(); ++i) {
            // f runs from 650 down to -650 and is 2 and -2 at i = 162 and 163, which gives 778
            // twice.
            const int f = 650 - 4 * int(i % 326);
            ASSERT_EQ(log[i].hz, 780 - std::abs(f)) << i;
            ASSERT_NEAR(log[i].seconds, 0.3f * tick, 1e-9) << i;
        }
        EXPECT_EQ(log[0].hz, 130);
        EXPECT_EQ(log[162].hz, 778);
        EXPECT_EQ(log[163].hz, 778);
        EXPECT_EQ(log[325].hz, 130);
        EXPECT_NEAR(log[325].start + log[325].seconds - log[0].start, 326 * 0.3f * tick, 0.01);
    }
}

}  // namespace
