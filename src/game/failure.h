// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <functional>

#include "device/error.h"
#include "game/state.h"

// The rule in force lives in the game state, so a new run starts under the
// start-up fallback and a new game keeps the game's handler.
void putInForce(FailureRule rule);
FailureRule ruleInForce();

// Hands one failure to the rule in force. The fallback switches to the text
// display and returns, so the failed step is skipped; the game's handler never
// returns (it ends the program or starts the completion ending).
void handleFailure(const GameError& error);

// Runs one step under the rule in force: a GameError it raises is handled and
// the next step runs. NewGame and ProgramEnd pass through untouched.
void runStep(const std::function<void()>& step);
