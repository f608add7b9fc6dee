// SPDX-License-Identifier: GPL-2.0-or-later
#include "game/moves.h"

#include "device/console.h"
#include "game/status.h"
#include "scores/endings.h"
#include "screens/glyph_classes.h"
#include "sound/tunes.h"
#include "state/map_cell.h"
#include "state/state.h"

namespace {

constexpr std::uint8_t emptiedBin = 61;  // "="
constexpr std::uint8_t emptiedLiner = 129;
constexpr std::uint8_t spill = 224;

int load() {
    return state.binsCarried + state.linersCarried;
}

}  // namespace

void applyMove(bool forced) {
    int mapRow = state.viewTop + state.targetRow;
    int col = state.targetCol;
    // One reading of the target serves every rule, even after a pick-up has
    // emptied the cell.
    std::uint8_t g = mapGlyph(mapRow, col);

    if (isDog(g)) dogEnding();
    if (isObstacle(g)) {
        beep();
        // The key typed while walking into the obstacle is thrown away.
        inkey();
        return;
    }

    bool mayPickUp = load() < loadLimit || forced;
    if (g == binGlyph && mayPickUp) {
        ++state.binsCarried;
        updateStatus();
        setMapGlyph(mapRow, col, emptiedBin);
    }
    if (g == linerGlyph && mayPickUp) {
        ++state.linersCarried;
        updateStatus();
        setMapGlyph(mapRow, col, emptiedLiner);
    }

    // The dump point is a place, not a glyph: reaching it delivers the load,
    // even one picked up there in this very step.
    if (mapRow == state.header.dumpRow && col == state.header.dumpCol) {
        state.binsDumped += state.binsCarried;
        state.linersDumped += state.linersCarried;
        state.binsCarried = 0;
        state.linersCarried = 0;
        updateStatus();
    }

    state.playerRow = state.targetRow;
    state.playerCol = state.targetCol;
}

void forcePickUp() {
    // The emptied glyph is what shows once the player leaves the cell.
    if (state.underGlyph == std::string(1, char(binGlyph)))
        state.underGlyph = std::string(1, char(emptiedBin));
    else if (state.underGlyph == std::string(1, char(linerGlyph)))
        state.underGlyph = std::string(1, char(emptiedLiner));
    state.targetRow = state.playerRow;
    state.targetCol = state.playerCol;
    applyMove(true);
}

void checkSpill() {
    int carried = load();
    double r = rnd();
    // Each item above the limit adds 4 points to the chance of losing one.
    if (carried > loadLimit && r > 1.0 - double(carried - loadLimit) / 25.0) spillLoad();
}

void spillLoad() {
    int mapRow = state.viewTop + state.playerRow;
    int col = state.playerCol;
    std::uint8_t g = mapGlyph(mapRow, col);
    // Nothing spills onto a bin or liner the player stands on.
    if (g == binGlyph || g == linerGlyph) return;

    if (state.linersCarried > 0)
        --state.linersCarried;
    else
        --state.binsCarried;
    updateStatus();
    setMapGlyph(mapRow, col, spill);
    // The lost item no longer has to reach the dump point, and the screen's
    // time is cut short for it.
    --state.itemsOnScreen;
    state.deadline -= 20;
}
