// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <vector>

#include "device/displays.h"
#include "device/screen_picture.h"

// The picture the page's canvas shows: the screen's picture as red, green,
// blue and alpha bytes. Only what changed is handed to the canvas.
class CanvasPicture {
  public:
    static constexpr int width = ScreenPicture::width;
    static constexpr int height = ScreenPicture::height;
    using Rect = ScreenPicture::Rect;

    CanvasPicture();

    // Draws what the displays show at nowMs (milliseconds of a steady clock).
    // The rectangle of pixels that differ from the picture drawn before;
    // empty when none do.
    Rect draw(const Displays& displays, double nowMs);
    // Milliseconds until the picture changes by itself, -1 when it stays as
    // it is until the game draws.
    int msToNextChange(double nowMs) const { return picture_.msToNextChange(nowMs); }

    const std::uint8_t* rgba() const { return pixels_.data(); }

  private:
    ScreenPicture picture_;
    std::vector<std::uint8_t> pixels_;  // 640x480 red, green, blue, alpha
};
