// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <string>

// The failure rule of play: error 53 (no file for the next screen) starts the
// completion ending; any other number is reported and ends the program.
[[noreturn]] void gameErrorHandler(int number);

// The same rule for a failure of a file other than the screen's (the chart):
// it is reported and ends the program, the report naming that file.
[[noreturn]] void fileErrorHandler(int number, const std::string& fileName);
