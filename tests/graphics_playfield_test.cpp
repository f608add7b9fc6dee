// SPDX-License-Identifier: GPL-2.0-or-later
#include "display/graphics_playfield.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "device/backend/scripted/png.h"
#include "device/backend/scripted/scripted_machine.h"
#include "device/console.h"
#include "device/devices.h"
#include "device/error.h"
#include "device/picture.h"
#include "display/playfield.h"
#include "game_fixture.h"
#include "golden.h"
#include "state/state.h"
#include "test_sprites.h"

// The graphics playfield over the tests' own sprite sheet, with map glyphs
// 'a'..'z' shown by slots 1..26.

namespace {

int cellX(int col) {
    return 10 * col + 165;
}
int cellY(int viewRow) {
    return 18 * viewRow - 13;
}

// A stripe for every map row, each unlike the rows four away, crossed by
// diagonals of blanks.
void makeTestMap() {
    for (int row = 1; row <= 32; ++row) {
        std::string line;
        for (int col = 0; col < 40; ++col)
            line += (row + col) % 9 == 0 ? ' ' : char('a' + (row - 1) % 26);
        state.map[std::size_t(row)] = line;
    }
}

class GraphicsPlayfield : public GameFixture {
  protected:
    void SetUp() override {
        GameFixture::SetUp();
        machine.setWindowAvailable(true);
        state.graphicsMode = true;
        makeTestSheet();
        letterTiles();
        makeTestMap();
    }

    static Picture screen() { return planarPicture(devices().planar); }

    // The picture of one view row's band, x 160..567.
    static std::vector<int> band(const Picture& p, int viewRow) {
        std::vector<int> out;
        for (int y = cellY(viewRow); y < cellY(viewRow) + cellH; ++y)
            for (int x = 160; x <= 567; ++x) out.push_back(p.at(x, y));
        return out;
    }

    static int countColour(const Picture& p, int colour) {
        int n = 0;
        for (auto c : p.colours) n += c == colour;
        return n;
    }

    void placePlayer(int viewRow, int col) {
        state.playerRow = viewRow;
        state.playerCol = col;
        drawPlayerGraphics();
    }
};

// The bars for each viewTop: the sides always solid yellow; top and bottom
// solid yellow only where no map rows lie beyond them, else light red dashes on
// black, eight on and eight off, running on round the box.
TEST_F(GraphicsPlayfield, BarsAreSolidOrDashedByWhereTheMapGoesOn) {
    struct Case {
        int viewTop;
        bool topSolid;
        bool bottomSolid;
    };
    for (Case c : {Case{0, true, false}, Case{4, false, false}, Case{12, false, false},
                   Case{16, false, true}}) {
        SCOPED_TRACE(c.viewTop);
        state.viewTop = c.viewTop;
        drawFrame();
        Picture p = screen();
        for (int y = 2; y <= 295; ++y)
            for (int x : {160, 161, 568, 569}) ASSERT_EQ(p.at(x, y), 14) << x << "," << y;
        // A dashed bar: on its lower row k = x - 160 lit for k mod 16 in 0..7,
        // and x = 569; on its upper row for k mod 16 in 6..13, and x = 160.
        auto dashed = [](int x, bool lowerRow) {
            int k = (x - 160) % 16;
            return lowerRow ? (k <= 7 || x == 569) : ((k >= 6 && k <= 13) || x == 160);
        };
        for (int x = 160; x <= 569; ++x) {
            for (int y : {0, 1}) {
                int want = c.topSolid ? 14 : dashed(x, y == 1) ? 12 : 0;
                ASSERT_EQ(p.at(x, y), want) << "top " << x << "," << y;
            }
            for (int y : {296, 297}) {
                int want = c.bottomSolid ? 14 : dashed(x, y == 297) ? 12 : 0;
                ASSERT_EQ(p.at(x, y), want) << "bottom " << x << "," << y;
            }
        }
    }
}

// The first full draw switches from the text display, which clears the screen;
// a later draw paints over what is there and leaves the margins alone.
TEST_F(GraphicsPlayfield, FullDrawAtViewTopsAndWithoutClearing) {
    EXPECT_FALSE(graphicsSelected());
    drawPlayfieldGraphics();
    EXPECT_TRUE(graphicsSelected());
    placePlayer(8, 20);
    EXPECT_TRUE(matchesGolden(goldenPath("graphics-playfield-top0.png"), screen()));

    devices().planar.setPixel(163, 100, 9);  // in the left margin
    devices().planar.setPixel(600, 400, 9);  // beside the playfield
    state.viewTop = 4;
    drawPlayfieldGraphics();
    EXPECT_TRUE(matchesGolden(goldenPath("graphics-playfield-top4.png"), screen()));
    EXPECT_EQ(screen().at(163, 100), 9);
    EXPECT_EQ(screen().at(600, 400), 9);

    state.viewTop = 16;
    drawPlayfieldGraphics();
    EXPECT_TRUE(matchesGolden(goldenPath("graphics-playfield-top16.png"), screen()));
}

// A step draws back the cell the player left and the player, carrying now, on
// its new cell; what it stands on is remembered as in the text display.
TEST_F(GraphicsPlayfield, StepRedrawsTheOldCellAndThePlayer) {
    drawPlayfieldGraphics();
    placePlayer(8, 20);
    EXPECT_EQ(state.underGlyph, state.map[8].substr(20, 1));
    state.binsCarried = 1;
    state.playerCol = 21;
    movePlayerMarkGraphics();
    EXPECT_TRUE(matchesGolden(goldenPath("graphics-playfield-step.png"), screen()));

    Picture p = screen();
    EXPECT_EQ(p.at(cellX(20), cellY(8)),
              slotColour(int(state.tileTable[std::uint8_t(state.map[8][20])])));
    EXPECT_EQ(p.at(cellX(21), cellY(8) + 8), 6);  // the load across the player
    EXPECT_EQ(countColour(p, 15), cellW * cellH - 4 * cellW);
    EXPECT_EQ(state.underGlyph, state.map[8].substr(21, 1));
    EXPECT_EQ(int(state.prevRow), 8);
    EXPECT_EQ(int(state.prevCol), 21);
}

// A picture smaller than a cell replaces only its own rectangle: black beside
// it after the switch from text, the cell's last picture at a later draw.
TEST_F(GraphicsPlayfield, SmallPictureLeavesTheRestOfItsCell) {
    setSlot(26, record(6, 8, [](int, int) { return 13; }));
    state.map[1][0] = 'z';
    state.map[1][1] = 'z';
    drawPlayfieldGraphics();
    Picture p = screen();
    EXPECT_EQ(p.at(cellX(0) + 5, cellY(1) + 7), 13);
    EXPECT_EQ(p.at(cellX(0) + 6, cellY(1)), 0);
    EXPECT_EQ(p.at(cellX(0), cellY(1) + 8), 0);

    drawCellGraphics(cellY(1), cellX(2), 'z');  // over a full picture
    p = screen();
    int before = slotColour(int(state.tileTable[std::uint8_t(state.map[1][2])]));
    EXPECT_EQ(p.at(cellX(2) + 5, cellY(1) + 7), 13);
    EXPECT_EQ(p.at(cellX(2) + 6, cellY(1)), before);
    EXPECT_EQ(p.at(cellX(2) + 9, cellY(1) + 17), before);
}

// A record that cannot be put stops the drawing with error 5: width or height
// 0, or reaching past the right or bottom edge from where it is put.
TEST_F(GraphicsPlayfield, PictureThatCannotBePutIsError5) {
    auto paint = [](int, int) { return 4; };
    struct Case {
        int w, h, x, y;
        bool fits;
    };
    for (Case c : {Case{0, 18, 165, 5, false}, Case{10, 0, 165, 5, false},
                   Case{85, 1, 555, 275, true}, Case{86, 1, 555, 275, false},
                   Case{1, 205, 555, 275, true}, Case{1, 206, 555, 275, false}}) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        setSlot(1, record(c.w, c.h, paint));
        if (c.fits) {
            EXPECT_NO_THROW(putSprite(c.x, c.y, 1));
            EXPECT_EQ(screen().at(c.x + c.w - 1, c.y + c.h - 1), 4);
        } else {
            try {
                putSprite(c.x, c.y, 1);
                ADD_FAILURE() << "put";
            } catch (const GameError& e) {
                EXPECT_EQ(e.number, error::illegalFunctionCall);
            }
        }
    }
}

// Scrolling, both ways, to both kinds of bar: the player's picture goes first,
// the twelve bands that stay move one at a time, each seen as it lands, in an
// order that copies every band before it is overwritten; the four new rows
// come from the map, row by row. The end is the full View of the new viewTop.
TEST_F(GraphicsPlayfield, ScrollMovesBandsInOrderAndDrawsOnlyTheNewRows) {
    struct Case {
        int fromTop;
        bool down;
    };
    for (Case c : {Case{0, true}, Case{12, true}, Case{16, false}, Case{4, false}}) {
        SCOPED_TRACE(testing::Message() << c.fromTop << (c.down ? " down" : " up"));
        SetUp();
        state.viewTop = c.fromTop;
        drawPlayfieldGraphics();
        Picture playerless = screen();
        placePlayer(c.down ? 12 : 4, 17);

        // Map rows that stay in view change without being drawn: the scroll
        // must show them as they were on the screen, not as the map has them.
        int newTop = c.fromTop + (c.down ? 4 : -4);
        int keptFirst = c.down ? 1 : 5;  // view rows, in the new View
        for (int r = keptFirst; r < keptFirst + 12; ++r)
            state.map[std::size_t(newTop + r)][3] = 'q';

        std::uint64_t stepsBefore = machine.animationSteps();
        std::vector<Picture> steps;
        machine.onAnimationStep([&] { steps.push_back(screen()); });
        state.viewTop = newTop;
        if (c.down)
            scrollViewDownGraphics(state.prevRow, state.prevCol, std::uint8_t(state.underGlyph[0]));
        else
            scrollViewUpGraphics(state.prevRow, state.prevCol, std::uint8_t(state.underGlyph[0]));
        machine.onAnimationStep(nullptr);
        ASSERT_EQ(steps.size(), 16u);
        EXPECT_EQ(machine.animationSteps() - stepsBefore, 16u);

        // The first step: one band moved, the others still as they were.
        int firstTo = c.down ? 1 : 16;
        int firstFrom = c.down ? 5 : 12;
        for (int r = 1; r <= 16; ++r)
            EXPECT_EQ(band(steps[0], r), band(playerless, r == firstTo ? firstFrom : r)) << r;
        EXPECT_EQ(countColour(steps[0], 15), 0) << "the player moved with the band";

        // After the twelfth band, before the new rows: the new rows' places
        // still hold their old pictures; then they fill one row per step.
        int firstNew = c.down ? 13 : 1;
        EXPECT_EQ(band(steps[11], firstNew), band(playerless, firstNew));
        EXPECT_NE(band(steps[12], firstNew), band(playerless, firstNew));
        EXPECT_EQ(band(steps[12], firstNew + 1), band(playerless, firstNew + 1));

        Picture scrolled = screen();
        for (int r = keptFirst; r < keptFirst + 12; ++r) {
            int oldRow = c.down ? r + 4 : r - 4;
            EXPECT_EQ(band(scrolled, r), band(playerless, oldRow)) << r;
        }
        makeTestMap();
        drawPlayfieldGraphics();
        EXPECT_EQ(comparePictures(scrolled, screen()), "");
    }
}

// What the player sees after a scroll and the redraw of the player four rows
// nearer the edge: the figure on the same map cell, 72 pixels higher or lower,
// and no other picture of it.
TEST_F(GraphicsPlayfield, ScrollKeepsThePlayerOnItsMapCell) {
    drawPlayfieldGraphics();
    placePlayer(12, 30);
    state.viewTop = 4;
    scrollViewDownGraphics(state.prevRow, state.prevCol, std::uint8_t(state.underGlyph[0]));
    placePlayer(8, 30);
    EXPECT_TRUE(matchesGolden(goldenPath("graphics-playfield-scrolled-down.png"), screen()));
    EXPECT_EQ(countColour(screen(), 15), cellW * cellH);
    EXPECT_EQ(screen().at(cellX(30), cellY(8)), 15);
    EXPECT_EQ(state.underGlyph, state.map[12].substr(30, 1));

    state.viewTop = 0;
    scrollViewUpGraphics(state.prevRow, state.prevCol, std::uint8_t(state.underGlyph[0]));
    placePlayer(12, 30);
    EXPECT_TRUE(matchesGolden(goldenPath("graphics-playfield-scrolled-up.png"), screen()));
    EXPECT_EQ(countColour(screen(), 15), cellW * cellH);
    EXPECT_EQ(screen().at(cellX(30), cellY(12)), 15);
}

// Only a scroll asks the machine to show its steps; a full draw and a step
// run at full speed.
TEST_F(GraphicsPlayfield, OnlyTheScrollIsAnimated) {
    drawPlayfieldGraphics();
    placePlayer(5, 5);
    state.playerCol = 6;
    movePlayerMarkGraphics();
    EXPECT_EQ(machine.animationSteps(), 0u);
}

}  // namespace
