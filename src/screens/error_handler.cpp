// SPDX-License-Identifier: GPL-2.0-or-later
#include "screens/error_handler.h"

#include <string>

#include "device/console.h"
#include "device/error.h"
#include "game/state.h"
#include "scores/endings.h"

namespace {

// The number, then the message with a note of where it happened, so a player
// or a screen author knows which file to look at.
[[noreturn]] void reportFatal(int number, const std::string& where) {
    printNumber(number);
    lineEnd();
    lineEnd();
    std::string report = std::string(errorMessage(number)) + " in " + where;
    print(report);
    lineEnd();
    throw ProgramEnd{1, "error " + std::to_string(number) + ": " + report};
}

}  // namespace

void gameErrorHandler(int number) {
    // Every screen has been cleared when there is no file for the next one.
    const bool noFileForNextScreen = number == error::fileNotFound;
    if (noFileForNextScreen) completionEnding();
    std::string screen = std::to_string(std::int64_t(state.screenNumber));
    reportFatal(number, "screen " + screen + " (screen" + screen + ".asc)");
}

void fileErrorHandler(int number, const std::string& fileName) {
    reportFatal(number, fileName);
}
