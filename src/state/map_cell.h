// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <string>

// The glyph code of one ScreenMap cell: map row 1..32, column 0..39. A row that
// has no glyph at that column is error 5 (illegal function call), as taking the
// code of a missing character is.
std::uint8_t mapGlyph(int mapRow, int col);
// The one-character string at a cell; empty where the row has no glyph.
std::string mapCell(int mapRow, int col);
// Replaces the one glyph of a cell in place; every other glyph keeps its place.
void setMapGlyph(int mapRow, int col, std::uint8_t glyph);
