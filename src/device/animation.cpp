#include "device/animation.h"

#include "device/devices.h"

void animationFrame() {
    devices().machine.animationStep();
}
