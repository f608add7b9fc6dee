// SPDX-License-Identifier: GPL-2.0-or-later
#include "device/backend/recording/digest.h"

#include "device/displays.h"

namespace recording {

namespace {

// FNV-1a, 64 bits.
class Digest {
  public:
    void add(std::uint8_t byte) { value_ = (value_ ^ byte) * 0x100000001b3ull; }
    void add(const std::uint8_t* bytes, int size) {
        for (int i = 0; i < size; ++i) add(bytes[i]);
    }
    void add(const TextScreen& screen) {
        for (int row = 1; row <= screen.rows(); ++row)
            for (int col = 1; col <= TextScreen::columns; ++col) {
                const Cell& cell = screen.cell(row, col);
                add(cell.glyph);
                add(std::uint8_t(cell.fg | cell.bg << 4));
                add(cell.blink ? 1 : 0);
            }
    }
    std::uint64_t value() const { return value_; }

  private:
    std::uint64_t value_ = 0xcbf29ce484222325ull;
};

}  // namespace

std::uint64_t displaysDigest(const Displays& displays) {
    Digest digest;
    digest.add(displays.graphicsSelected ? 1 : 0);
    const Caret& caret = displays.caret;
    digest.add(caret.visible ? 1 : 0);
    digest.add(std::uint8_t(caret.row));
    digest.add(std::uint8_t(caret.col));
    digest.add(displays.text);
    digest.add(displays.grid);
    if (displays.graphicsSelected)
        for (int k = 0; k < 4; ++k) digest.add(displays.planar.plane(k), PlanarScreen::planeSize);
    return digest.value();
}

}  // namespace recording
