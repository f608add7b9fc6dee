// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <string>

#include "editor/route_verdict.h"

// garvolk-screen edit FILE: the screen editor in the terminal. The exit
// status: 0 when the editor was closed, 1 when the file cannot be read, 2
// without a terminal, 3 when a failure ended it, 128 + N after signal N.
// Ended by a signal or a failure with changes not saved, it keeps them in a
// rescue copy beside the file.
int editScreen(const std::string& name, const RouteJudge& judge);

extern const char* const editHelp;
