// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <string_view>

#include "device/music.h"

class Machine;

// The PC speaker over a timeline read from the clock.
class Speaker {
  public:
    explicit Speaker(Machine& machine) : machine_(machine) {}

    // A tone of hz (37..32767) for ticks of 1/18.2 s: waits until the sound
    // before it has ended, starts it and returns while it sounds. Error 5 out
    // of range.
    void tone(int hz, double ticks);
    // A music string: returns when the whole string has sounded. Error 5 for an
    // element it does not know or a number out of its range.
    void play(std::string_view music);
    // The console's bell (code 7, a refused key in the line editor): queued
    // behind the sound in progress without waiting for it, so every bell
    // rings in turn while the game goes on; dropped when more than bellQueue
    // seconds of sound already wait.
    void bell();
    static constexpr double bellQueue = 1.0;

  private:
    // Seconds of sound still to come after the clock's now: 0 when quiet.
    double waiting(double now);
    // Waits until the sound in progress has ended and gives the time the next
    // one starts.
    double nextStart();
    // Starts a tone (hz > 0) or a silence at begin.
    void start(double begin, int hz, double seconds);

    Machine& machine_;
    double busyFrom_ = 0;
    double busyUntil_ = 0;
    MusicSettings music_;
};

// Statements for the game.
void sound(int hz, double ticks);
void play(std::string_view music);
