// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "device/text_screen.h"

// How the terminal shows the PC's colours. The text display has 16 foregrounds
// and 8 backgrounds; a terminal with 16 colours shows the bright ones as
// colours 8..15, one with 8 as bold, one without colours as bold and reverse.
enum class Palette { sixteen, eight, mono };

// How one cell looks: a colour pair and the attributes to add.
struct Look {
    int pair = 0;
    bool bold = false;
    bool blink = false;
    bool reverse = false;
};

// The curses colours (COLOR_BLACK = 0 ... COLOR_WHITE = 7, bright +8) of one
// colour pair.
struct PairColours {
    int fg;
    int bg;
};

Look lookOf(const Cell& cell, Palette palette);
// Pair 0 is 7 on 0, the colours the text display starts in.
PairColours pairColours(int pair);
// The curses colour of a PC colour 0..15.
int cursesColour(int pcColour);
