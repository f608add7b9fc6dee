// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// One step of an animation the player is meant to see, such as a band of the
// scrolling View moving into its new place. The game draws as fast as it can
// and never waits; the machine decides how the steps reach the screen.
void animationFrame();
