// SPDX-License-Identifier: GPL-2.0-or-later
#include "game/state.h"

// Holds the shared game state and resets it by assigning a value-initialised GameState.
GameState state;

void resetState() {
    state = GameState{};
}
