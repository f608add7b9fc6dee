// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <string>

// The editor's palette: every glyph class of the map with the key that picks
// it. Any other byte the format allows is picked from the code page table.
struct Brush {
    char key;
    std::uint8_t glyph;
};

inline constexpr std::array<Brush, 29> brushes = {{
    {'0', 32}, {'1', 219}, {'2', 240}, {'3', 21},  {'4', 17},  {'#', 35},  {'(', 40}, {')', 41},
    {'[', 91}, {']', 93},  {'$', 36},  {'_', 95},  {'B', 153}, {'L', 154}, {'<', 60}, {'>', 62},
    {'^', 94}, {'=', 61},  {'U', 129}, {'Y', 157}, {'{', 174}, {'}', 175}, {'5', 1},  {'6', 2},
    {'7', 19}, {'8', 20},  {'S', 224}, {'T', 176}, {'V', 250},
}};

// What a glyph is to the player, in a word or two: "wall", "bin", "dog".
std::string glyphClassName(std::uint8_t glyph);
// The brush of a key, or nullptr.
const Brush* brushOfKey(char32_t key);
