// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// Whether the terminal type named (as in TERM) is one the terminal database
// knows and can place the cursor. A terminal that only prints line after line
// (TERM=dumb, a printing terminal) cannot show the game.
bool canPlaceCursor(const char* type);
