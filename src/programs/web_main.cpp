// SPDX-License-Identifier: GPL-2.0-or-later
#include "device/backend/web/web_machine.h"
#include "device/devices.h"
#include "device/error.h"
#include "game/startup.h"
#include "programs/last_words.h"

// Plays in the web page and tells the page how the program ended: the exit
// status and the lines the terminal would have shown on standard error.
int main() {
    WebMachine machine;
    const ProgramOutcome outcome = outcomeOf([&] {
        installDevices(machine);
        startUp();
    });
    machine.ended(outcome.status, lastWords(outcome));
    return outcome.status;
}
