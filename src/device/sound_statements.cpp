// SPDX-License-Identifier: GPL-2.0-or-later
#include "device/devices.h"
#include "device/speaker.h"

// The game's SOUND and PLAY statements, on the speaker of the run.

void sound(int hz, double ticks) {
    devices().speaker.tone(hz, ticks);
}

void play(std::string_view music) {
    devices().speaker.play(music);
}
