// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <limits>

#include "device/error.h"

// The game's counters are signed 16-bit and its times signed 32-bit. Arithmetic
// is done in a wider type and checked when it is stored: a value that does not
// fit raises Overflow (error 6), never wraps.
template <typename Narrow>
class Checked {
  public:
    constexpr Checked() = default;
    constexpr Checked(std::int64_t value) : value_(fit(value)) {}  // NOLINT: stores like an integer
    constexpr operator std::int64_t() const { return value_; }     // NOLINT: reads like an integer

    constexpr Checked& operator+=(std::int64_t d) { return *this = value_ + d; }
    constexpr Checked& operator-=(std::int64_t d) { return *this = value_ - d; }
    constexpr Checked& operator++() { return *this += 1; }
    constexpr Checked& operator--() { return *this -= 1; }

  private:
    static constexpr Narrow fit(std::int64_t value) {
        if (value < std::numeric_limits<Narrow>::min() ||
            value > std::numeric_limits<Narrow>::max())
            throw GameError{error::overflow};
        return static_cast<Narrow>(value);
    }

    Narrow value_ = 0;
};

using Int16 = Checked<std::int16_t>;
using Int32 = Checked<std::int32_t>;
