// SPDX-License-Identifier: GPL-2.0-or-later
#include "screens/error_handler.h"

#include <string>

#include "device/error.h"
#include "failure/fatal.h"
#include "scores/endings.h"
#include "state/state.h"

namespace {

[[noreturn]] void reportInScreen(int number, std::int64_t screenNumber) {
    std::string screen = std::to_string(screenNumber);
    reportFatal(number, "screen " + screen + " (screen" + screen + ".asc)");
}

}  // namespace

void gameErrorHandler(int number) {
    // Every screen has been cleared when there is no file for the next one.
    if (number == error::fileNotFound) {
        // The screen number already stands one past the last screen played,
        // which a failure of the ending (its bonus overflowing the score)
        // names.
        try {
            completionEnding();
        } catch (const GameError& failure) {
            reportInScreen(failure.number, std::int64_t(state.screenNumber) - 1);
        }
    }
    reportInScreen(number, state.screenNumber);
}
