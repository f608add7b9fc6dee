// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "device/backend/recording/digest.h"
#include "device/backend/recording/recording.h"
#include "device/backend/recording/recording_machine.h"
#include "device/files.h"
#include "device/machine.h"

namespace recording {

// Thrown when the game asks for an answer the recording does not hold: the
// recording ends here.
struct RunOut {};

// Thrown when the replay leaves the path the recording holds: a checkpoint
// that differs, or an answer of another kind than the game asks for.
struct Diverged {
    std::string what;
};

// Thrown when the one watching a replay ends it (Q, the window closed, a
// signal), with the status the program ends with.
struct WatcherEnded {
    int status;
};

// A machine that answers the game from a recording. Alone it answers as fast
// as the game asks (a check); given a machine to show on, it shows the game
// there at the pace it was played, and takes the watcher's keys from it:
// Space pauses, + and - change the speed from a quarter to sixteen times, Q
// ends. While it lives it is the files' open watch; one at a time.
class ReplayingMachine : public Machine {
  public:
    ReplayingMachine(const Recording& recording, Counters counters,
                     std::vector<std::string> watched, Machine* shower = nullptr);
    ReplayingMachine(const ReplayingMachine&) = delete;
    ReplayingMachine& operator=(const ReplayingMachine&) = delete;

    void attach(const Displays& displays) override;
    std::string pollKey() override;
    void idle(double until) override;
    double clock() override;
    bool openWindow() override;
    void sound(int hz, double seconds) override;
    void animationStep() override;
    void beforeFileBlock() override;
    void beforeFileOpen(const std::string& name) override;

    Checkpoint checkpoint() const;
    // Lets the recorded time go by up to the moment, when shown.
    void waitUntil(std::int32_t moment) { paceTo(moment); }
    // Keys taken so far, for naming a checkpoint.
    std::uint64_t keysTaken() const { return keysTaken_; }
    // Whether every answer the recording holds has been given.
    bool allAnswered() const;
    double speed() const { return speeds[speedIndex_]; }
    bool paused() const { return paused_; }

    // Throws Diverged when the checkpoint differs from the one now.
    void compare(const Checkpoint& recorded, const std::string& where) const;

  private:
    static constexpr double speeds[] = {0.25, 0.5, 1, 2, 4, 8, 16};
    void endIfRecorded(Call call, std::uint64_t index) const;
    // Takes the watcher's keys; throws WatcherEnded on Q.
    void watcherKeys();
    void pace(double seconds);
    // Lets the game's clock go on to moment (hundredths) before it is read.
    void paceTo(std::int32_t moment);
    template <class F>
    auto onShower(F call);

    const Recording& rec_;
    Counters counters_;
    std::vector<std::string> watched_;
    Machine* shower_;
    const Displays* displays_ = nullptr;
    mutable DisplaysDigest digest_;

    std::size_t keyRun_ = 0, clockRun_ = 0;
    std::uint64_t keyInRun_ = 0, clockInRun_ = 0;
    std::size_t windows_ = 0, charts_ = 0;
    std::uint64_t keysTaken_ = 0;
    std::uint64_t polls_ = 0, idles_ = 0, animations_ = 0, reads_ = 0;
    std::int32_t shownClock_ = -1;

    std::size_t speedIndex_ = 2;
    bool paused_ = false;
};

}  // namespace recording
