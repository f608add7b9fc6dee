// SPDX-License-Identifier: GPL-2.0-or-later
#include "display/chosen_colour.h"

#include "device/console.h"
#include "state/state.h"

// In graphics mode a foreground of 30 becomes 14 and bg is dropped.
void chosenColour(int fg, int bg) {
    if (state.graphicsMode)
        color(fg % blinking);
    else
        color(fg, bg);
}
