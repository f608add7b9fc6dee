// SPDX-License-Identifier: GPL-2.0-or-later
// A sprite file of any bytes as sprite.grf, loaded into the sheet as start-up
// does, then put on the graphics display at every cell origin of the
// playfield: each origin with the next slot in turn, and every slot at the
// first and the last origin, where a picture fits least. A put may fail only
// with error 5.

#include <cstdint>

#include "device/console.h"
#include "device/devices.h"
#include "device/error.h"
#include "display/playfield.h"
#include "display/sprites.h"
#include "failure/rule.h"
#include "fuzz_support.h"
#include "game/startup.h"
#include "state/state.h"

namespace {

int cellX(int col) {
    return 10 * col + 165;
}
int cellY(int viewRow) {
    return 18 * viewRow - 13;
}

void put(int x, int y, int slot) {
    try {
        putSprite(x, y, slot);
    } catch (const GameError& e) {
        expect(e.number == error::illegalFunctionCall, "a sprite failed otherwise");
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    enterScratchFolder();
    registerFailureHandlers();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    writeFile("sprite.grf", data, size);
    ScriptedMachine machine;
    machine.setWindowAvailable(true);
    installDevices(machine);
    resetState();
    putInForce(FailureRule::fallbackHandler);
    screenGraphics();
    state.graphicsMode = true;
    try {
        loadSprites();
        buildTileTable();
    } catch (...) {
        broken("loading the sprites let something escape the fallback");
    }
    expect(state.graphicsMode, "a sprite file that opens lost the graphics display");

    int slot = 0;
    for (int row = 1; row <= 16; ++row)
        for (int col = 0; col < 40; ++col) put(cellX(col), cellY(row), slot++ % spriteSlots + 1);
    for (int s = 1; s <= spriteSlots; ++s) {
        put(cellX(0), cellY(1), s);
        put(cellX(39), cellY(16), s);
    }
    return 0;
}
