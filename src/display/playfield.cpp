// SPDX-License-Identifier: GPL-2.0-or-later
#include "display/playfield.h"

#include <string>

#include "device/console.h"
#include "display/graphics_playfield.h"
#include "state/map_cell.h"
#include "state/state.h"

// The playfield of the text display: a frame at columns 20 and 61, rows 1 and
// 18, around the 16 View rows of 40 cells at rows 2..17, columns 21..60. In the
// graphics display each routine hands its work to its graphics path instead.

namespace {

constexpr std::uint8_t playerEmpty = 145;
constexpr std::uint8_t playerCarrying = 146;

// A solid edge when no map rows lie beyond it, a dashed one in cyan otherwise.
void textEdge(std::uint8_t left, bool solid, std::uint8_t right) {
    printGlyph(left);
    if (solid) {
        print(std::string(40, char(196)));
    } else {
        color(3, 0);
        print(std::string(40, '-'));
        color(14, 0);
    }
    printGlyph(right);
}

void textPlayfield() {
    screenText();
    locate(1, 20);
    color(14, 0);
    textEdge(218, state.viewTop == 0, 191);
    color(14, 0);
    for (int r = 1; r <= 16; ++r) {
        locate(r + 1, 20);
        printGlyph(179);
        locate(r + 1, 61);
        printGlyph(179);
    }
    color(14, 0);
    locate(18, 20);
    textEdge(192, state.viewTop == 16, 217);
    color(14, 2);
    for (int r = 1; r <= 16; ++r)
        for (int k = 0; k <= 39; ++k) drawViewCell(r, k, mapGlyph(state.viewTop + r, k));
}

void textCell(int row, int col, std::uint8_t glyph) {
    locate(row, col);
    printGlyph(glyph);
}

// The player in blue on whatever background the cells were last drawn in.
void textPlayer() {
    int load = state.binsCarried + state.linersCarried;
    locate(state.playerRow + 1, state.playerCol + 21);
    color(1);
    printGlyph(load > 0 ? playerCarrying : playerEmpty);
    color(14);
}

void textRestoreUnderPlayer() {
    locate(state.prevRow + 1, state.prevCol + 21);
    print(state.underGlyph);
}

}  // namespace

void drawPlayfield() {
    if (state.graphicsMode) {
        drawPlayfieldGraphics();
        return;
    }
    textPlayfield();
}

void drawViewCell(int viewRow, int col, std::uint8_t glyph) {
    if (state.graphicsMode) {
        drawViewCellGraphics(viewRow, col, glyph);
        return;
    }
    drawCell(viewRow + 1, col + 21, glyph);
}

void drawCell(int posA, int posB, std::uint8_t glyph) {
    if (state.graphicsMode) {
        drawCellGraphics(posA, posB, glyph);
        return;
    }
    textCell(posA, posB, glyph);
}

void drawPlayer() {
    if (state.graphicsMode) {
        drawPlayerGraphics();
        return;
    }
    textPlayer();
    // Read after drawing, so a cell the move rules just emptied or spilled on is
    // remembered in its new form and shows so once the player leaves it.
    state.underGlyph = mapCell(state.viewTop + state.playerRow, state.playerCol);
    state.prevCol = state.playerCol;
    state.prevRow = state.playerRow;
}

void movePlayerMark() {
    if (state.graphicsMode) {
        movePlayerMarkGraphics();
        return;
    }
    textRestoreUnderPlayer();
    drawPlayer();
}

// The text display redraws the whole View for the new viewTop, which also takes
// away the player's old mark; only the graphics display needs the cell it stood
// on.
void scrollViewDown(int oldRow, int oldCol, std::uint8_t glyph) {
    if (state.graphicsMode) {
        scrollViewDownGraphics(oldRow, oldCol, glyph);
        return;
    }
    textPlayfield();
}

void scrollViewUp(int oldRow, int oldCol, std::uint8_t glyph) {
    if (state.graphicsMode) {
        scrollViewUpGraphics(oldRow, oldCol, glyph);
        return;
    }
    textPlayfield();
}
