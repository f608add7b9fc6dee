// SPDX-License-Identifier: GPL-2.0-or-later
#include "device/backend/web/canvas_picture.h"

#include "device/palette.h"

// Every fourth byte is the alpha: set to opaque here once, since draw writes only the three
// colours.
CanvasPicture::CanvasPicture() : pixels_(std::size_t(width * height * 4), 0) {
    for (std::size_t i = 3; i < pixels_.size(); i += 4) pixels_[i] = 0xFF;
}

CanvasPicture::Rect CanvasPicture::draw(const Displays& d, double nowMs) {
    const Rect changed = picture_.compose(d, nowMs);
    for (int y = changed.y; y < changed.y + changed.h; ++y)
        for (int x = changed.x; x < changed.x + changed.w; ++x) {
            const Rgb& c = palette[std::size_t(picture_.at(x, y))];
            // Rows lie one after another, four bytes a pixel: x 2, y 1 starts at (640 + 2) * 4 =
            // 2568.
            std::uint8_t* at = &pixels_[std::size_t((y * width + x) * 4)];
            at[0] = c.r;
            at[1] = c.g;
            at[2] = c.b;
        }
    return changed;
}
