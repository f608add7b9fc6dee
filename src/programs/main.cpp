// SPDX-License-Identifier: GPL-2.0-or-later
#include <cstdio>
#include <memory>

#include "device/devices.h"
#include "device/error.h"
#include "game/startup.h"
#include "programs/last_words.h"
#include "programs/real_start.h"

// Plays on the real machine and turns the end of the program into its exit
// status. The machine gives the terminal back before any message is written,
// so the message stays on the player's screen. What the libraries said is
// shown only after a failure; why the game left the window, always.
int main() {
    std::unique_ptr<StartedMachine> started;
    const ProgramOutcome outcome = outcomeOf([&] {
        started = startRealMachine();
        installDevices(started->machine());
        startUp();
    });
    if (started) started->end(outcome.status != 0);
    std::fputs(lastWords(outcome).c_str(), stderr);
    return outcome.status;
}
