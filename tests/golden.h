// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "device/picture.h"
#include "device/text_screen.h"

// Golden files: what the player must see, kept readable beside the tests (text
// screens as Unicode with a colour layer, pictures as palette PNGs).
//
// Each check compares what the test saw with its golden file. With
// GARVOLK_UPDATE_GOLDEN=1, and only that value, it writes the golden file
// instead: look at every changed one before committing it. On a mismatch what
// the test saw is written into the build folder (golden-actual/) and the
// failure names both files, so they can be put side by side.

// tests/golden/<name>
std::filesystem::path goldenPath(const std::string& name);

::testing::AssertionResult matchesGolden(const std::filesystem::path& golden,
                                         const std::string& seen);
::testing::AssertionResult matchesGolden(const std::filesystem::path& golden, const Picture& seen);
// A text screen as tests/golden/<name>.txt (its glyphs as Unicode) and
// <name>.colours (the foreground and background of every cell).
::testing::AssertionResult matchesGoldenScreen(const TextScreen& screen, const std::string& name);
