// SPDX-License-Identifier: GPL-2.0-or-later
#include "device/steady_seconds.h"

#include <chrono>

// Converts the monotonic clock's ticks to seconds, keeping the fraction as a double.
double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
