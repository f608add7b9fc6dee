// SPDX-License-Identifier: GPL-2.0-or-later
#include "state/state.h"

GameState state;

void resetState() {
    // Assigned in place, so references to the global itself stay valid.
    state = GameState{};
}
