// SPDX-License-Identifier: GPL-2.0-or-later
#include "failure/fatal.h"

#include <string>

#include "device/console.h"
#include "device/error.h"

// Prints a failure's number and message on the console, then throws ProgramEnd carrying the same
// facts in one line.
void reportFatal(int number, const std::string& where) {
    printNumber(number);
    lineEnd();
    lineEnd();
    print(std::string(errorMessage(number)) + " in " + where);
    lineEnd();
    // Passes through runStep, which handles only GameError, so no later step runs.
    throw ProgramEnd{1, fatalWords(number, where)};
}

std::string fatalWords(int number, const std::string& where) {
    return "error " + std::to_string(number) + ": " + errorMessage(number) + " in " + where;
}

void fileErrorHandler(int number, const std::string& fileName) {
    reportFatal(number, fileName);
}
