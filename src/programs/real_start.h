// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <memory>
#include <optional>

#include "device/backend/real_machine.h"
#include "device/backend/terminal/held_messages.h"

// The real machine a program plays on, with what the libraries write to
// standard error held from before it starts until the program ends.
class StartedMachine {
  public:
    StartedMachine();
    StartedMachine(const StartedMachine&) = delete;
    StartedMachine& operator=(const StartedMachine&) = delete;

    RealMachine& machine() { return *machine_; }
    // Gives the terminal back, then standard error, writing out what the
    // libraries said when the program failed. The last words come after.
    void end(bool failed);

  private:
    HeldMessages held_;
    std::optional<RealMachine> machine_;
};

// Starts the real machine. Throws CannotStart, the terminal and standard
// error already given back, when there is nothing to play on.
std::unique_ptr<StartedMachine> startRealMachine();
