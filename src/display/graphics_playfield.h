// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>

// The graphics paths of the playfield routines: sprites from the sheet in a
// frame of two-pixel bars, and the band-by-band scroll.
void drawPlayfieldGraphics();
void drawViewCellGraphics(int viewRow, int col, std::uint8_t glyph);
void drawCellGraphics(int y, int x, std::uint8_t glyph);
void drawPlayerGraphics();
void movePlayerMarkGraphics();
void scrollViewDownGraphics(int oldRow, int oldCol, std::uint8_t glyph);
void scrollViewUpGraphics(int oldRow, int oldCol, std::uint8_t glyph);
