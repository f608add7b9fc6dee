// SPDX-License-Identifier: GPL-2.0-or-later
#include <cstdio>
#include <optional>
#include <string>

#include "device/backend/real_machine.h"
#include "device/backend/terminal/held_messages.h"
#include "device/devices.h"
#include "device/error.h"
#include "game/startup.h"

// Plays on the real machine and turns the end of the program into its exit
// status. The machine gives the terminal back before any message is written,
// so the message stays on the player's screen. What the libraries said is
// shown only after a failure; why the game left the window, always.
int main() {
    HeldMessages held;
    std::optional<RealMachine> machine;
    const auto [status, message] = outcomeOf([&] {
        machine.emplace();
        installDevices(*machine);
        startUp();
    });
    machine.reset();
    held.release(status != 0);
    // The library is loaded as the window first opens, so when it could not
    // be, that is why the game played in the terminal: the player mends it by
    // installing what is named, whatever display there was.
    const std::string missing = windowLibraryFailure();
    if (!missing.empty() && !fallbackNote().empty())
        std::fprintf(stderr,
                     "garvolk: played in the text display: the window's library could not be "
                     "loaded: %s\n",
                     missing.c_str());
    else if (!fallbackNote().empty())
        std::fprintf(stderr, "garvolk: %s\n", fallbackNote().c_str());
    if (!message.empty()) std::fprintf(stderr, "garvolk: %s\n", message.c_str());
    return status;
}
