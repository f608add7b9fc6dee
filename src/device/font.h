// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>

// The 8x16 code page 437 font: 16 bytes a glyph, top row first, bit 7 leftmost.
const std::uint8_t* fontGlyph(std::uint8_t code);
