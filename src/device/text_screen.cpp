// SPDX-License-Identifier: GPL-2.0-or-later
#include "device/text_screen.h"

#include <cmath>
#include <cstdio>

#include "device/cp437.h"
#include "device/error.h"

// Turns printed bytes into character cells on a grid, using a cursor, current colours and control
// codes. print decides whether the string needs a new line, then printPlain hands each byte to
// control or putGlyph. A glyph in the last column only sets pending_; the line end waits for the
// next glyph, so filling the bottom row does not scroll at once. Cells change through setCell,
// which raises the versions only for a real difference, and the sink, if set, is told afterwards.
TextScreen::TextScreen(int rows, bool foregroundOnly)
    : rows_(rows),
      foregroundOnly_(foregroundOnly),
      cells_(std::size_t(rows) * columns),
      rowVersions_(std::size_t(rows)) {}

std::string TextScreen::rowText(int row) const {
    std::string text;
    for (int col = 1; col <= columns; ++col) text += char(cell(row, col).glyph);
    return text;
}

Cell TextScreen::blankCell() const {
    Cell blank;
    blank.glyph = 32;
    // Colours 16 to 31 are the first sixteen, blinking: 20 gives colour 4 with blink on.
    blank.fg = std::uint8_t(fg_ & 15);
    blank.bg = std::uint8_t(foregroundOnly_ ? 0 : bg_);
    blank.blink = fg_ > 15;
    return blank;
}

// A cell written as it was is no change.
void TextScreen::setCell(int row, int col, const Cell& cell) {
    Cell& c = cells_[index(row, col)];
    if (c == cell) return;
    c = cell;
    // The row takes the new overall version, so a reader that remembers an earlier version can
    // tell which rows changed since.
    rowVersions_[std::size_t(row - 1)] = ++version_;
}

void TextScreen::put(int row, int col, const Cell& cell) {
    // Positions off the grid are ignored here, whereas locate throws for them. The cursor does not
    // move.
    if (row < 1 || row > rows_ || col < 1 || col > columns) return;
    setCell(row, col, cell);
    // The sink is told even when the cell is unchanged, as a PlanarScreen may have had other
    // pixels drawn over the glyph.
    if (sink_) sink_->cellWritten(row, col, cell);
}

void TextScreen::blankRows(int top, int bottom) {
    Cell blank = blankCell();
    for (int row = top; row <= bottom; ++row)
        for (int col = 1; col <= columns; ++col) setCell(row, col, blank);
    if (sink_) sink_->rowsCleared(top, bottom);
}

void TextScreen::clear() {
    blankRows(1, rows_);
    row_ = 1;
    col_ = 1;
    pending_ = false;
}

void TextScreen::reset(int fg, int bg) {
    fg_ = fg;
    bg_ = bg;
    // The colours must be set first, because clear fills the grid with blanks in the current ones.
    clear();
}

void TextScreen::setColor(int fg) {
    if (fg < 0 || fg > 31) throw GameError{error::illegalFunctionCall};
    fg_ = fg;
}

void TextScreen::setColor(int fg, int bg) {
    if (fg < 0 || fg > 31 || bg < 0 || bg > 7) throw GameError{error::illegalFunctionCall};
    fg_ = fg;
    if (!foregroundOnly_) bg_ = bg;
}

void TextScreen::locate(int row, int col) {
    if (row < 1 || row > rows_ || col < 1 || col > columns)
        throw GameError{error::illegalFunctionCall};
    row_ = row;
    col_ = col;
    pending_ = false;
}

// The status panel rewrites its numbers on every poll of the keyboard; only a
// cell that really changed counts as a change to present.
void TextScreen::write(int row, int col, std::uint8_t glyph) {
    Cell written = blankCell();
    written.glyph = glyph;
    setCell(row, col, written);
    if (sink_) sink_->cellWritten(row, col, written);
}

void TextScreen::scrollArea() {
    int bottom = scrollBottom();
    // Going down from the top, each row is read before it is overwritten.
    for (int row = 1; row < bottom; ++row)
        for (int col = 1; col <= columns; ++col) setCell(row, col, cell(row + 1, col));
    Cell blank = blankCell();
    for (int col = 1; col <= columns; ++col) setCell(bottom, col, blank);
    // One call for the whole move lets a PlanarScreen shift its pixels, so pictures drawn there
    // scroll with the text.
    if (sink_) sink_->scrolledUp(1, bottom);
}

// A line end on the bottom row of the scrolling area, or on the last row below
// it, moves the area up and leaves the cursor on the area's bottom row.
void TextScreen::lineEnd() {
    pending_ = false;
    col_ = 1;
    if (row_ >= scrollBottom()) {
        scrollArea();
        row_ = scrollBottom();
    } else {
        ++row_;
    }
}

void TextScreen::putGlyph(std::uint8_t glyph) {
    if (pending_) lineEnd();
    write(row_, col_, glyph);
    if (col_ == columns)
        pending_ = true;
    else
        ++col_;
}

void TextScreen::control(std::uint8_t code) {
    switch (code) {
        case 7:
            if (bell_) bell_();
            return;
        case 9: {
            if (pending_) lineEnd();
            // Stops are at columns 9, 17 and so on: column 10 goes to 17. From column 73 the stop
            // would be 81, past the edge, so the line ends instead.
            int stop = ((col_ - 1) / 8 + 1) * 8 + 1;
            if (stop > columns) {
                lineEnd();
                return;
            }
            while (col_ < stop) putGlyph(32);
            return;
        }
        case 10:
        case 13:
            lineEnd();
            return;
        case 11:
            row_ = 1;
            col_ = 1;
            pending_ = false;
            return;
        case 12:
            // Only the scrolling area is blanked; rows below it stay, unlike in clear.
            blankRows(1, scrollBottom());
            row_ = 1;
            col_ = 1;
            pending_ = false;
            return;
        case 28:
            // Cursor codes cancel a waiting line end instead of carrying it out, and stop at the
            // edge.
            pending_ = false;
            if (col_ < columns) ++col_;
            return;
        case 29:
            pending_ = false;
            if (col_ > 1) --col_;
            return;
        case 30:
            pending_ = false;
            if (row_ > 1) --row_;
            return;
        case 31:
            pending_ = false;
            if (row_ < scrollBottom()) ++row_;
            return;
        default:
            putGlyph(code);
    }
}

static bool isControl(std::uint8_t b) {
    return b == 7 || (b >= 9 && b <= 13) || (b >= 28 && b <= 31);
}

void TextScreen::printPlain(std::string_view bytes) {
    for (char ch : bytes) {
        auto b = std::uint8_t(ch);
        if (isControl(b))
            control(b);
        else
            putGlyph(b);
    }
}

void TextScreen::print(std::string_view bytes) {
    int length = int(bytes.size());
    // A waiting line end counts as column 81. Ten bytes at column 75 would reach 84, so they start
    // on a new line; at column 1 a longer string simply wraps. Control codes count towards the
    // length too.
    int col = pending_ ? columns + 1 : col_;
    if (length > 0 && col + length - 1 > columns && col != 1) lineEnd();
    printPlain(bytes);
}

void TextScreen::printNumber(double value) {
    print(numberForm(value));
}

void TextScreen::tab(int column) {
    // Columns out of range wrap round: 81 becomes 1 and 0 becomes 80. The second remainder is
    // needed because C++ gives a negative one for negative numbers.
    int target = ((column - 1) % columns + columns) % columns + 1;
    if (pending_) lineEnd();
    if (col_ > target) lineEnd();
    while (col_ < target) putGlyph(32);
}

std::string numberForm(double value) {
    std::string text = value < 0 ? "-" : " ";
    double magnitude = std::fabs(value);
    char digits[64];
    // Whole numbers print in full below this limit, which also keeps them well within digits. 5
    // gives " 5 " and -0.5 gives "-.5 ".
    if (magnitude == std::floor(magnitude) && magnitude < 1e15) {
        std::snprintf(digits, sizeof digits, "%.0f", magnitude);
    } else {
        std::snprintf(digits, sizeof digits, "%.7g", magnitude);
        // A fraction below one prints without its leading zero: ".5".
        if (digits[0] == '0' && digits[1] == '.') {
            text += (digits + 1);
            return text + " ";
        }
    }
    return text + digits + " ";
}

std::string textSnapshot(const TextScreen& screen) {
    std::string out;
    for (int row = 1; row <= screen.rows(); ++row) {
        // Rows keep their trailing blanks; colours and blinking are left out.
        for (int col = 1; col <= TextScreen::columns; ++col)
            out += cp437ToUtf8(screen.cell(row, col).glyph);
        out += '\n';
    }
    return out;
}
