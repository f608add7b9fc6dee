// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "device/music.h"

class Machine;

// One tone or silence the speaker made, for the tests.
struct ToneRecord {
    double start;  // clock seconds
    int hz;        // 0 for a silence
    double seconds;
};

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
    // The console's bell (code 7, a refused key in the line editor); nothing
    // while a bell still sounds.
    void bell();

    // The latest sounds, oldest first: at least the last logKept of them. A
    // long game makes tens of thousands, and no one looks back that far.
    const std::vector<ToneRecord>& log() const { return log_; }
    static constexpr std::size_t logKept = 2048;

  private:
    // Waits until the sound in progress has ended and gives the time the next
    // one starts.
    double nextStart();
    // Starts a tone (hz > 0) or a silence after the sound in progress.
    void start(int hz, double seconds);

    Machine& machine_;
    double busyFrom_ = 0;
    double busyUntil_ = 0;
    double bellFrom_ = 0;
    double bellUntil_ = 0;
    MusicSettings music_;
    std::vector<ToneRecord> log_;
};

// Statements for the game.
void sound(int hz, double ticks);
void play(std::string_view music);
