// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The failure rule of play: error 53 (no file for the next screen) starts the
// completion ending; any other number is reported and ends the program.
[[noreturn]] void gameErrorHandler(int number);
