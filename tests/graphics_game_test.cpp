// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "device/backend/scripted/scripted_machine.h"
#include "device/console.h"
#include "device/devices.h"
#include "device/error.h"
#include "device/picture.h"
#include "display/sprites.h"
#include "game/loop.h"
#include "game_fixture.h"
#include "screens/screen_parser.h"
#include "state/state.h"
#include "test_sprites.h"

// Whole games in the graphics display on the scripted machine, with the sprite
// file as the game finds it in its folder.

namespace {

int cellX(int col) {
    return 10 * col + 165;
}
int cellY(int viewRow) {
    return 18 * viewRow - 13;
}

// A signed screen file: blank rows with the given glyphs put in.
struct Glyph {
    int mapRow;
    int col;
    char glyph;
};
std::string screenFile(int dumpRow, int dumpCol, const std::vector<Glyph>& glyphs) {
    std::vector<std::string> rows(33, std::string(40, ' '));
    for (const Glyph& g : glyphs) rows[std::size_t(g.mapRow)][std::size_t(g.col)] = g.glyph;
    std::int64_t sum = 0;
    for (int r = 1; r <= 32; ++r)
        for (int c = 0; c < summedCols; ++c)
            sum += std::uint8_t(rows[std::size_t(r)][std::size_t(c)]) + checksumAddend;
    std::string out = std::to_string(sum) + "\r\n" + std::to_string(dumpRow) + "," +
                      std::to_string(dumpCol) + ",300\r\n";
    for (int r = 1; r <= 32; ++r) out += rows[std::size_t(r)] + "\r\n";
    return out;
}

std::string sheetBytes() {
    makeTestSheet();
    return std::string(state.spriteSheet.begin(), state.spriteSheet.end());
}

class GraphicsGame : public GameFixture {
  protected:
    void SetUp() override {
        GameFixture::SetUp();
        machine.setWindowAvailable(true);
        machine.setBudget(2);
    }

    // Start-up's graphics path as far as the playfield needs it, then the game
    // until it ends or waits with no key left.
    int play() {
        dir.write("highscr.dat", chart);
        state.graphicsMode = true;
        loadSprites();
        buildTileTable();
        try {
            runGames();
        } catch (const ProgramEnd& end) {
            return end.status;
        } catch (const ScriptExhausted&) {
        }
        return -1;
    }

    // The chart the game ships with, so reading it fails nothing.
    const std::string chart = [] {
        std::ifstream in(std::string(GARVOLK_SOURCE_DIR) + "/data/highscr.dat", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();

    static std::string gridText() { return textSnapshot(devices().grid); }
};

// With sprite.grf missing (created empty), holding slot 1 alone, or whole
// with every record 0 pixels wide, the game stops at the first cell whose
// record cannot be put, with error 5 through the game's error handler, which
// names the sprite sheet, not the screen; the cells before it are drawn.
TEST_F(GraphicsGame, ASpriteSheetThatCannotBeDrawnStopsTheGameNamingIt) {
    struct Case {
        const char* what;
        std::size_t slotsKept;
        bool widthsZero;
        int cellsDrawn;
    };
    for (Case c : {Case{"missing", 0, false, 0}, Case{"one slot", 1, false, 3},
                   Case{"every record 0 wide", spriteSlots, true, 0}}) {
        SCOPED_TRACE(c.what);
        SetUp();
        std::filesystem::remove("sprite.grf");
        std::string sheet = sheetBytes().substr(0, c.slotsKept * spriteSlotSize);
        if (c.widthsZero)
            for (std::size_t slot = 0; slot < spriteSlots; ++slot)
                sheet.replace(slot * spriteSlotSize, 2, 2, '\0');
        if (c.slotsKept > 0) dir.write("sprite.grf", sheet);
        dir.write("screen1.asc",
                  screenFile(5, 20, {{1, 0, '#'}, {1, 1, '#'}, {1, 2, '#'}, {30, 39, char(153)}}));

        EXPECT_EQ(play(), 1);
        EXPECT_TRUE(std::filesystem::exists("sprite.grf"));
        EXPECT_NE(gridText().find(" 5 "), std::string::npos) << gridText();
        EXPECT_NE(gridText().find("Illegal function call in sprite.grf"), std::string::npos)
            << gridText();
        Picture p = planarPicture(devices().planar);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(p.at(cellX(k), cellY(1)), k < c.cellsDrawn ? slotColour(1) : 0) << k;
    }
}

// A step down onto view row 12 moves the View four rows: the scroll is shown
// in its sixteen steps, and the player stands on the same map cell four rows
// higher, with the bottom bar still dashed.
TEST_F(GraphicsGame, StepDownScrollsTheViewInSteps) {
    dir.write("sprite.grf", sheetBytes());
    dir.write("screen1.asc", screenFile(11, 7, {{2, 7, '#'}, {14, 7, '='}, {30, 39, char(153)}}));
    machine.keys({ScriptedMachine::down()});

    EXPECT_EQ(play(), -1);
    EXPECT_EQ(int(state.viewTop), 4);
    EXPECT_EQ(int(state.playerRow), 8);
    EXPECT_EQ(machine.animationSteps(), 16u);
    Picture p = planarPicture(devices().planar);
    EXPECT_EQ(p.at(cellX(7), cellY(8)), 15);              // the player, on map row 12
    EXPECT_EQ(p.at(cellX(7), cellY(10)), slotColour(2));  // "=" on map row 14
    EXPECT_EQ(p.at(cellX(7), cellY(7)), 8);               // the dump point, map row 11
    EXPECT_EQ(p.at(160, 0), 12);                          // map rows above: dashed
    EXPECT_EQ(p.at(160, 297), 12);                        // and below
    int white = 0;
    for (auto c : p.colours) white += c == 15;
    EXPECT_EQ(white, cellW * cellH);
}

}  // namespace
