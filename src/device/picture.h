// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <vector>

#include "device/planar_screen.h"
#include "device/text_screen.h"

// A display as rows of colour numbers (0..15), top row first, for whatever
// presents it: the window, or a picture file in the tests.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> colours;  // width x height

    int at(int x, int y) const { return colours[std::size_t(y * width + x)]; }
};

// One pixel row y of the planar screen: 640 colour numbers.
void planarRow(const PlanarScreen& screen, int y, std::uint8_t* colours);
// One text row of a text screen in the 8x16 font: 16 pixel rows of 640
// colour numbers, one after the other. Blinking cells show their glyph while
// blinkOn and only their background otherwise.
void textRow(const TextScreen& screen, int row, bool blinkOn, std::uint8_t* colours);

// The planar screen, 640x480.
Picture planarPicture(const PlanarScreen& screen);
// A text screen in the 8x16 font, 640 x 16 rows. Blinking cells show their
// glyph while blinkOn and only their background otherwise.
Picture textPicture(const TextScreen& screen, bool blinkOn);
