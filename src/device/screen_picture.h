// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <vector>

#include "device/displays.h"

// The picture the player is shown, 640x480 colour numbers (0..15): the
// graphics display, or the text display centred on the 4:3 screen as a
// monitor shows it, with the line editor's caret and the blink of blinking
// cells. The window and the page hand it on as they draw: each composing says
// which rectangle changed, and when the picture will next change by itself.
class ScreenPicture {
  public:
    static constexpr int width = 640;
    static constexpr int height = 480;

    struct Rect {
        int x = 0, y = 0, w = 0, h = 0;
        bool empty() const { return w == 0; }
        bool operator==(const Rect&) const = default;
    };

    ScreenPicture();

    // Composes what the displays show at nowMs (milliseconds of a steady
    // clock). The rectangle of pixels that differ from the picture composed
    // before; empty when none do.
    Rect compose(const Displays& displays, double nowMs);
    // Milliseconds until the picture changes by itself (a blink of the caret
    // or of a blinking cell), -1 when it stays as it is until the game draws.
    int msToNextChange(double nowMs) const;

    // The colour number of each pixel, top row first.
    const std::uint8_t* colours() const { return colours_.data(); }
    int at(int x, int y) const { return colours_[std::size_t(y * width + x)]; }

  private:
    // What the picture shows: only the rows that changed are composed again.
    struct Shown {
        bool graphics = false;
        std::uint64_t version = ~std::uint64_t(0);
        bool blinkOn = false;
        Caret caret;
        bool cursorOn = false;
        int cursorColour = 0;
        bool operator==(const Shown&) const = default;
    };

    // Marks the pixel rows to compose again; all of them after a change of
    // display.
    void findChangedRows(const Shown& shown, const Displays& d);
    void drawCursor(const Shown& shown);
    Rect changedRect() const;

    std::vector<std::uint8_t> colours_;  // the picture
    std::vector<std::uint8_t> before_;   // the same before this composing
    std::vector<std::uint8_t> planes_;   // the planar screen as last composed
    std::vector<bool> changed_;          // pixel rows to compose again
    Shown shown_;
    bool composedOnce_ = false;
    bool caretShown_ = false;
    bool blinkShown_ = false;
    // Whether the text display has blinking cells, as of its version.
    std::uint64_t blinkVersion_ = ~std::uint64_t(0);
    bool blinkFound_ = false;
};
