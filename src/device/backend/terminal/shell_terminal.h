// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// A terminal taken over from the shell, by the game and by the screen editor
// alike: the character set it is drawn in, and what a crash needs to give it
// back, gathered while all is well.

// The pictures need UTF-8; a terminal left in the C locale still gets them.
// Only the character set is taken from the player's locale: numbers in screen
// files and the chart read alike everywhere.
void chooseLocale();

// Remembers the modes the shell had and forgets the sequences of an earlier
// take-over. False when the modes cannot be read.
bool keepShellModes();
// A sequence that ends the program's screen (a terminfo capability's string,
// or one of the program's own), written back on a crash; a capability the
// terminal lacks (null or -1) is passed over.
void addFarewell(const char* sequence);
// Puts the crash repair in force, or takes it out again: it writes the
// sequences, restores the shell's modes and throws away what was typed and
// not read.
void repairTerminalOnCrash(bool inForce);
