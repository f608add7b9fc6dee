// SPDX-License-Identifier: GPL-2.0-or-later
#include "display/playfield.h"

#include <gtest/gtest.h>

#include "device/console.h"
#include "device/error.h"
#include "game_fixture.h"

namespace {

using Playfield = GameFixture;

// The frame's corners stand in columns 20 and 61, which leaves 40 columns between them for an
// edge.
const std::string solid(40, char(196));
const std::string dashed(40, '-');

TEST_F(Playfield, EdgesAreSolidOnlyWhereTheMapEnds) {
    struct Case {
        int viewTop;
        const std::string& top;
        const std::string& bottom;
    };
    // The View shows 16 map rows, from viewTop + 1 to viewTop + 16. At 0 the map's first row is in
    // view, so the top edge is solid. At 16 its last row, 32, is in view, so the bottom edge is
    // solid.
    const Case cases[] = {
        {0, solid, dashed},   {4, dashed, dashed}, {8, dashed, dashed},
        {12, dashed, dashed}, {16, dashed, solid},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.viewTop);
        state.viewTop = c.viewTop;
        drawPlayfield();
        EXPECT_EQ(span(1, 20, 61), char(218) + c.top + char(191));
        EXPECT_EQ(span(18, 20, 61), char(192) + c.bottom + char(217));
        for (int row : {1, 18}) {
            EXPECT_EQ(cell(row, 20).fg, 14);
            EXPECT_EQ(cell(row, 61).fg, 14);
            // The dashes are cyan, the solid line yellow, both on black.
            int edgeFg = span(row, 21, 21) == "-" ? 3 : 14;
            EXPECT_EQ(cell(row, 40).fg, edgeFg);
            EXPECT_EQ(cell(row, 40).bg, 0);
        }
        for (int row = 2; row <= 17; ++row) {
            EXPECT_EQ(cell(row, 20).glyph, 179);
            EXPECT_EQ(cell(row, 61).glyph, 179);
            EXPECT_EQ(cell(row, 61).bg, 0);
        }
    }
}

TEST_F(Playfield, CellsShowTheViewRowsOfTheMapInYellowOnGreen) {
    // Map rows count from 1 and columns from 0. A cell appears on screen row (row - viewTop + 1)
    // and screen column (col + 21), so row 9, column 0 lands at 2,21.
    put(9, 0, 153);    // view row 1 with viewTop 8
    put(24, 39, 219);  // view row 16
    put(25, 5, 153);   // below the View
    put(12, 7, 1);     // a dog: shown as its picture, not acted on
    state.viewTop = 8;
    drawPlayfield();
    EXPECT_EQ(cell(2, 21).glyph, 153);
    EXPECT_EQ(cell(17, 60).glyph, 219);
    EXPECT_EQ(cell(5, 28).glyph, 1);
    // Map row 25 would fall on screen row 18, which belongs to the bottom edge. The dash there
    // shows that the row was not drawn.
    EXPECT_EQ(cell(18, 26).glyph, '-');
    EXPECT_EQ(cell(9, 40).fg, 14);
    EXPECT_EQ(cell(9, 40).bg, 2);
    EXPECT_EQ(cell(17, 60).bg, 2);
}

TEST_F(Playfield, DrawingTwiceChangesNothingAndLeavesTheRestOfTheScreen) {
    locate(3, 8);
    print("12");
    locate(22, 70);
    print("kept");
    drawPlayfield();
    // Glyphs and colours are compared together, so a second drawing that changed only a colour
    // would fail too.
    std::string first = textSnapshot(text()) + colourSnapshot(text());
    drawPlayfield();
    EXPECT_EQ(textSnapshot(text()) + colourSnapshot(text()), first);
    EXPECT_EQ(span(3, 8, 9), "12");
    EXPECT_EQ(span(22, 70, 73), "kept");
}

TEST_F(Playfield, ARowShorterThanFortyFailsWhenDrawn) {
    state.viewTop = 4;
    // With viewTop 4 the View ends at map row 20, so the short row is the last one drawn. With
    // viewTop 0 it ends at row 16.
    state.map[20] = std::string(39, ' ');
    try {
        drawPlayfield();
        FAIL() << "a short row was drawn";
    } catch (const GameError& e) {
        EXPECT_EQ(e.number, error::illegalFunctionCall);
    }
    // A short row outside the View is not looked at.
    state.viewTop = 0;
    EXPECT_NO_THROW(drawPlayfield());
}

TEST_F(Playfield, ThePlayerShowsItsLoadAndRemembersTheCellUnderIt) {
    put(7, 10, 153);
    state.viewTop = 4;
    drawPlayfield();
    // The player's row is a View row, not a map row: map row 7 less viewTop 4 is 3, shown on
    // screen row 4.
    state.playerRow = 3;
    state.playerCol = 10;
    drawPlayer();
    EXPECT_EQ(cell(4, 31).glyph, 145);
    EXPECT_EQ(cell(4, 31).fg, 1);
    EXPECT_EQ(cell(4, 31).bg, 2);
    EXPECT_EQ(state.underGlyph, std::string(1, char(153)));
    EXPECT_EQ(state.prevRow, 3);
    EXPECT_EQ(state.prevCol, 10);

    // One step right with a load: the bin comes back where the player stood.
    state.binsCarried = 1;
    state.playerCol = 11;
    // The old cell is restored from prevRow, prevCol and underGlyph, which drawPlayer stored. Then
    // the mark is drawn at the new place and the three are stored anew. The glyph becomes 146
    // because one bin is carried.
    movePlayerMark();
    EXPECT_EQ(cell(4, 31).glyph, 153);
    EXPECT_EQ(cell(4, 31).fg, 14);
    EXPECT_EQ(cell(4, 31).bg, 2);
    EXPECT_EQ(cell(4, 32).glyph, 146);
    EXPECT_EQ(cell(4, 32).fg, 1);
    EXPECT_EQ(state.underGlyph, " ");
    EXPECT_EQ(state.prevCol, 11);
}

TEST_F(Playfield, AScrollRedrawsTheWholeViewForTheNewTop) {
    put(5, 0, 153);
    put(1, 3, 154);
    state.viewTop = 0;
    drawPlayfield();
    state.playerRow = 12;
    state.playerCol = 3;
    drawPlayer();

    state.viewTop = 4;
    // viewTop must already hold the new value, since the rows and both edges are drawn from it.
    // The cast keeps a glyph code above 127 from turning negative where char is signed.
    scrollViewDown(state.prevRow, state.prevCol, std::uint8_t(state.underGlyph[0]));
    EXPECT_EQ(cell(2, 21).glyph, 153);   // map row 5 is now view row 1
    // View row 12, column 3 was screen cell 13,24. It now shows map row 16, which is blank there.
    EXPECT_EQ(cell(13, 24).glyph, ' ');  // the old player mark is gone
    EXPECT_EQ(span(1, 21, 60), dashed);  // rows lie above the View
    state.viewTop = 0;
    scrollViewUp(8, 3, ' ');
    EXPECT_EQ(cell(2, 24).glyph, 154);
    EXPECT_EQ(span(1, 21, 60), solid);
}

}  // namespace
