// SPDX-License-Identifier: GPL-2.0-or-later
#include "editor/demo.h"

#include <algorithm>
#include <cmath>
#include <deque>

#include "device/backend/recording/recording_machine.h"
#include "device/devices.h"
#include "device/keys.h"
#include "recorder/session.h"
#include "state/state.h"

namespace demo {

const char* const cleared = "the demo's screen is cleared";

namespace {

// Ten in the morning: any time of the day plays the same route.
constexpr double startClock = 36000.0;
// How long after its last key the demo waits for the game to wait again at
// most, in the game's seconds.
constexpr double longestEnding = 600.0;
// How long the display question stands before the demo answers it, as a
// player reads it first.
constexpr double questionStands = 1.0;

std::string extended(int scan) {
    return std::string{'\0', char(scan)};
}

}  // namespace

std::string keyOfMove(char move) {
    switch (move) {
        case 'U':
            return extended(scanUp);
        case 'D':
            return extended(scanDown);
        case 'L':
            return extended(scanLeft);
        case 'R':
            return extended(scanRight);
        default:
            // Not an arrow: the step is onto the player's own cell.
            return extended(scanKeypadCentre);
    }
}

namespace {

// A player who knows the way: "n" and Enter at the display question once it
// has stood a moment, then the route's keys at their pace once the screen is
// in play (the title has stood for its own time by then), and nothing more.
// Its clock is virtual, and a wait lasts until the next key is due or the game
// looks again, whichever is first, as on the real machine.
class RouteMachine : public Machine {
  public:
    RouteMachine(const std::string& moves, MemoryFolder files) : files_(std::move(files)) {
        for (char move : moves) route_.push_back(keyOfMove(move));
    }

    FileAnswer readFile(const std::string& name, FileWay way) override {
        return files_.readFile(name, way);
    }
    void writeFile(const std::string& name, const std::string& newName,
                   std::string_view bytes) override {
        files_.writeFile(name, newName, bytes);
    }
    std::unique_ptr<FileHold> holdFile(const std::string& name, double patience,
                                       const std::function<bool()>& endingAsked) override {
        return files_.holdFile(name, patience, endingAsked);
    }

    std::string pollKey() override {
        if (!answered_ && devices().caret.visible) {
            answered_ = true;
            typed_ = {{now_ + questionStands, "n"}, {now_ + questionStands + keyEvery, "\r"}};
        }
        if (!typed_.empty()) {
            if (now_ < typed_.front().at) return "";
            std::string key = typed_.front().key;
            typed_.pop_front();
            return key;
        }
        bool inPlay = !state.underGlyph.empty() && !devices().caret.visible;
        if (route_.empty() && lastKeyAt_ >= 0) throw recording::Stop{verdict()};
        if (route_.empty() || !inPlay || now_ < nextKeyAt_) return "";
        std::string key = route_.front();
        route_.pop_front();
        lastKeyAt_ = now_;
        nextKeyAt_ = now_ + keyEvery;
        return key;
    }

    void idle(double until) override {
        double wake = until;
        if (!typed_.empty()) wake = std::min(wake, typed_.front().at);
        if (!route_.empty() && nextKeyAt_ > now_) wake = std::min(wake, nextKeyAt_);
        // A wait for a moment already past still lets a hundredth go by.
        now_ = std::max(wake, now_ + 0.01);
        if (lastKeyAt_ >= 0 && now_ - lastKeyAt_ > longestEnding) throw recording::Stop{verdict()};
    }

    double clock() override { return std::floor(now_ * 100.0 + 1e-6) / 100.0; }
    bool openWindow() override { return false; }
    void sound(int, double) override {}

  private:
    static std::string verdict() {
        return state.screenNumber > 1 ? cleared : "the demo's route was too slow";
    }

    MemoryFolder files_;
    struct Typed {
        double at;
        std::string key;
    };

    std::deque<std::string> route_;
    std::deque<Typed> typed_;
    bool answered_ = false;
    double now_ = startClock;
    double nextKeyAt_ = 0;
    double lastKeyAt_ = -1;
};

}  // namespace

recording::Ending recordRoute(const std::string& moves, MemoryFolder files,
                              recording::Writer& writer) {
    RouteMachine machine(moves, std::move(files));
    return session::record(machine, writer, {});
}

}  // namespace demo
