// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "device/backend/recording/digest.h"
#include "device/backend/recording/recording.h"

struct Displays;

namespace recording {

// The counters a checkpoint holds, read from the game by the program that
// records or replays it, in the order the header names them.
using Counters = std::function<std::vector<std::int64_t>()>;

// What a recording machine and a replaying one both keep of the game they
// play: the displays to digest and the game's counters, which make a
// checkpoint, and how many calls of each kind that may end the program the
// game has made.
class Observed {
  public:
    explicit Observed(Counters counters) : counters_(std::move(counters)) {}

    void attach(const Displays& displays) { displays_ = &displays; }
    // What the displays and counters show now, at the moment (hundredths).
    Checkpoint checkpoint(std::int32_t at) const;
    // Counts one more call of the kind; its number, from 1.
    std::uint64_t counted(Call call) { return ++calls_[std::size_t(call) - 1]; }

  private:
    Counters counters_;
    const Displays* displays_ = nullptr;
    mutable DisplaysDigest digest_;
    std::array<std::uint64_t, 4> calls_ = {};
};

}  // namespace recording
