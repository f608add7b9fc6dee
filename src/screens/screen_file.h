// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "device/play_folder.h"

// Reads and checks the file of state.screenNumber into state.header and
// state.map. Returns only when the screen is good; a checksum mismatch ends the
// program, every other failure is a GameError (53 when there is no file).
void loadScreen();

// state.itemsOnScreen := the bins and liners over all 40 columns.
void countItems();
