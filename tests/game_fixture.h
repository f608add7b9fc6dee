// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "device/backend/scripted/scripted_machine.h"
#include "device/devices.h"
#include "failure/rule.h"
#include "game/startup.h"
#include "state/state.h"
#include "support.h"

// A game on the scripted machine, in a working folder of its own, from the
// state of a new run (the start-up fallback in force) with a map of blank rows;
// the test places the dump point and the View. Afterwards the state is that of
// a new run again, so no rule, display or chart a test set reaches the next.
class GameFixture : public ::testing::Test {
  protected:
    void SetUp() override { restart(); }
    void TearDown() override { resetState(); }

    // A new machine and a fresh state, for a test that plays several runs.
    void restart() {
        machine = ScriptedMachine();
        installDevices(machine);
        registerFailureHandlers();
        resetState();
        for (int r = 1; r <= 32; ++r) state.map[r] = std::string(40, ' ');
        state.screenNumber = 1;
    }

    // As once the first screen file is opened: the game's handler in force.
    static void playHasBegun() { putInForce(FailureRule::gameErrorHandler); }
    // As in any game after the first.
    static void inALaterGame() {
        playHasBegun();
        state.firstGame = false;
    }

    // One glyph of the map, at map row 1..32 and column 0..39.
    static void put(int mapRow, int col, std::uint8_t glyph) {
        state.map[mapRow][col] = char(glyph);
    }
    static std::uint8_t at(int mapRow, int col) { return std::uint8_t(state.map[mapRow][col]); }

    static const TextScreen& text() { return devices().text; }
    static const Cell& cell(int row, int col) { return devices().text.cell(row, col); }
    // The glyph bytes of console row row, columns from..to.
    static std::string span(int row, int from, int to) {
        return devices().text.rowText(row).substr(from - 1, to - from + 1);
    }

    WorkingDirectory dir;
    ScriptedMachine machine;
};
