// SPDX-License-Identifier: GPL-2.0-or-later
#include "sound/tunes.h"

#include <cstdlib>

#include "device/checked.h"
#include "device/console.h"
#include "device/speaker.h"

void beep() {
    sound(1000, 0.3);
}

void completionTune() {
    play(
        "T180 o2 P2 P8 L8 GGG L2 E-"
        "P24 P8 L8 FFF L2 D");
}

void siren() {
    const Int16 centre = 780;
    const Int16 halfSpan = 650;
    const Int16 step = 4;
    const float toneTicks = 0.3f;
    for (;;) {
        if (!inkey().empty()) return;
        // f is never 0, so the sweep never reaches the centre itself: it plays
        // the tone below it twice.
        for (Int16 f = halfSpan; f >= -halfSpan; f -= step)
            sound(int(centre - std::abs(std::int64_t(f))), toneTicks);
    }
}
