// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "device/play_folder.h"

// Fills state.spriteSheet from the sprite file (a missing file is created empty).
void loadSprites();
// Fills state.tileTable: slot 29 for every glyph, then the tile list.
void buildTileTable();
