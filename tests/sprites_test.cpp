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
#include "game/state.h"
#include "game_fixture.h"

namespace {

constexpr std::size_t sheetSize = spriteSlotSize * spriteSlots;  // 22,568

// Bytes no sheet would hold by chance, none of them 0.
std::string patterned(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = char(1 + (i * 7) % 251);
    return bytes;
}

// Loading at start-up, under the start-up fallback.
class SpriteLoading : public GameFixture {
  protected:
    void SetUp() override {
        GameFixture::SetUp();
        state.spriteSheet.fill(0xAA);
    }
};

TEST_F(SpriteLoading, ReadsWhatTheFileHoldsAndZerosTheRest) {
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
    if (geteuid() == 0) GTEST_SKIP() << "the superuser may write any file";
    const std::string file = patterned(sheetSize);
    dir.write("sprite.grf", file);
    chmod((dir.path() / "sprite.grf").c_str(), 0444);
    loadSprites();
    EXPECT_EQ(state.spriteSheet[sheetSize - 1], std::uint8_t(file[sheetSize - 1]));
}

TEST_F(SpriteLoading, FileThatCannotBeOpenedFallsBackToTextAndSkipsEveryRead) {
    std::filesystem::create_directory(dir.path() / "sprite.grf");
    state.graphicsMode = true;
    EXPECT_NO_THROW(loadSprites());
    EXPECT_FALSE(state.graphicsMode);
    for (std::size_t i = 0; i < sheetSize; ++i)
        ASSERT_EQ(state.spriteSheet[i], 0xAA) << "byte " << i;
}

TEST(TileTable, ListedGlyphsGetTheirSlotsAndEveryOtherGlyphSlot29) {
    resetState();
    buildTileTable();
    const std::vector<std::uint8_t> list = {35,  61, 154, 129, 153, 2,   19,  20, 1,
                                            219, 62, 60,  94,  157, 174, 175, 40, 95,
                                            41,  91, 240, 93,  17,  21,  36,  224};
    for (int glyph = 0; glyph < 256; ++glyph) {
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
