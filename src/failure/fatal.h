// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <string>

// The number, then the message with a note of where it happened, so a player
// or a screen author knows which file to look at; then the program ends.
[[noreturn]] void reportFatal(int number, const std::string& where);
// The last word of that report: "error 62: Input past end of file in highscr.dat".
std::string fatalWords(int number, const std::string& where);

// The failure rule of play for a failure of a file other than the screen's
// (the chart): it is reported and ends the program, the report naming that file.
[[noreturn]] void fileErrorHandler(int number, const std::string& fileName);
