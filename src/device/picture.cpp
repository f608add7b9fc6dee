// SPDX-License-Identifier: GPL-2.0-or-later
#include "device/picture.h"

#include <array>
#include <cstring>

#include "device/font.h"

namespace {

// The eight pixels of one plane byte, leftmost first, as eight bytes of 0 or
// 1 in a word: four of them, shifted into place, give the pixels' colours.
std::array<std::uint64_t, 256> spreadBits() {
    // Each entry is filled through memory rather than by shifts, so its first byte is the leftmost
    // pixel whatever the byte order of the host.
    std::array<std::uint64_t, 256> table{};
    for (int byte = 0; byte < 256; ++byte) {
        std::uint8_t pixels[8];
        for (int bit = 0; bit < 8; ++bit) pixels[bit] = std::uint8_t(byte >> (7 - bit) & 1);
        std::memcpy(&table[std::size_t(byte)], pixels, sizeof pixels);
    }
    return table;
}

}  // namespace

Picture planarPicture(const PlanarScreen& screen) {
    // Built on the first call and reused by later ones.
    static const std::array<std::uint64_t, 256> spread = spreadBits();
    Picture p{PlanarScreen::width, PlanarScreen::height,
              std::vector<std::uint8_t>(std::size_t(PlanarScreen::width * PlanarScreen::height))};
    const std::uint8_t* planes[4] = {screen.plane(0), screen.plane(1), screen.plane(2),
                                     screen.plane(3)};
    for (std::size_t at = 0; at < std::size_t(PlanarScreen::planeSize); ++at) {
        // Plane k adds 1 << k to a colour: a pixel set in planes 0 and 2 gets 1 + 4 = 5. Each byte
        // holds 0 or 1, so a shift of at most 3 never spills into the next pixel.
        std::uint64_t colours = spread[planes[0][at]] | spread[planes[1][at]] << 1 |
                                spread[planes[2][at]] << 2 | spread[planes[3][at]] << 3;
        std::memcpy(&p.colours[at * 8], &colours, sizeof colours);
    }
    return p;
}

Picture textPicture(const TextScreen& screen, bool blinkOn) {
    Picture p{TextScreen::columns * 8, screen.rows() * 16, {}};
    p.colours.resize(std::size_t(p.width * p.height));
    for (int row = 1; row <= screen.rows(); ++row)
        for (int col = 1; col <= TextScreen::columns; ++col) {
            const Cell& cell = screen.cell(row, col);
            const std::uint8_t* glyph = fontGlyph(cell.glyph);
            // In the off phase a blinking cell has no ink, so all its pixels take the background
            // colour.
            bool shown = blinkOn || !cell.blink;
            for (int line = 0; line < 16; ++line)
                for (int bit = 0; bit < 8; ++bit) {
                    bool ink = shown && (glyph[line] & (0x80 >> bit));
                    // Cells count from 1 and pixels from 0: the top left pixel of row 2, column 3
                    // is at 16 * 640 + 16 = 10256.
                    std::size_t at =
                        std::size_t(((row - 1) * 16 + line) * p.width + (col - 1) * 8 + bit);
                    p.colours[at] = ink ? cell.fg : cell.bg;
                }
        }
    return p;
}
