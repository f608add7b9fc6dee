// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "device/backend/recording/ends.h"
#include "device/backend/recording/observed.h"
#include "device/backend/recording/recording.h"
#include "device/machine.h"

namespace recording {

// How many times slower this build replays than a player's build: more than 1
// only where the sanitizers watch every step.
constexpr double replayCpuScale = GARVOLK_REPLAY_CPU_SCALE;

// The CPU a replay may take: seconds, and perPlaySecond more for each second
// of the play the recording holds. A replay that takes more is refused: the
// recording asks more than its play could. A replay costs far less.
struct ReplayCost {
    double seconds = 1.0 * replayCpuScale;
    double perPlaySecond = replayCpuScale / 600.0;
};

// The most key polls between two clock readings that differ: far more than
// any wait of the game makes, as each loop reads the clock too.
constexpr std::uint64_t mostPollsAtOneReading = 100000;

// A machine that answers the game from a recording. Alone it answers as fast
// as the game asks (a check); given a machine to show on, it shows the game
// there at the pace it was played, and takes the watcher's keys from it:
// Space pauses, + and - change the speed from a quarter to sixteen times, Q
// ends. Every file the game reads gives what the recording says it gave, and
// what the game writes is kept in memory: a replay opens no file at all.
class ReplayingMachine : public Machine {
  public:
    // Its answers throw RecordingError, saying why, once the recording asks
    // more than any game could: a damaged file, more polls at one clock
    // reading than mostPollsAtOneReading, more CPU than cost allows.
    ReplayingMachine(const Recording& recording, Counters counters, Machine* shower = nullptr,
                     const ReplayCost& cost = {});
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
    FileAnswer readFile(const std::string& name, FileWay way) override;
    void writeFile(const std::string& name, const std::string& newName,
                   std::string_view bytes) override;
    std::unique_ptr<FileHold> holdFile(const std::string& name, double patience,
                                       const std::function<bool()>& endingAsked) override;

    Checkpoint checkpoint() const;
    // Shows the recorded time going by up to the moment (hundredths), when
    // shown, as the last screen stays for as long as the player saw it.
    void showUntil(std::int32_t moment) { paceTo(moment); }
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
    void endIfRecorded(Call call);
    // Takes the watcher's keys; throws WatcherEnded on Q.
    void watcherKeys();
    // Tells the shower the speed and a pause, when they changed.
    void showReplayState();
    void pace(double seconds);
    // Lets the game's clock go on to moment (hundredths) before it is read.
    void paceTo(std::int32_t moment);
    template <class F>
    auto onShower(F call);
    // The next answer about a file, which must be the call the game makes now.
    const FileRecord& nextFileCall(FileCall call, const std::string& name);
    // A file as format 1 finds it: as stored at the start, or as written since.
    FileAnswer inFolder(const std::string& name, FileWay way);
    // Counts a call against the CPU the replay may take.
    void spend();

    const Recording& rec_;
    Observed observed_;
    Machine* shower_;
    // What the game has written, or (format 1) what a load found: the file's
    // bytes, or none.
    std::map<std::string, std::optional<std::string>> written_;
    const double cpuBudget_;
    const double cpuFrom_;
    std::uint64_t calls_ = 0;
    std::int32_t lastReading_ = -1;
    std::uint64_t pollsAtOneReading_ = 0;

    std::size_t keyRun_ = 0, clockRun_ = 0;
    std::uint64_t keyInRun_ = 0, clockInRun_ = 0;
    std::size_t windows_ = 0, fileCalls_ = 0;
    std::uint64_t keysTaken_ = 0;
    std::int32_t shownClock_ = -1;

    std::size_t speedIndex_ = 2;
    bool paused_ = false;
    std::string stateShown_;
};

}  // namespace recording
