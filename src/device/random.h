// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>

// Uniform random numbers in [0, 1) with 24-bit resolution.
class Random {
  public:
    void seed(double clockSeconds);
    double next();

  private:
    std::uint32_t state_ = 0x50000;
};
