// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The graphics statements the game calls, over the installed planar screen.
// Pixel positions count from 0.

// Outline of (x1,y1)-(x2,y2) in colour with a 16-bit line style (FFFF solid).
void drawBox(int x1, int y1, int x2, int y2, int colour, std::uint16_t style);
// The rectangle as a planar image record. Error 5 when it leaves the screen.
std::vector<std::uint8_t> getImage(int x1, int y1, int x2, int y2);
// Puts a planar image record with its top left corner at (x, y), replacing the
// pixels beneath. Error 5 for a width or height of 0, a record reaching past
// the screen, or one longer than the available bytes.
void putImage(int x, int y, const std::uint8_t* record, std::size_t available);
// Loads a raw picture file into video memory from byte offset on: a 7-byte
// header (a byte not examined, segment, offset, then the little-endian count
// n) and n bytes for all four planes. Error 53 when the file is missing, 62
// when it is shorter than its count.
void loadPicture(const std::string& file, int offset);
