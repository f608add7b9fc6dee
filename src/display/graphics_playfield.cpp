// SPDX-License-Identifier: GPL-2.0-or-later
#include "display/graphics_playfield.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <vector>

#include "device/animation.h"
#include "device/console.h"
#include "device/error.h"
#include "device/graphics.h"
#include "display/playfield.h"
#include "display/sprites.h"
#include "failure/fatal.h"
#include "failure/rule.h"
#include "state/map_cell.h"
#include "state/state.h"

// The playfield of the graphics display: 16 rows of 40 cells of 10 x 18
// pixels, the top left cell at (165, 5), inside two-pixel bars at x 160..161
// and 568..569, y 0..1 and 296..297, with three pixels of margin between.

namespace {

constexpr int barColour = 14;
constexpr int dashColour = 12;
constexpr int blackColour = 0;
constexpr std::uint16_t solidStyle = 0xFFFF;
constexpr std::uint16_t dashStyle = 0xFF00;

constexpr int playerEmptySlot = 27;
constexpr int playerCarryingSlot = 28;

// A band spans the left bar, the margins and the 40 cells of one view row, but
// not the right bar.
constexpr int bandLeft = 160;
constexpr int bandRight = 567;
constexpr int bandHeight = 18;
constexpr int bandRecordSize = 4 + 4 * ((bandRight - bandLeft + 1 + 7) / 8) * bandHeight;

// The one buffer the scroll copies its bands through, one band at a time.
std::array<std::uint8_t, 29856> scrollBuffer;
static_assert(bandRecordSize == 3676 && bandRecordSize <= int(scrollBuffer.size()));

int cellX(int col) {
    return 10 * col + 165;
}
int cellY(int viewRow) {
    return 18 * viewRow - 13;
}

void solidBar(int x1, int y1, int x2, int y2) {
    drawBox(x1, y1, x2, y2, barColour, solidStyle);
}

// Blacked out first, then lit in light red eight pixels on, eight off.
void dashedBar(int x1, int y1, int x2, int y2) {
    drawBox(x1, y1, x2, y2, blackColour, solidStyle);
    drawBox(x1, y1, x2, y2, dashColour, dashStyle);
}

// A solid bar where no map rows lie beyond it, a dashed one where they do.
void edgeBar(int y1, int y2, bool solid) {
    if (solid)
        solidBar(160, y1, 569, y2);
    else
        dashedBar(160, y1, 569, y2);
}

// The band of one view row into the buffer, and the buffer onto the band of
// another; the player sees each band land.
void moveBand(int fromRow, int toRow) {
    std::vector<std::uint8_t> band =
        getImage(bandLeft, cellY(fromRow), bandRight, cellY(fromRow) + bandHeight - 1);
    std::copy(band.begin(), band.end(), scrollBuffer.begin());
    putImage(bandLeft, cellY(toRow), scrollBuffer.data(), band.size());
    animationFrame();
}

// The rows that came into view, drawn from the map row by row.
void drawNewRows(int firstRow, int lastRow) {
    for (int r = firstRow; r <= lastRow; ++r) {
        for (int k = 0; k <= 39; ++k) drawViewCellGraphics(r, k, mapGlyph(state.viewTop + r, k));
        animationFrame();
    }
}

// Taking the code of an empty string is an illegal function call.
std::uint8_t underCode() {
    if (state.underGlyph.empty()) throw GameError{error::illegalFunctionCall};
    return std::uint8_t(state.underGlyph[0]);
}

}  // namespace

void drawFrame() {
    screenGraphics();
    edgeBar(0, 1, state.viewTop == 0);
    solidBar(160, 2, 161, 295);
    solidBar(568, 2, 569, 295);
    edgeBar(296, 297, state.viewTop == 16);
}

// The sheet is one run of slots; a record is put from the start of its slot
// with the rest of the sheet behind it. Every pixel of the record's rectangle
// is replaced, colour 0 included.
void putSprite(int x, int y, int slot) {
    if (slot < 1 || slot > spriteSlots) throw GameError{error::illegalFunctionCall};
    std::size_t start = std::size_t(slot - 1) * spriteSlotSize;
    try {
        putImage(x, y, state.spriteSheet.data() + start, state.spriteSheet.size() - start);
    } catch (const GameError& failure) {
        // Every cell has its place on the screen: a record that cannot be put
        // there is the sheet's fault, reported under its name, not the screen's.
        if (ruleInForce() == FailureRule::gameErrorHandler)
            fileErrorHandler(failure.number, spriteFile);
        throw;
    }
}

void drawPlayfieldGraphics() {
    drawFrame();
    for (int r = 1; r <= 16; ++r)
        for (int k = 0; k <= 39; ++k) drawViewCellGraphics(r, k, mapGlyph(state.viewTop + r, k));
}

void drawViewCellGraphics(int viewRow, int col, std::uint8_t glyph) {
    drawCellGraphics(cellY(viewRow), cellX(col), glyph);
}

void drawCellGraphics(int y, int x, std::uint8_t glyph) {
    putSprite(x, y, int(state.tileTable[glyph]));
}

// The player's picture replaces its whole cell. What lies under it is read from
// the map after drawing, as in the text display.
void drawPlayerGraphics() {
    int load = state.binsCarried + state.linersCarried;
    putSprite(cellX(state.playerCol), cellY(state.playerRow),
              load > 0 ? playerCarryingSlot : playerEmptySlot);
    state.underGlyph = mapCell(state.viewTop + state.playerRow, state.playerCol);
    state.prevCol = state.playerCol;
    state.prevRow = state.playerRow;
}

void movePlayerMarkGraphics() {
    drawViewCellGraphics(state.prevRow, state.prevCol, underCode());
    drawPlayerGraphics();
}

// viewTop has grown by four; the screen still shows the old View. The player's
// picture goes first, so no copy of it moves with the bands. Rows 5..16 move up
// to 1..12 topmost first, so no band is overwritten before it is copied; then
// the four new rows at the bottom come from the map.
void scrollViewDownGraphics(int oldRow, int oldCol, std::uint8_t glyph) {
    drawViewCellGraphics(oldRow, oldCol, glyph);
    for (int i = 0; i <= 11; ++i) moveBand(i + 5, i + 1);
    drawFrame();
    drawNewRows(13, 16);
}

// The mirror image: rows 1..12 move down to 5..16 lowest first, and the four
// new rows at the top come from the map.
void scrollViewUpGraphics(int oldRow, int oldCol, std::uint8_t glyph) {
    drawViewCellGraphics(oldRow, oldCol, glyph);
    for (int i = 11; i >= 0; --i) moveBand(i + 1, i + 5);
    drawFrame();
    drawNewRows(1, 4);
}
