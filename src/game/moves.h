#pragma once

// What the target cell does to the player: dog, obstacle, bin, liner, dump point.
void applyMove(bool forced);
// SPACE: a pick-up at any load on the player's own cell.
void forcePickUp();
// After every extended key: a load above 5 may lose an item.
void checkSpill();
void spillLoad();
