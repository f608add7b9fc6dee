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

double Speaker::waiting(double now) {
    if (now < busyFrom_) {
        // Midnight passed while the sound was on: the clock began again at 0.
        busyFrom_ -= secondsPerDay;
        busyUntil_ -= secondsPerDay;
    }
    return std::max(busyUntil_ - now, 0.0);
}

double Speaker::nextStart() {
    bool waited = false;
    for (;;) {
        const double now = machine_.clock();
        if (waiting(now) == 0) {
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

void Speaker::start(double begin, int hz, double seconds) {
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
    start(nextStart(), hz, ticks / ticksPerSecond);
}

void Speaker::play(std::string_view music) {
    for (const MusicStep& step : parseMusic(music, music_)) {
        if (step.hz > 0) {
            start(nextStart(), step.hz, step.sounding);
            start(nextStart(), 0, step.seconds - step.sounding);
        } else {
            start(nextStart(), 0, step.seconds);
        }
    }
    nextStart();
}

// The console's bell sounds like a PC's: 800 Hz for a quarter of a second,
// the last eighth of it silent, as a note of the music is, so bells in a row
// are heard one by one and not as one long tone. The machine queues it behind
// what sounds, so three refused keys ring three bells one after another while
// the player types on; a paste of refused keys rings a second or so of them,
// not a quarter of a second for each.
void Speaker::bell() {
    constexpr double seconds = 0.25;
    constexpr double sounding = seconds * 7 / 8;
    const double now = machine_.clock();
    const double queued = waiting(now);
    if (queued > bellQueue) return;
    start(now + queued, 800, sounding);
    start(now + queued + sounding, 0, seconds - sounding);
    // The sound in progress began by now, however far ahead the bell is
    // queued: only a clock that went back to 0 reads earlier.
    busyFrom_ = now;
}
