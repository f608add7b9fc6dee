// SPDX-License-Identifier: GPL-2.0-or-later
#include "display/sprites.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "device/backend/scripted/scripted_machine.h"
#include "device/devices.h"
#include "file_trials.h"
#include "game_fixture.h"
#include "state/state.h"

namespace {

// Checks how loadSprites fills state.spriteSheet from sprite.grf in the working directory, and how
// buildTileTable maps glyphs to slots. Each loading test puts something under that name, or
// nothing, then looks at the sheet and at state.graphicsMode. A file that opens, even an empty
// one, overwrites the whole sheet; one that cannot be opened leaves the sheet alone and turns
// graphics off.
constexpr std::size_t sheetSize = spriteSlotSize * spriteSlots;  // 22,568

// Bytes no sheet would hold by chance, none of them 0.
std::string patterned(std::size_t size) {
    std::string bytes(size, '\0');
    // The values run from 1 to 251 and repeat after 251 bytes, which does not divide a slot of
    // 728, so data shifted by a whole slot shows too.
    for (std::size_t i = 0; i < size; ++i) bytes[i] = char(1 + (i * 7) % 251);
    return bytes;
}

// Loading at start-up, under the start-up fallback.
class SpriteLoading : public GameFixture {
  protected:
    void SetUp() override {
        GameFixture::SetUp();
        // 0xAA marks bytes the load has not touched, which tells a skipped read from one that gave
        // zeros.
        state.spriteSheet.fill(0xAA);
    }
};

TEST_F(SpriteLoading, ReadsWhatTheFileHoldsAndZerosTheRest) {
    // A full sheet, one byte short, a single slot, and 40 bytes too many, which must be ignored.
    for (std::size_t size : {sheetSize, sheetSize - 1, std::size_t(728), sheetSize + 40}) {
        SCOPED_TRACE(size);
        const std::string file = patterned(size);
        dir.write("sprite.grf", file);
        state.spriteSheet.fill(0xAA);
        loadSprites();
        for (std::size_t i = 0; i < sheetSize; ++i) {
            const std::uint8_t expected = i < size ? std::uint8_t(file[i]) : 0;
            ASSERT_EQ(state.spriteSheet[i], expected) << "byte " << i;
        }
        EXPECT_EQ(dir.read("sprite.grf"), file);
    }
}

TEST_F(SpriteLoading, MissingFileIsCreatedEmptyAndReadsAsZeros) {
    loadSprites();
    ASSERT_TRUE(std::filesystem::exists(dir.path() / "sprite.grf"));
    EXPECT_EQ(std::filesystem::file_size(dir.path() / "sprite.grf"), 0u);
    for (std::size_t i = 0; i < sheetSize; ++i) ASSERT_EQ(state.spriteSheet[i], 0) << "byte " << i;
}

TEST_F(SpriteLoading, ReadOnlyFileIsStillRead) {
    const std::string file = patterned(sheetSize);
    dir.write("sprite.grf", file);
    chmod((dir.path() / "sprite.grf").c_str(), 0444);
    // Permission bits do not stop the superuser, so the load has to run while player is in scope,
    // or the file would not be read-only in effect.
    AsOrdinaryPlayer player;
    if (!player.able()) GTEST_SKIP() << "the superuser cannot give up writing every file here";
    loadSprites();
    EXPECT_EQ(state.spriteSheet[sheetSize - 1], std::uint8_t(file[sheetSize - 1]));
}

TEST_F(SpriteLoading, FileThatCannotBeOpenedFallsBackToTextAndSkipsEveryRead) {
    std::filesystem::create_directory(dir.path() / "sprite.grf");
    // Set beforehand, so that the fallback to text shows as a change.
    state.graphicsMode = true;
    EXPECT_NO_THROW(loadSprites());
    EXPECT_FALSE(state.graphicsMode);
    for (std::size_t i = 0; i < sheetSize; ++i)
        ASSERT_EQ(state.spriteSheet[i], 0xAA) << "byte " << i;
}

// A dangling link named sprite.grf is not a missing file: the game never
// makes a file where a link points.
TEST_F(SpriteLoading, CreatingTheFileNeverFollowsALink) {
    std::filesystem::create_symlink("elsewhere.grf", dir.path() / "sprite.grf");
    state.graphicsMode = true;
    loadSprites();
    // exists() follows the link, so this would be true had the load created the target.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "elsewhere.grf"));
    EXPECT_FALSE(state.graphicsMode);
}

// Only a regular file is a sprite sheet: a device or a FIFO in its place cannot
// be opened, so the game falls back to text as for a folder.
TEST_F(SpriteLoading, OnlyARegularFileIsRead) {
    // Reading /dev/zero would overwrite the 0xAA marks with zeros, and opening a FIFO for reading
    // can block when nobody writes to it.
    for (const char* what : {"/dev/zero", "a FIFO"}) {
        SCOPED_TRACE(what);
        // Removes the link of the round before, not the device it points to; in the first round
        // there is nothing to remove.
        std::filesystem::remove(dir.path() / "sprite.grf");
        if (std::string(what) == "a FIFO")
            ASSERT_EQ(mkfifo((dir.path() / "sprite.grf").c_str(), 0600), 0);
        else
            std::filesystem::create_symlink(what, dir.path() / "sprite.grf");
        state.graphicsMode = true;
        state.spriteSheet.fill(0xAA);
        loadSprites();
        EXPECT_FALSE(state.graphicsMode);
        EXPECT_EQ(state.spriteSheet[0], 0xAA);
    }
}

TEST(TileTable, ListedGlyphsGetTheirSlotsAndEveryOtherGlyphSlot29) {
    resetState();
    buildTileTable();
    const std::vector<std::uint8_t> list = {35,  61, 154, 129, 153, 2,   19,  20, 1,
                                            219, 62, 60,  94,  157, 174, 175, 40, 95,
                                            41,  91, 240, 93,  17,  21,  36,  224};
    for (int glyph = 0; glyph < 256; ++glyph) {
        // A listed glyph gets its place in the list counted from 1: 224 is the last of 26 and gets
        // slot 26.
        int expected = 29;
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list[i] == glyph) expected = int(i + 1);
        EXPECT_EQ(int(state.tileTable[std::size_t(glyph)]), expected) << "glyph " << glyph;
    }
    EXPECT_EQ(int(state.tileTable[32]), 29);
    EXPECT_EQ(int(state.tileTable[35]), 1);
    EXPECT_EQ(int(state.tileTable[224]), 26);
    EXPECT_EQ(int(state.tileTable[21]), 24);
}

}  // namespace
