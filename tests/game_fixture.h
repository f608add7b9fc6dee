#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "device/backend/scripted/scripted_machine.h"
#include "device/devices.h"
#include "game/state.h"

// A game on the scripted machine with a map of blank rows, the dump point and
// the View placed by the test.
class GameFixture : public ::testing::Test {
  protected:
    void SetUp() override { restart(); }

    // A new machine and a fresh state, for a test that plays several runs.
    void restart() {
        machine = ScriptedMachine();
        installDevices(machine);
        resetState();
        for (int r = 1; r <= 32; ++r) state.map[r] = std::string(40, ' ');
        state.screenNumber = 1;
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

    ScriptedMachine machine;
};
