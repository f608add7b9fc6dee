#include "screens/error_handler.h"

#include <string>

#include "device/console.h"
#include "device/error.h"
#include "game/state.h"
#include "scores/endings.h"

void gameErrorHandler(int number) {
    // Every screen has been cleared when there is no file for the next one.
    const bool noFileForNextScreen = number == error::fileNotFound;
    if (noFileForNextScreen) completionEnding();
    printNumber(number);
    lineEnd();
    lineEnd();
    // Where the game stood, so a player or a screen author knows which file to
    // look at.
    std::string screen = std::to_string(std::int64_t(state.screenNumber));
    std::string report =
        std::string(errorMessage(number)) + " in screen " + screen + " (screen" + screen + ".asc)";
    print(report);
    lineEnd();
    throw ProgramEnd{1, "error " + std::to_string(number) + ": " + report};
}
