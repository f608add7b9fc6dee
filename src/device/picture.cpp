// SPDX-License-Identifier: GPL-2.0-or-later
#include "device/picture.h"

#include <array>
#include <cstring>

#include "device/font.h"

namespace {

// The eight pixels of one plane byte, leftmost first, as eight bytes of 0 or
// 1 in a word: four of them, shifted into place, give the pixels' colours.
std::array<std::uint64_t, 256> spreadBits() {
    std::array<std::uint64_t, 256> table{};
    for (int byte = 0; byte < 256; ++byte) {
        std::uint8_t pixels[8];
        // Bit 7 lands in pixels[0]: byte 0x81 gives 1, 0, 0, 0, 0, 0, 0, 1.
        for (int bit = 0; bit < 8; ++bit) pixels[bit] = std::uint8_t(byte >> (7 - bit) & 1);
        // Copied into the word as it lies in memory, and planarRow copies it out the same way, so
        // the pixel order doesn't depend on the byte order of the machine.
        std::memcpy(&table[std::size_t(byte)], pixels, sizeof pixels);
    }
    return table;
}

}  // namespace

void planarRow(const PlanarScreen& screen, int y, std::uint8_t* colours) {
    static const std::array<std::uint64_t, 256> spread = spreadBits();
    const std::size_t start = std::size_t(y * PlanarScreen::bytesPerRow);
    const std::uint8_t* planes[4] = {screen.plane(0) + start, screen.plane(1) + start,
                                     screen.plane(2) + start, screen.plane(3) + start};
    for (std::size_t at = 0; at < std::size_t(PlanarScreen::bytesPerRow); ++at) {
        // Each byte of a table word is 0 or 1, so a shift of at most 3 stays within its own byte
        // and eight pixels are merged at once. A pixel set in planes 0 and 2 becomes 1 | 4 = 5.
        std::uint64_t eight = spread[planes[0][at]] | spread[planes[1][at]] << 1 |
                              spread[planes[2][at]] << 2 | spread[planes[3][at]] << 3;
        std::memcpy(&colours[at * 8], &eight, sizeof eight);
    }
}

// The caller provides room for 16 x 640 = 10,240 bytes; row counts from 1.
void textRow(const TextScreen& screen, int row, bool blinkOn, std::uint8_t* colours) {
    constexpr int width = TextScreen::columns * 8;
    for (int col = 1; col <= TextScreen::columns; ++col) {
        const Cell& cell = screen.cell(row, col);
        const std::uint8_t* glyph = fontGlyph(cell.glyph);
        const bool shown = blinkOn || !cell.blink;
        for (int line = 0; line < 16; ++line) {
            std::uint8_t* at = &colours[std::size_t(line * width + (col - 1) * 8)];
            for (int bit = 0; bit < 8; ++bit)
                at[bit] = shown && (glyph[line] & (0x80 >> bit)) ? cell.fg : cell.bg;
        }
    }
}

Picture planarPicture(const PlanarScreen& screen) {
    Picture p{PlanarScreen::width, PlanarScreen::height,
              std::vector<std::uint8_t>(std::size_t(PlanarScreen::width * PlanarScreen::height))};
    for (int y = 0; y < PlanarScreen::height; ++y)
        planarRow(screen, y, &p.colours[std::size_t(y * p.width)]);
    return p;
}

Picture textPicture(const TextScreen& screen, bool blinkOn) {
    Picture p{TextScreen::columns * 8, screen.rows() * 16, {}};
    // Sized before the loop, as textRow writes through a bare pointer: 25 rows need 640 x 400 =
    // 256,000 bytes.
    p.colours.resize(std::size_t(p.width * p.height));
    for (int row = 1; row <= screen.rows(); ++row)
        textRow(screen, row, blinkOn, &p.colours[std::size_t((row - 1) * 16 * p.width)]);
    return p;
}
