// SPDX-License-Identifier: GPL-2.0-or-later
#include "screens/error_handler.h"

#include <string>

#include "device/error.h"
#include "failure/fatal.h"
#include "scores/endings.h"
#include "state/state.h"

void gameErrorHandler(int number) {
    // Every screen has been cleared when there is no file for the next one.
    const bool noFileForNextScreen = number == error::fileNotFound;
    if (noFileForNextScreen) completionEnding();
    std::string screen = std::to_string(std::int64_t(state.screenNumber));
    reportFatal(number, "screen " + screen + " (screen" + screen + ".asc)");
}
