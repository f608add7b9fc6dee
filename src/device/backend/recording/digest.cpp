// SPDX-License-Identifier: GPL-2.0-or-later
#include "device/backend/recording/digest.h"

#include <cstring>

#include "device/displays.h"

namespace recording {

namespace {

// FNV-1a over 64-bit words, which is fast enough to ask at every key.
class Digest {
  public:
    void add(std::uint64_t word) { value_ = (value_ ^ word) * 0x100000001b3ull; }
    void add(const TextScreen& screen) {
        for (int row = 1; row <= screen.rows(); ++row)
            for (int col = 1; col <= TextScreen::columns; ++col) {
                const Cell& cell = screen.cell(row, col);
                // Fields sit 8 bits apart: glyph 0x41 with fg 7, bg 1 and no blink gives the word
                // 0x10741.
                add(std::uint64_t(cell.glyph) | std::uint64_t(cell.fg) << 8 |
                    std::uint64_t(cell.bg) << 16 | std::uint64_t(cell.blink) << 24);
            }
    }
    void add(const PlanarScreen& planar) {
        for (int k = 0; k < 4; ++k) {
            const std::uint8_t* plane = planar.plane(k);
            for (int at = 0; at < PlanarScreen::planeSize; at += 8) {
                std::uint64_t word;
                // Copying the eight bytes asks nothing of the plane's alignment, which a cast to a
                // 64-bit pointer would.
                std::memcpy(&word, plane + at, sizeof word);
                add(word);
            }
        }
    }
    std::uint64_t value() const { return value_; }

  private:
    std::uint64_t value_ = 0xcbf29ce484222325ull;
};

// The plane loop takes whole 8-byte words, so any other size would make its last read run past the
// plane.
static_assert(PlanarScreen::planeSize % 8 == 0);

}  // namespace

template <class Screen>
std::uint64_t DisplaysDigest::of(const Screen& screen, Kept& kept) {
    // A fresh Kept has a null screen, so the first call computes; after that a changed address or
    // version does.
    if (kept.screen != &screen || kept.version != screen.version()) {
        Digest digest;
        digest.add(screen);
        kept = {&screen, screen.version(), digest.value()};
    }
    return kept.digest;
}

std::uint64_t DisplaysDigest::operator()(const Displays& displays) {
    Digest digest;
    const Caret& caret = displays.caret;
    // A visible caret at row 5, column 10 with text selected gives 0xA0502.
    digest.add(std::uint64_t(displays.graphicsSelected) | std::uint64_t(caret.visible) << 1 |
               std::uint64_t(caret.row) << 8 | std::uint64_t(caret.col) << 16);
    digest.add(of(displays.text, text_));
    digest.add(of(displays.grid, grid_));
    // Planar changes made while text is selected leave the digest as it was.
    if (displays.graphicsSelected) digest.add(of(displays.planar, planar_));
    return digest.value();
}

}  // namespace recording
