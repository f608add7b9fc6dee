// SPDX-License-Identifier: GPL-2.0-or-later
#include "device/random.h"

#include <cmath>

void Random::seed(double clockSeconds) {
    auto hundredths = std::uint32_t(std::llround(clockSeconds * 100.0));
    state_ = (hundredths * 2654435761u ^ 0x50000u) & 0xFFFFFFu;
}

// A 24-bit linear congruential sequence: full period over all 2^24 states.
double Random::next() {
    state_ = (state_ * 0x43FD43FDu + 0xC39EC3u) & 0xFFFFFFu;
    return double(state_) / 16777216.0;
}
