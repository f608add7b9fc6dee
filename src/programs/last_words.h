// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <string>

#include "device/error.h"

// What a program says on standard error as it ends, a line "garvolk: ..."
// each: why the game left the window, when it did, and the outcome's own
// message. Empty when there is nothing to say.
std::string lastWords(const ProgramOutcome& outcome);
