// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "device/text_screen.h"

// What the editor shows: a grid of text cells as large as the terminal, in
// the text display's glyphs and colours. Rows and columns count from 1;
// writes outside the grid are cut off.
class EditorGrid {
  public:
    EditorGrid(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    const Cell& at(int row, int col) const { return cells_[index(row, col)]; }

    void put(int row, int col, std::uint8_t glyph, int fg, int bg);
    // Code page 437 bytes from (row, col), stopping before column lastCol + 1.
    void text(int row, int col, std::string_view bytes, int fg, int bg, int lastCol);
    void text(int row, int col, std::string_view bytes, int fg, int bg) {
        text(row, col, bytes, fg, bg, width_);
    }
    // One row as UTF-8 pictures, for tests and the end-to-end checks.
    std::string rowText(int row) const;

    // Where the terminal's own cursor stands: the cell the author works on,
    // seen even where the terminal has no colours to mark it. Row 0: hidden.
    void placeCursor(int row, int col) {
        cursorRow_ = row;
        cursorCol_ = col;
    }
    int cursorRow() const { return cursorRow_; }
    int cursorCol() const { return cursorCol_; }

  private:
    std::size_t index(int row, int col) const {
        return std::size_t((row - 1) * width_ + (col - 1));
    }

    int width_;
    int height_;
    std::vector<Cell> cells_;
    int cursorRow_ = 0;
    int cursorCol_ = 0;
};
