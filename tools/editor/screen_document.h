// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "screens/screen_parser.h"

// What the editor edits: the three header numbers an author chooses and the 32
// rows of 40 glyphs. The checksum is never edited: it is the sum of the map,
// written on every save.
struct ScreenContent {
    int dumpRow = 1;  // 1..32
    int dumpCol = 0;  // 0..39
    int timeLimit = 300;
    std::array<std::array<std::uint8_t, mapCols>, mapRows> cells{};  // [row - 1][col]

    ScreenContent();
    std::uint8_t at(int row, int col) const {
        return cells[std::size_t(row - 1)][std::size_t(col)];
    }
    void put(int row, int col, std::uint8_t glyph) {
        cells[std::size_t(row - 1)][std::size_t(col)] = glyph;
    }
    bool operator==(const ScreenContent&) const = default;
};

// A screen file as the editor opened it.
struct OpenedScreen {
    ScreenContent content;
    // False when the file's header or rows break the format: the content is
    // then only the file's lines as far as they can be seen, and the file is
    // never written.
    bool loads = true;
    std::string failure;  // why it does not load
    bool exists = true;   // false for a new screen
    std::int32_t fileChecksum = 0;
    bool checksumMatches = true;
    // Rows whose length in the file is not 40 glyphs (1..32), and the bytes
    // that follow row 32: a save changes these, so it asks first.
    std::vector<int> shortRows;
    std::vector<int> longRows;
    std::size_t bytesAfterMap = 0;
    // The dump point lies outside the map; the editor moves it to the nearest
    // cell of the map.
    bool dumpOutside = false;
    // The file is laid out otherwise than the editor writes it: the header,
    // NUL bytes, line ends.
    bool otherLayout = false;
};

// Opens the bytes of a screen file; nothing throws, a file that does not load
// says so.
OpenedScreen openScreen(std::string_view bytes);

// The file's bytes as the editor writes them: the checksum, the dump row, dump
// column and time limit, then 32 rows of 40 glyphs, every line ending CR LF.
std::string screenBytes(const ScreenContent& content);

// The content as the game's reader sees it.
ScreenText screenText(const ScreenContent& content);

// The sum of the map as the checksum must hold it.
std::int32_t contentSum(const ScreenContent& content);

// Bytes a map cell may never hold: NUL is dropped by the reader, LF and CR end
// rows, 26 ends the file.
constexpr bool isForbiddenGlyph(std::uint8_t g) {
    return g == 0 || g == 10 || g == 13 || g == 26;
}

// Bytes the game's text display acts on instead of showing: bell, tab, line
// end, home, clear, and the four cursor moves. Placed in the map they move the
// cursor in the game's text display.
constexpr bool isControlGlyph(std::uint8_t g) {
    return g == 7 || (g >= 9 && g <= 13) || (g >= 28 && g <= 31);
}
