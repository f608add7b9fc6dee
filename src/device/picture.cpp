#include "device/picture.h"

#include "device/font.h"

Picture planarPicture(const PlanarScreen& screen) {
    Picture p{PlanarScreen::width, PlanarScreen::height,
              std::vector<std::uint8_t>(std::size_t(PlanarScreen::width * PlanarScreen::height))};
    const std::uint8_t* planes[4] = {screen.plane(0), screen.plane(1), screen.plane(2),
                                     screen.plane(3)};
    for (std::size_t at = 0; at < std::size_t(PlanarScreen::planeSize); ++at)
        for (int bit = 0; bit < 8; ++bit) {
            std::uint8_t mask = std::uint8_t(0x80 >> bit);
            int colour = 0;
            for (int k = 0; k < 4; ++k)
                if (planes[k][at] & mask) colour |= 1 << k;
            p.colours[at * 8 + std::size_t(bit)] = std::uint8_t(colour);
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
            bool shown = blinkOn || !cell.blink;
            for (int line = 0; line < 16; ++line)
                for (int bit = 0; bit < 8; ++bit) {
                    bool ink = shown && (glyph[line] & (0x80 >> bit));
                    std::size_t at =
                        std::size_t(((row - 1) * 16 + line) * p.width + (col - 1) * 8 + bit);
                    p.colours[at] = ink ? cell.fg : cell.bg;
                }
        }
    return p;
}
