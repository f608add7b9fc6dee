// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "screens/screen_parser.h"

// Where the editor's things stand on its grid, shared by what draws them and
// what finds them under the mouse: the framed map on the left, as the game
// frames its View, and the panel to its right.
namespace editor_layout {

inline constexpr int frameLeft = 1;
inline constexpr int frameRight = frameLeft + mapCols + 1;
inline constexpr int panelCol = frameRight + 2;
// The View of the game: 16 rows, moved in steps of 4.
inline constexpr int viewRows = 16;
inline constexpr int viewStep = 4;
// The palette's keys are drawn in this colour; a click finds them by it.
inline constexpr int keyFg = 11;

}  // namespace editor_layout
