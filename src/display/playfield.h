// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>

// The View and the player's mark, in whichever display is in use.
void drawPlayfield();
void drawViewCell(int viewRow, int col, std::uint8_t glyph);
// Text: posA the console row, posB the column. Graphics: posA pixel y, posB x.
void drawCell(int posA, int posB, std::uint8_t glyph);
void drawPlayer();
void movePlayerMark();
void scrollViewDown(int oldRow, int oldCol, std::uint8_t glyph);
void scrollViewUp(int oldRow, int oldCol, std::uint8_t glyph);

// The graphics display alone.
void drawFrame();
void putSprite(int x, int y, int slot);
