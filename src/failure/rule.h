// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <functional>

#include "device/error.h"
#include "state/state.h"

// The rule in force lives in the game state, so a new run starts under the
// start-up fallback and a new game keeps the game's handler.
void putInForce(FailureRule rule);
FailureRule ruleInForce();

// What a rule does with one failure. The game sets its handlers in at start-up:
// the fallback returns, so the failed step is skipped; the game's handler never
// returns (it ends the program or starts the completion ending).
using FailureHandler = void (*)(const GameError& error);
void setFailureHandler(FailureRule rule, FailureHandler handler);

// Hands one failure to the rule in force, and so a failure the handler itself
// meets. Under a rule with no handler set the failure goes on up as it came,
// so nothing is lost.
void handleFailure(const GameError& error);

// Runs one step under the rule in force: a GameError it raises is handled and
// the next step runs. NewGame and ProgramEnd pass through untouched.
void runStep(const std::function<void()>& step);
