// SPDX-License-Identifier: GPL-2.0-or-later
#include "programs/real_start.h"

#include "device/error.h"

StartedMachine::StartedMachine() {
    try {
        machine_.emplace();
    } catch (const CannotStart&) {
        // What the libraries said while looking for a display may tell why.
        held_.release(true);
        throw;
    }
}

void StartedMachine::end(bool failed) {
    machine_.reset();
    held_.release(failed);
}

std::unique_ptr<StartedMachine> startRealMachine() {
    return std::make_unique<StartedMachine>();
}
