// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <functional>
#include <string>

// Numbered errors and the ways out of the game's procedures.
//
// A failing service throws GameError; the failure rule in force decides what
// follows. Endings never return: a new game travels up to the game loop as
// NewGame, the end of the program to main as ProgramEnd. A machine with
// nothing to play on refuses to begin with CannotStart.

struct GameError {
    int number;
};

// The error numbers the machine and the game raise, by name. A rule that
// depends on one reads as what it means, not as a bare number.
namespace error {
enum Number : int {
    illegalFunctionCall = 5,
    overflow = 6,
    outOfMemory = 7,
    outOfStringSpace = 14,
    badFileNameOrNumber = 52,
    fileNotFound = 53,
    deviceIoError = 57,
    diskFull = 61,
    inputPastEnd = 62,
    badFileName = 64,
    tooManyFiles = 67,
    deviceUnavailable = 68,
    permissionDenied = 70,
    diskNotReady = 71,
    diskMediaError = 72,
    pathFileAccessError = 75,
    pathNotFound = 76,
};
}  // namespace error

struct NewGame {};

struct ProgramEnd {
    int status;
    // A fatal report, written again to standard error once the terminal is
    // given back, so it stays readable after the screen is gone.
    std::string message = {};
};

// The program cannot begin: no place to play on, or too small a one.
struct CannotStart {
    std::string message;
};

// How the program ended: its exit status and its last word, as it is told
// to the player. A ProgramEnd keeps its own status; a program that cannot
// start ends with 2; a failure that no handler took, with 1.
struct ProgramOutcome {
    int status = 0;
    std::string message;
};
ProgramOutcome outcomeOf(const std::function<void()>& play);

// The message text of an error number; "Unprintable error" for a number
// without a text of its own.
const char* errorMessage(int number);
