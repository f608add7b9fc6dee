// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <string>

#include "device/picture.h"
#include "device/planar_screen.h"
#include "device/text_screen.h"

// Golden images: a display written as a palette PNG in the sixteen colours,
// readable by a person, and read back for comparison. Failures throw
// std::runtime_error.
void writePng(const Picture& picture, const std::string& path);
void writePlanarPng(const PlanarScreen& screen, const std::string& path);
// The text screen in the 8x16 font, blinking cells shown lit.
void writeTextPng(const TextScreen& screen, const std::string& path);

// A palette PNG (bit depth 1, 2, 4 or 8, not interlaced) whose colours are all
// among the sixteen, as colour numbers.
Picture readPng(const std::string& path);

// "" when both are the same picture; otherwise what differs, for a test's
// failure message.
std::string comparePictures(const Picture& actual, const Picture& expected);
