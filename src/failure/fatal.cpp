// SPDX-License-Identifier: GPL-2.0-or-later
#include "failure/fatal.h"

#include <string>

#include "device/console.h"
#include "device/error.h"

// Prints the number, a blank line and the message with its place, then leaves by throwing
// ProgramEnd, which carries the same report as one string.
void reportFatal(int number, const std::string& where) {
    printNumber(number);
    lineEnd();
    lineEnd();
    std::string report = std::string(errorMessage(number)) + " in " + where;
    print(report);
    lineEnd();
    throw ProgramEnd{1, "error " + std::to_string(number) + ": " + report};
}

void fileErrorHandler(int number, const std::string& fileName) {
    reportFatal(number, fileName);
}
