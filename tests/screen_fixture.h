// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "game_fixture.h"
#include "screens/screen_parser.h"

// A small screen file: a blank map with glyphs put into it.
struct ScreenSpec {
    int dumpRow;
    int dumpCol;
    int timeLimit;
    struct Glyph {
        int mapRow;
        int col;
        std::uint8_t glyph;
    };
    std::vector<Glyph> glyphs;
    int shortRow = 0;  // a row of 39 characters, or 0 for none
};

// Plays in the fixture's own folder, into which the tests write signed screen
// files.
class ScreenFixture : public GameFixture {
  protected:
    static void writeScreen(int number, const ScreenSpec& spec) {
        std::vector<std::string> rows(33, std::string(40, ' '));
        for (const auto& g : spec.glyphs) rows[g.mapRow][g.col] = char(g.glyph);
        if (spec.shortRow) rows[spec.shortRow].resize(39);
        std::int32_t sum = 0;
        for (int r = 1; r <= 32; ++r)
            for (int c = 0; c < 39; ++c) sum += std::uint8_t(rows[r][c]) + checksumAddend;
        std::ofstream out("screen" + std::to_string(number) + ".asc", std::ios::binary);
        out << sum << "\r\n"
            << spec.dumpRow << "," << spec.dumpCol << "," << spec.timeLimit << "\r\n";
        for (int r = 1; r <= 32; ++r) out << rows[r] << "\r\n";
    }
};
