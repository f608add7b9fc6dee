// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <string>

// The program's entry: the title, then runGames, which never returns.
[[noreturn]] void startUp();

// Everything start-up does before the games begin: the random numbers, the
// display question, the title in the chosen display and its wait.
void showTitle();

// The failure rule of start-up: back to the text display, skip the failed step.
void fallbackHandler();

// Sets the game's two failure rules into the dispatcher below the game: this
// fallback and the game's error handler. Start-up does it first of all, before
// any step can fail.
void registerFailureHandlers();

// Why this run fell back from the window to the text display, naming the file
// or the cause, for the program to say once the game is over; empty when it
// did not.
const std::string& fallbackNote();
