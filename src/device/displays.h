// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "device/planar_screen.h"
#include "device/text_screen.h"

// Where the line editor's cursor stands while a line is being read; the cursor
// is shown only then.
struct Caret {
    bool visible = false;
    int row = 1;
    int col = 1;

    bool operator==(const Caret&) const = default;
};

// What the player can be shown: the colour text display, the graphics display
// (its planar screen, with the text grid drawn on it), which of the two is
// selected now, and the line editor's caret. The grid draws itself onto the
// planar screen, so the two never part.
struct Displays {
    Displays() { grid.setSink(&planar); }
    Displays(const Displays&) = delete;
    Displays& operator=(const Displays&) = delete;

    TextScreen text{25, false};
    TextScreen grid{30, true};
    PlanarScreen planar;
    // The display on screen now. The player's choice of display is the game's
    // own; this one differs from it at the chart and the play-again question
    // after a graphics game, and in a later game until the playfield selects
    // graphics again.
    bool graphicsSelected = false;
    Caret caret;

    // The text screen the console operations work on now.
    TextScreen& console() { return graphicsSelected ? grid : text; }
    const TextScreen& console() const { return graphicsSelected ? grid : text; }
};
