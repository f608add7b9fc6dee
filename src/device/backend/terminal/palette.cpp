// SPDX-License-Identifier: GPL-2.0-or-later
#include "device/backend/terminal/palette.h"

#include <array>

namespace {

// The PC orders its colours blue, green, cyan, red...; curses red, green,
// yellow, blue...
constexpr std::array<int, 8> cursesOrder = {0, 4, 2, 6, 1, 5, 3, 7};

// Pairs are numbered by foreground and background, with 7 on 0 moved to pair 0.
constexpr int homeIndex = 7 * 8 + 0;

int pairOfIndex(int index) {
    if (index == homeIndex) return 0;
    return index < homeIndex ? index + 1 : index;
}

int indexOfPair(int pair) {
    if (pair == 0) return homeIndex;
    return pair <= homeIndex ? pair - 1 : pair;
}

}  // namespace

int cursesColour(int pc) {
    return cursesOrder[pc & 7] + (pc & 8);
}

PairColours pairColours(int pair) {
    int index = indexOfPair(pair);
    int fg = index / 8;
    int bg = index % 8;
    return {cursesColour(fg), cursesColour(bg)};
}

Look lookOf(const Cell& cell, Palette palette) {
    Look look;
    look.blink = cell.blink;
    switch (palette) {
        case Palette::sixteen:
            look.pair = pairOfIndex(cell.fg * 8 + cell.bg);
            break;
        case Palette::eight:
            look.pair = pairOfIndex((cell.fg & 7) * 8 + cell.bg);
            look.bold = cell.fg >= 8;
            break;
        case Palette::mono:
            look.bold = cell.fg >= 8;
            look.reverse = cell.bg != 0;
            break;
    }
    return look;
}
