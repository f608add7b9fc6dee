// SPDX-License-Identifier: GPL-2.0-or-later
#include "device/backend/recording/replaying_machine.h"

#include <algorithm>

#include "device/backend/recording/digest.h"
#include "device/error.h"
#include "device/files.h"
#include "device/steady_seconds.h"

namespace recording {

namespace {

constexpr std::int32_t hundredthsPerDay = 8640000;
// The longest the watcher waits for a key of its own between two looks.
constexpr double longestLook = 0.25;

}  // namespace

ReplayingMachine::ReplayingMachine(const Recording& recording, Counters counters,
                                   std::vector<std::string> watched, Machine* shower)
    : rec_(recording),
      counters_(std::move(counters)),
      watched_(std::move(watched)),
      shower_(shower) {}

template <class F>
auto ReplayingMachine::onShower(F call) {
    try {
        return call();
    } catch (const ProgramEnd& end) {
        throw WatcherEnded{end.status};
    }
}

void ReplayingMachine::attach(const Displays& displays) {
    displays_ = &displays;
    if (shower_) shower_->attach(displays);
}

Checkpoint ReplayingMachine::checkpoint() const {
    Checkpoint point;
    if (displays_) point.screen = digest_(*displays_);
    if (counters_) point.counters = counters_();
    point.at = std::max(shownClock_, std::int32_t(0));
    return point;
}

void ReplayingMachine::compare(const Checkpoint& recorded, const std::string& where) const {
    const Checkpoint now = checkpoint();
    if (recorded.sameAs(now)) return;
    std::string what;
    if (recorded.screen != now.screen) what = "the screen differs";
    for (std::size_t i = 0; i < recorded.counters.size(); ++i) {
        std::int64_t then = recorded.counters[i];
        std::int64_t replayed = i < now.counters.size() ? now.counters[i] : 0;
        if (then == replayed) continue;
        std::string name = i < rec_.counterNames.size() ? rec_.counterNames[i] : "counter";
        what += (what.empty() ? "" : "; ") + name + " " + std::to_string(then) + " recorded, " +
                std::to_string(replayed) + " replayed";
    }
    throw Diverged{where + ": " + what};
}

bool ReplayingMachine::allAnswered() const {
    return keyRun_ == rec_.keys.size() && clockRun_ == rec_.clocks.size() &&
           windows_ == rec_.windows.size() && charts_ == rec_.charts.size() &&
           keysTaken_ == rec_.checkpoints.size();
}

void ReplayingMachine::endIfRecorded(Call call, std::uint64_t index) const {
    const std::optional<MachineEnd>& end = rec_.machineEnd;
    if (end && end->call == call && end->index == index) throw ProgramEnd{end->status};
}

void ReplayingMachine::watcherKeys() {
    if (!shower_) return;
    for (std::string key = onShower([&] { return shower_->pollKey(); }); !key.empty();
         key = onShower([&] { return shower_->pollKey(); })) {
        if (key == " ") paused_ = !paused_;
        if (key == "+" || key == "=")
            speedIndex_ = std::min(speedIndex_ + 1, std::size(speeds) - 1);
        if (key == "-" && speedIndex_ > 0) --speedIndex_;
        if (key == "q" || key == "Q") throw WatcherEnded{0};
    }
}

// Lets seconds of the recorded game go by at the chosen speed, showing the
// screen and taking the watcher's keys meanwhile.
void ReplayingMachine::pace(double seconds) {
    if (!shower_) return;
    double left = seconds;
    double last = steadySeconds();
    for (;;) {
        watcherKeys();
        double now = steadySeconds();
        if (!paused_) left -= (now - last) * speed();
        last = now;
        if (left <= 0 && !paused_) return;
        double wait = paused_ ? longestLook : std::min(left / speed(), longestLook);
        onShower([&] { shower_->idle(shower_->clock() + wait); });
    }
}

void ReplayingMachine::paceTo(std::int32_t moment) {
    if (shownClock_ >= 0 && moment != shownClock_) {
        std::int32_t gap = moment - shownClock_;
        if (gap < 0) gap += hundredthsPerDay;
        // A moment a little before the last one shown (the clock set back)
        // is not waited a day for.
        if (gap < hundredthsPerDay / 2) pace(gap / 100.0);
    }
    shownClock_ = moment;
}

std::string ReplayingMachine::pollKey() {
    ++polls_;
    endIfRecorded(Call::poll, polls_);
    watcherKeys();
    if (keyRun_ == rec_.keys.size()) throw RunOut{};
    const Run<std::string>& run = rec_.keys[keyRun_];
    std::string key = run.value;
    if (++keyInRun_ == run.count) {
        ++keyRun_;
        keyInRun_ = 0;
    }
    if (!key.empty()) {
        if (keysTaken_ == rec_.checkpoints.size()) throw RunOut{};
        const Checkpoint& recorded = rec_.checkpoints[keysTaken_++];
        compare(recorded, "at key " + std::to_string(keysTaken_));
        // The key comes when the player pressed it.
        paceTo(recorded.at);
    }
    return key;
}

void ReplayingMachine::idle(double) {
    ++idles_;
    endIfRecorded(Call::idle, idles_);
    // Shows what changed; the time itself goes by at each clock reading.
    if (shower_) onShower([&] { shower_->idle(0); });
}

double ReplayingMachine::clock() {
    if (clockRun_ == rec_.clocks.size()) throw RunOut{};
    const Run<std::int32_t>& run = rec_.clocks[clockRun_];
    std::int32_t reading = run.value;
    if (++clockInRun_ == run.count) {
        ++clockRun_;
        clockInRun_ = 0;
    }
    paceTo(reading);
    return reading / 100.0;
}

bool ReplayingMachine::openWindow() {
    if (windows_ == rec_.windows.size()) throw RunOut{};
    bool opened = rec_.windows[windows_++];
    if (opened && shower_) onShower([&] { return shower_->openWindow(); });
    return opened;
}

void ReplayingMachine::sound(int hz, double seconds) {
    if (shower_ && speed() == 1 && !paused_) shower_->sound(hz, seconds);
}

void ReplayingMachine::animationStep() {
    ++animations_;
    endIfRecorded(Call::animation, animations_);
    if (shower_) onShower([&] { shower_->animationStep(); });
}

void ReplayingMachine::beforeFileBlock() {
    ++reads_;
    endIfRecorded(Call::read, reads_);
}

void ReplayingMachine::beforeFileOpen(const std::string& name) {
    if (std::find(watched_.begin(), watched_.end(), name) == watched_.end()) return;
    if (charts_ == rec_.charts.size()) throw RunOut{};
    const StoredFile& chart = rec_.charts[charts_++];
    if (chart.name != name)
        throw Diverged{"the game read " + name + " where the recording holds " + chart.name};
    restoreFile(chart);
}

}  // namespace recording
