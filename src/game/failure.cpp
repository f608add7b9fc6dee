// SPDX-License-Identifier: GPL-2.0-or-later
#include "game/failure.h"

#include "game/startup.h"
#include "screens/error_handler.h"

// Catches a step's GameError and passes it to the handler that state.failureRule selects.
void putInForce(FailureRule rule) {
    state.failureRule = rule;
}

FailureRule ruleInForce() {
    return state.failureRule;
}

void handleFailure(const GameError& error) {
    if (state.failureRule == FailureRule::fallbackHandler)
        fallbackHandler();
    else
        gameErrorHandler(error.number);
}

void runStep(const std::function<void()>& step) {
    try {
        step();
    } catch (const GameError& error) {
        // The rule is read after the step has run, so a step that changed it fails under the new
        // one.
        handleFailure(error);
    }
}
