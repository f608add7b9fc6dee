// SPDX-License-Identifier: GPL-2.0-or-later
#include <string>

#include "device/backend/web/web_machine.h"
#include "device/devices.h"
#include "device/error.h"
#include "game/startup.h"

// Plays in the web page and tells the page how the program ended: the exit
// status and the lines the terminal would have shown on standard error.
int main() {
    WebMachine machine;
    const auto [status, message] = outcomeOf([&] {
        installDevices(machine);
        startUp();
    });
    std::string said;
    if (!fallbackNote().empty()) said += "garvolk: " + fallbackNote() + "\n";
    if (!message.empty()) said += "garvolk: " + message + "\n";
    machine.ended(status, said);
    return status;
}
