#include "display/playfield.h"

#include <string>

#include "device/console.h"
#include "game/map_cell.h"
#include "game/state.h"

// The playfield of the text display: a frame at columns 20 and 61, rows 1 and
// 18, around the 16 View rows of 40 cells at rows 2..17, columns 21..60. Each
// routine below hands its work to the text path; the graphics display's paths
// stand beside these when it draws its own playfield.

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
    textPlayfield();
}

void drawViewCell(int viewRow, int col, std::uint8_t glyph) {
    drawCell(viewRow + 1, col + 21, glyph);
}

void drawCell(int posA, int posB, std::uint8_t glyph) {
    textCell(posA, posB, glyph);
}

void drawPlayer() {
    textPlayer();
    // Read after drawing, so a cell the move rules just emptied or spilled on is
    // remembered in its new form and shows so once the player leaves it.
    state.underGlyph = mapCell(state.viewTop + state.playerRow, state.playerCol);
    state.prevCol = state.playerCol;
    state.prevRow = state.playerRow;
}

void movePlayerMark() {
    textRestoreUnderPlayer();
    drawPlayer();
}

// The text display redraws the whole View for the new viewTop, which also takes
// away the player's old mark; the cell it stood on is not needed.
void scrollViewDown(int, int, std::uint8_t) {
    textPlayfield();
}

void scrollViewUp(int, int, std::uint8_t) {
    textPlayfield();
}
