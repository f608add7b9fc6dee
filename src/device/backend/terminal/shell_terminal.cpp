// SPDX-License-Identifier: GPL-2.0-or-later
#include "device/backend/terminal/shell_terminal.h"

#include <langinfo.h>
#include <termios.h>
#include <unistd.h>

#include <clocale>
#include <cstring>

#include "device/backend/terminal/signals.h"

namespace {

termios shellModes;
char farewell[256];
std::size_t farewellLength = 0;

// Runs inside a signal handler: write(2) and tcsetattr(3) only. TCSAFLUSH
// also throws away what was typed and not read.
void repairTerminal() {
    if (farewellLength > 0) {
        ssize_t written = write(STDOUT_FILENO, farewell, farewellLength);
        (void)written;  // a crash has no one left to tell
    }
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &shellModes);
}

}  // namespace

void chooseLocale() {
    std::setlocale(LC_CTYPE, "");
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
}

bool keepShellModes() {
    farewellLength = 0;
    return tcgetattr(STDIN_FILENO, &shellModes) == 0;
}

void addFarewell(const char* sequence) {
    if (sequence == nullptr || sequence == reinterpret_cast<const char*>(-1)) return;
    std::size_t length = std::strlen(sequence);
    if (farewellLength + length > sizeof farewell) return;
    std::memcpy(farewell + farewellLength, sequence, length);
    farewellLength += length;
}

void repairTerminalOnCrash(bool inForce) {
    repairOnCrash(inForce ? repairTerminal : nullptr);
}
