#include "game/state.h"

GameState state;

void resetState() {
    state = GameState{};
}
