// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>

// What the glyphs of the map are to the player: every glyph that is neither a
// dog nor an obstacle can be walked on.

constexpr std::uint8_t binGlyph = 153;
constexpr std::uint8_t linerGlyph = 154;

constexpr bool isDog(std::uint8_t g) {
    return g == 1 || g == 2 || g == 19 || g == 20;
}

constexpr bool isObstacle(std::uint8_t g) {
    switch (g) {
        case 219:
        case 35:
        case 40:
        case 41:
        case 91:
        case 93:
        case 36:
        case 21:
        case 95:
        case 240:
        case 17:
            return true;
        default:
            return false;
    }
}

constexpr bool isItem(std::uint8_t g) {
    return g == binGlyph || g == linerGlyph;
}

constexpr bool isWalkable(std::uint8_t g) {
    return !isDog(g) && !isObstacle(g);
}
