// SPDX-License-Identifier: GPL-2.0-or-later
#include "editor/editor_grid.h"

#include "device/cp437.h"

// Fills a row-major grid of cells: text writes byte by byte through put, which drops cells outside
// the grid, while at makes no range check.
EditorGrid::EditorGrid(int width, int height)
    : width_(width), height_(height), cells_(std::size_t(width * height)) {}

void EditorGrid::put(int row, int col, std::uint8_t glyph, int fg, int bg) {
    if (row < 1 || row > height_ || col < 1 || col > width_) return;
    cells_[index(row, col)] = Cell{glyph, std::uint8_t(fg), std::uint8_t(bg), false};
}

void EditorGrid::text(int row, int col, std::string_view bytes, int fg, int bg, int lastCol) {
    for (char c : bytes) {
        // The caller's limit cuts text short inside the grid, so a long value stays within its
        // panel.
        if (col > lastCol) return;
        put(row, col++, std::uint8_t(c), fg, bg);
    }
}

std::string EditorGrid::rowText(int row) const {
    std::string out;
    for (int col = 1; col <= width_; ++col) out += cp437ToUtf8(at(row, col).glyph);
    return out;
}
