// SPDX-License-Identifier: GPL-2.0-or-later
#include "device/animation.h"

#include "device/devices.h"

// Passes the step to the installed machine; nothing is drawn here.
void animationFrame() {
    devices().machine.animationStep();
}
