#pragma once

#include <string>

// Numbered errors and the two ways out of the game's procedures.
//
// A failing service throws GameError; the failure rule in force decides what
// follows. Endings never return: a new game travels up to the game loop as
// NewGame, the end of the program to main as ProgramEnd.

struct GameError {
    int number;
};

struct NewGame {};

struct ProgramEnd {
    int status;
    // A fatal report, written again to standard error once the terminal is
    // given back, so it stays readable after the screen is gone.
    std::string message = {};
};

// The message text of an error number; "Unprintable error" for a number
// without a text of its own.
const char* errorMessage(int number);
