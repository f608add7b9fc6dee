// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <string>
#include <string_view>

#include "device/backend/terminal/palette.h"
#include "device/backend/terminal/screen_writer.h"

// What the writer sends, and in how many colours, read from the terminal's
// entry in the terminal database now in force (curses started on it, or the
// entry set up alone). The game and the screen editor draw alike through it.
TerminalCodes entryCodes();
Palette entryPalette();
// One of the entry's strings, "" when it has none, its padding taken out.
std::string entryString(const char* name);

// A terminfo string with its padding marks ($<5>, $<2*/>) taken out. They ask
// a slow terminal of long ago for time to catch up; a terminal of today needs
// none, and a mark sent as it is would be printed on the screen.
std::string withoutPadding(std::string_view sequence);
