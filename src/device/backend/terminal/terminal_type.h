// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <string>

// What keeps the terminal type named (as in TERM) from showing the game, in a
// few words for the player; "" when the terminal database knows it and it can
// place the cursor. A terminal that only prints line after line (TERM=dumb, a
// printing terminal) cannot show the game; one whose description cannot be
// read now (no file may be opened) is told as that.
std::string typeTrouble(const char* type);
