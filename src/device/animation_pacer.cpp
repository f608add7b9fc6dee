// SPDX-License-Identifier: GPL-2.0-or-later
#include "device/animation_pacer.h"

#include <algorithm>

// Spaces animation steps using one remembered showing time.
double AnimationPacer::wait(double now) {
    double due = shownBefore_ ? lastShown_ + gap_ : now;
    double w = std::max(0.0, due - now);
    shownBefore_ = true;
    // Includes the wait, so three calls at 0 wait 0, 0.017 and 0.034.
    lastShown_ = now + w;
    return w;
}
