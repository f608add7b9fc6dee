// SPDX-License-Identifier: GPL-2.0-or-later
#include "device/backend/audio/speaker_voice.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double level = 0.3;
constexpr double rampSeconds = 0.0015;
constexpr double coneHz = 4000;

// The correction that rounds off a jump of the square wave over the sample it
// falls in (a polynomial band-limited step), for a phase t a jump at 0.
double smoothedJump(double t, double dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1;
    }
    if (t > 1 - dt) {
        t = (t - 1) / dt;
        return t * t + t + t + 1;
    }
    return 0;
}

}  // namespace

SpeakerVoice::SpeakerVoice(int rate)
    : rate_(rate),
      rampStep_(1.0 / (rampSeconds * rate)),
      coneCoefficient_(1.0 - std::exp(-2.0 * std::numbers::pi * coneHz / rate)) {}

bool SpeakerVoice::resting() {
    // Far below what a 32-bit sample can tell from nothing.
    constexpr double settled = 1e-9;
    if (envelope_ > 0 || std::abs(cone_) > settled) return false;
    cone_ = 0;
    phase_ = 0;
    return true;
}

float SpeakerVoice::next(int hz) {
    const bool audible = hz > 0 && 2.0 * hz < rate_;
    if (audible) step_ = hz / rate_;
    envelope_ = std::clamp(envelope_ + (audible ? rampStep_ : -rampStep_), 0.0, 1.0);

    double square = 0;
    if (envelope_ > 0) {
        square = (phase_ < 0.5 ? 1.0 : -1.0) + smoothedJump(phase_, step_) -
                 smoothedJump(std::fmod(phase_ + 0.5, 1.0), step_);
        phase_ += step_;
        if (phase_ >= 1) phase_ -= 1;
    } else {
        phase_ = 0;
    }
    cone_ += coneCoefficient_ * (envelope_ * level * square - cone_);
    return float(cone_);
}
