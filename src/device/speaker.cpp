// SPDX-License-Identifier: GPL-2.0-or-later
#include "device/speaker.h"

#include <algorithm>

#include "device/error.h"
#include "device/machine.h"

namespace {

constexpr double ticksPerSecond = 18.2;
constexpr double secondsPerDay = 86400.0;
// The clock shows hundredths: a sound that ended less than one ago may still
// be sounding for all the clock can tell.
constexpr double hundredth = 0.01;

}  // namespace

double Speaker::nextStart() {
    bool waited = false;
    for (;;) {
        const double now = machine_.clock();
        if (now < busyFrom_) {
            // Midnight passed while the sound was on: the clock began again at 0.
            busyFrom_ -= secondsPerDay;
            busyUntil_ -= secondsPerDay;
        }
        if (now >= busyUntil_) {
            // A sound that had to wait follows the one before without a gap, so
            // a run of short tones lasts exactly as long as its tones.
            // One that ends on the stroke of midnight is followed at 0, not at
            // the rounding error of taking a day off its end.
            return waited || now < busyUntil_ + hundredth ? std::max(busyUntil_, 0.0) : now;
        }
        waited = true;
        machine_.idle(busyUntil_);
    }
}

void Speaker::start(int hz, double seconds) {
    const double begin = nextStart();
    // The older half goes when the log is full, so keeping it costs little.
    if (log_.size() == 2 * logKept)
        log_.erase(log_.begin(), log_.begin() + std::ptrdiff_t(logKept));
    log_.push_back({begin, hz, seconds});
    machine_.sound(hz, seconds);
    busyFrom_ = begin;
    busyUntil_ = begin + seconds;
}

void Speaker::tone(int hz, double ticks) {
    // The PC takes up to 65535 ticks, an hour.
    if (hz < 37 || hz > 32767 || !(ticks >= 0 && ticks <= 65535))
        throw GameError{error::illegalFunctionCall};
    if (ticks == 0) {
        nextStart();
        return;
    }
    start(hz, ticks / ticksPerSecond);
}

void Speaker::play(std::string_view music) {
    for (const MusicStep& step : parseMusic(music, music_)) {
        if (step.hz > 0) {
            start(step.hz, step.sounding);
            start(0, step.seconds - step.sounding);
        } else {
            start(0, step.seconds);
        }
    }
    nextStart();
}

// The console's bell sounds like a PC's: 800 Hz for a quarter of a second. A
// bell asked while one still sounds is dropped: a paste of refused keys would
// otherwise queue a quarter of a second of bell for each of them.
void Speaker::bell() {
    const double now = machine_.clock();
    if (now >= bellFrom_ && now < bellUntil_) return;
    tone(800, ticksPerSecond / 4);
    bellFrom_ = busyFrom_;
    bellUntil_ = busyUntil_;
}
