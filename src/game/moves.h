// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The normal load: a step picks up a bin or liner only below it, SPACE at any
// load, and above it every step may spill one.
constexpr int loadLimit = 5;

// What the target cell does to the player: dog, obstacle, bin, liner, dump point.
void applyMove(bool forced);
// SPACE: a pick-up at any load on the player's own cell.
void forcePickUp();
// After every extended key: a load above 5 may lose an item.
void checkSpill();
void spillLoad();
