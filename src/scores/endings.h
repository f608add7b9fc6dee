// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// Neither returns: each ends in a new game (NewGame) or the end of the program.
[[noreturn]] void dogEnding();
[[noreturn]] void completionEnding();

// Asks "Do you wish to play again?", with the line input's "? " after it when
// mark is set. A first y or Y starts a new game; any other answer ends the
// program.
[[noreturn]] void playAgainOrEnd(bool mark);

// The end of the program as the player asks for it: the screen is cleared and
// goes back to the text display first.
[[noreturn]] void endProgram();
