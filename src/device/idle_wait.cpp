// SPDX-License-Identifier: GPL-2.0-or-later
#include "device/idle_wait.h"

#include <algorithm>
#include <cmath>

int idleWaitMs(double until, double now, std::initializer_list<int> changes) {
    // The 1e-6 keeps floating-point noise from lifting an exact hundredth to the next: 12.341
    // gives 12.35, but 12.34 stays 12.34.
    const double shown = std::ceil(until * 100.0 - 1e-6) / 100.0;
    const double toClock = std::ceil((shown - now) * 1000.0);
    int ms = int(std::clamp(toClock, 0.0, double(longestIdleMs)));
    for (int change : changes)
        if (change >= 0) ms = std::min(ms, change);
    return ms;
}
