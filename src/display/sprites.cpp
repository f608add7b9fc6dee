// SPDX-License-Identifier: GPL-2.0-or-later
#include "display/sprites.h"

#include <array>
#include <memory>

#include "device/devices.h"
#include "device/files.h"
#include "failure/rule.h"
#include "state/state.h"

namespace {

constexpr std::size_t recordSize = 8;
constexpr std::size_t recordCount = spriteSlotSize * spriteSlots / recordSize;  // 2,821

// The glyphs of slots 1..26, in slot order.
constexpr std::array<std::uint8_t, 26> tileList = {
    35,  61,  154, 129, 153, 2,  19, 20,  1,  219, 62, 60, 94,
    157, 174, 175, 40,  95,  41, 91, 240, 93, 17,  21, 36, 224,
};

constexpr int otherGlyphSlot = 29;

}  // namespace

void loadSprites() {
    // A sprite file that can be neither opened nor created leaves every read
    // below to fail on its own, each skipped by the rule in force.
    std::unique_ptr<RecordFile> file;
    runStep([&] {
        file =
            std::make_unique<RecordFile>(devices().machine.readFile(spriteFile, FileWay::records));
    });
    for (std::size_t n = 0; n < recordCount; ++n) {
        runStep([&] {
            if (!file) throw GameError{error::badFileNameOrNumber};
            file->read(n * recordSize, &state.spriteSheet[n * recordSize], recordSize);
        });
    }
}

void buildTileTable() {
    state.tileTable.fill(otherGlyphSlot);
    for (std::size_t i = 0; i < tileList.size(); ++i) state.tileTable[tileList[i]] = int(i + 1);
}
