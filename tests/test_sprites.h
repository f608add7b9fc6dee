// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "state/state.h"

// A sprite sheet made by the tests, so pictures of the playfield show the
// drawing rules and do not change when the game's own art does. A slot is a
// full 10 x 18 cell in one colour of twelve, crossed by one black line for
// slots 13..24 and two for 25 and 26; slot 29 is dark grey, the player white
// (27), and white with a brown load across its middle (28). Slots 30 and 31
// stay empty.

constexpr int cellW = 10;
constexpr int cellH = 18;

// A planar image record of w x h pixels, each pixel's colour given by paint.
template <typename Paint>
inline std::vector<std::uint8_t> record(int w, int h, Paint paint) {
    int rowBytes = (w + 7) / 8;
    std::vector<std::uint8_t> r(4 + std::size_t(4 * rowBytes * h), 0);
    r[0] = std::uint8_t(w & 0xFF);
    r[1] = std::uint8_t(w >> 8);
    r[2] = std::uint8_t(h & 0xFF);
    r[3] = std::uint8_t(h >> 8);
    for (int y = 0; y < h; ++y)
        for (int k = 0; k < 4; ++k)
            for (int x = 0; x < w; ++x)
                if (paint(x, y) >> k & 1)
                    r[4 + std::size_t((4 * y + k) * rowBytes + x / 8)] |=
                        std::uint8_t(0x80 >> x % 8);
    return r;
}

inline void setSlot(int slot, const std::vector<std::uint8_t>& rec) {
    std::copy(rec.begin(), rec.end(), state.spriteSheet.begin() + (slot - 1) * spriteSlotSize);
}

inline int slotColour(int slot) {
    static const int colours[] = {1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13};
    return colours[(slot - 1) % 12];
}

inline void makeTestSheet() {
    state.spriteSheet.fill(0);
    for (int s = 1; s <= 26; ++s) {
        int lines = (s - 1) / 12;
        setSlot(s, record(cellW, cellH, [&](int, int y) {
                    return (lines >= 1 && y == 5) || (lines >= 2 && y == 11) ? 0 : slotColour(s);
                }));
    }
    setSlot(27, record(cellW, cellH, [](int, int) { return 15; }));
    setSlot(28, record(cellW, cellH, [](int, int y) { return y >= 7 && y <= 10 ? 6 : 15; }));
    setSlot(29, record(cellW, cellH, [](int, int) { return 8; }));
}

// Map glyphs 'a'..'z' show slots 1..26, everything else slot 29.
inline void letterTiles() {
    for (int g = 0; g < 256; ++g) state.tileTable[std::size_t(g)] = 29;
    for (int i = 0; i < 26; ++i) state.tileTable['a' + i] = i + 1;
}
