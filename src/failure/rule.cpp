// SPDX-License-Identifier: GPL-2.0-or-later
#include "failure/rule.h"

#include <array>
#include <cstddef>
#include <exception>

namespace {

// Indexed by FailureRule.
std::array<FailureHandler, 2> handlers{};

FailureHandler& handlerOf(FailureRule rule) {
    return handlers[static_cast<std::size_t>(rule)];
}

}  // namespace

void putInForce(FailureRule rule) {
    state.failureRule = rule;
}

FailureRule ruleInForce() {
    return state.failureRule;
}

void setFailureHandler(FailureRule rule, FailureHandler handler) {
    handlerOf(rule) = handler;
}

void handleFailure(const GameError& error) {
    FailureHandler handler = handlerOf(state.failureRule);
    if (handler != nullptr) {
        try {
            handler(error);
        } catch (const GameError& next) {
            // A failure met while handling one goes to the rule in force like
            // any other.
            handleFailure(next);
        }
        return;
    }
    // The failure in flight keeps its own kind (a screen file's error keeps its place).
    if (std::exception_ptr inFlight = std::current_exception()) std::rethrow_exception(inFlight);
    throw error;
}

void runStep(const std::function<void()>& step) {
    try {
        step();
    } catch (const GameError& error) {
        handleFailure(error);
    }
}
