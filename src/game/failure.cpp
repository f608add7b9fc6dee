#include "game/failure.h"

#include "game/startup.h"
#include "screens/error_handler.h"

namespace {
FailureRule inForce = FailureRule::fallbackHandler;
}

void putInForce(FailureRule rule) {
    inForce = rule;
}

FailureRule ruleInForce() {
    return inForce;
}

void handleFailure(const GameError& error) {
    if (inForce == FailureRule::fallbackHandler)
        fallbackHandler();
    else
        gameErrorHandler(error.number);
}

void runStep(const std::function<void()>& step) {
    try {
        step();
    } catch (const GameError& error) {
        handleFailure(error);
    }
}
