// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <semaphore>
#include <string>
#include <string_view>

#include "chart/prison.h"
#include "chart/verdict.h"

// Verifications, each in a program of its own: the verifier program is
// started afresh (never a copy of the server), handed the recording on its
// input, and held to the limits; past them it is ended and the recording
// refused with the reason.
namespace chart {

class Verifier {
  public:
    // program: the verifier program; at most slots verifications at once.
    Verifier(std::string program, Limits limits, unsigned slots);

    Verdict verify(std::string_view recordingBytes);

    const Limits& limits() const { return limits_; }

  private:
    Verdict runOnce(std::string_view recordingBytes);

    std::string program_;
    Limits limits_;
    std::counting_semaphore<> slots_;
};

}  // namespace chart
