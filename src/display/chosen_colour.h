// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// Added to a foreground, makes it blink in the text display.
constexpr int blinking = 16;

// Sets the colours of the status panel and the endings by the display the
// player chose (state.graphicsMode), whichever is selected now. The graphics
// display takes only the foreground, shown steady, and its glyphs stand on
// black; the text display takes both.
void chosenColour(int fg, int bg);
