// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <vector>

#include "device/displays.h"

// The picture the page's canvas shows: 640x480 pixels as red, green, blue and
// alpha bytes, the graphics display or the text display centred on it as a
// monitor shows it, with the line editor's caret and the blink of blinking
// cells. Only what changed is handed to the canvas.
class CanvasPicture {
  public:
    static constexpr int width = 640;
    static constexpr int height = 480;

    struct Rect {
        int x = 0, y = 0, w = 0, h = 0;
    };

    CanvasPicture();

    // Draws what the displays show at nowMs (milliseconds of a steady clock).
    // The rectangle of pixels that differ from the picture drawn before;
    // empty when none do.
    Rect draw(const Displays& displays, double nowMs);
    // Milliseconds until the picture changes by itself (a blink of the caret
    // or of a blinking cell), -1 when it stays as it is until the game draws.
    int msToNextChange(double nowMs) const;

    const std::uint8_t* rgba() const { return pixels_.data(); }

  private:
    // What the picture shows: only the rows that changed are drawn again.
    struct Shown {
        bool graphics = false;
        std::uint64_t version = ~std::uint64_t(0);
        bool blinkOn = false;
        Caret caret;
        bool cursorOn = false;
        int cursorColour = 0;
        bool operator==(const Shown&) const = default;
    };

    // Marks the pixel rows to draw again; all of them after a change of display.
    void findChangedRows(const Shown& shown, const Displays& d);
    void drawTextRow(const TextScreen& text, int row, bool blinkOn);
    void drawPlanarRow(const PlanarScreen& screen, int y);
    void drawCursor(const Shown& shown);

    std::vector<std::uint8_t> colours_;  // 640x480 palette numbers
    std::vector<std::uint8_t> before_;   // the same before this drawing
    std::vector<std::uint8_t> pixels_;   // the same as red, green, blue, alpha
    std::vector<std::uint8_t> planes_;   // the planar screen as last drawn
    std::vector<bool> changed_;          // pixel rows to draw again
    Shown shown_;
    bool drawnOnce_ = false;
    bool caretShown_ = false;
    bool blinkShown_ = false;
    // Whether the text display has blinking cells, as of its version.
    std::uint64_t blinkVersion_ = ~std::uint64_t(0);
    bool blinkFound_ = false;
};
