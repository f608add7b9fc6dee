// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// Plays games until the program ends.
[[noreturn]] void runGames();
// Plays the screen state.screenNumber to its end.
void playScreen();
// Places the View and the player's row around the dump point.
void placeView();
