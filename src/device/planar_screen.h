// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "device/text_screen.h"

// The 640x480 sixteen-colour screen as four bit planes of 80 bytes a pixel row,
// bit 7 leftmost. It also draws the graphics display's text grid: 8x16 glyphs
// in the foreground colour on black.
class PlanarScreen : public TextSink {
  public:
    static constexpr int width = 640;
    static constexpr int height = 480;
    static constexpr int bytesPerRow = 80;
    static constexpr int planeSize = bytesPerRow * height;  // 38,400

    void clear();
    int pixel(int x, int y) const;  // colour 0..15
    void setPixel(int x, int y, int colour);

    // Outline of (x1,y1)-(x2,y2) in one colour with a 16-bit line style read
    // from its most significant bit; the pattern runs on through the bottom and
    // top sides (left to right), then the right and left (top to bottom).
    void box(int x1, int y1, int x2, int y2, int colour, std::uint16_t style);

    // The rectangle as a planar image record. Error 5 when it leaves the screen.
    std::vector<std::uint8_t> get(int x1, int y1, int x2, int y2) const;
    // Puts a record with its top left corner at (x, y), replacing the pixels.
    // Error 5 for a width or height of 0, a record reaching past the screen, or
    // one longer than the bytes given.
    void put(int x, int y, const std::uint8_t* record, std::size_t available);

    // Bytes written to all four planes from byte offset on; nothing past the
    // end of the screen.
    void loadRaw(std::string_view bytes, int offset);

    const std::uint8_t* plane(int k) const { return planes_[std::size_t(k)].data(); }
    // Grows whenever a pixel changes, and only then: a put, a box or a glyph
    // that leaves every pixel as it was is no change to present.
    std::uint64_t version() const { return version_; }

    // The text grid.
    void cellWritten(int row, int col, const Cell& cell) override;
    void scrolledUp(int top, int bottom) override;
    void rowsCleared(int top, int bottom) override;

  private:
    void setByte(std::uint8_t& byte, int value);
    void fillBytes(std::uint8_t* from, std::uint8_t* to, std::uint8_t value);

    std::array<std::array<std::uint8_t, planeSize>, 4> planes_{};
    std::uint64_t version_ = 0;
};
