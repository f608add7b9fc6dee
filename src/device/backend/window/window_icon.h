// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>

// The desktop entry's icon, drawn from the sprite sheet when the game is built
// (garvolk-icon --source): colour numbers of the sixteen, top row first. The
// window shows it as its own.
inline constexpr int windowIconSize = 64;
extern const std::uint8_t windowIcon[windowIconSize * windowIconSize];
