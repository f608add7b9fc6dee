// SPDX-License-Identifier: GPL-2.0-or-later
#include <exception>
#include <string>

#include "device/backend/web/web_machine.h"
#include "device/devices.h"
#include "device/error.h"
#include "game/startup.h"

// Plays in the web page and tells the page how the program ended: the exit
// status and the lines the terminal would have shown on standard error.
int main() {
    WebMachine machine;
    int status = 0;
    std::string message;
    try {
        installDevices(machine);
        startUp();
    } catch (const ProgramEnd& end) {
        status = end.status;
        message = end.message;
    } catch (const CannotStart& refused) {
        status = 2;
        message = refused.message;
    } catch (const GameError& error) {
        status = 1;
        message = "error " + std::to_string(error.number) + ": " + errorMessage(error.number);
    } catch (const std::exception& failure) {
        status = 1;
        message = failure.what();
    }
    std::string said;
    if (!fallbackNote().empty()) said += "garvolk: " + fallbackNote() + "\n";
    if (!message.empty()) said += "garvolk: " + message + "\n";
    machine.ended(status, said);
    return status;
}
