// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "device/key_buffer.h"
#include "device/keys.h"
#include "device/machine.h"
#include "device/text_screen.h"

// Thrown when a scripted game waits past its time budget: the script gave it
// no key to go on with.
struct ScriptExhausted : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The machine of the tests: a virtual clock that idle() advances, keys handed
// out at the next polls or once the clock reaches a given time, a window
// that can be made to exist or not, and a log of every sound it was asked for.
class ScriptedMachine : public Machine {
  public:
    explicit ScriptedMachine(double startClock = 36000.0) : now_(startClock) {}

    // Extended keys as the keyboard delivers them.
    static std::string extended(int scan) { return std::string{'\0', char(scan)}; }
    static std::string up() { return extended(scanUp); }
    static std::string down() { return extended(scanDown); }
    static std::string left() { return extended(scanLeft); }
    static std::string right() { return extended(scanRight); }

    // Keys handed out one per poll, in order, from the next poll on.
    void keys(std::initializer_list<std::string> keys);
    // Every byte of text as one ordinary key ("yes\r" answers a question).
    void type(std::string_view text);
    // A key that becomes available once the clock reaches at.
    void keyAt(double at, std::string key);
    // Every byte of text typed at once before the next poll, as a paste gives
    // them: they reach the keyboard buffer together, which keeps what it has
    // room for, and come before the keys handed out one per poll.
    void paste(std::string_view text) { pasted_ += text; }
    bool keysLeft() const {
        return !queue_.empty() || !timed_.empty() || !pasted_.empty() || !buffer_.empty();
    }

    void setClock(double seconds) { now_ = seconds; }
    void advance(double seconds) { now_ += seconds; }
    // How far one idle() moves the clock.
    void setIdleStep(double seconds) { idleStep_ = seconds; }
    // Virtual seconds after which a waiting game stops with ScriptExhausted.
    void setBudget(double seconds) { budget_ = seconds; }
    void setWindowAvailable(bool available) { windowAvailable_ = available; }

    std::string pollKey() override;
    void readingLine(bool reading) override { buffer_.readingLine(reading); }
    // Advances the clock by its step, never straight to until: the tests' keys
    // come by poll or by time, and their clock lands where the steps take it.
    void idle(double until) override;
    double clock() override;
    bool openWindow() override { return windowAvailable_; }
    void sound(int hz, double seconds) override;
    // Counts the steps; the clock stands still, as nothing waits for them here.
    void animationStep() override;

    std::uint64_t polls() const { return polls_; }
    // One tone or silence the speaker made, when the clock showed it asked.
    struct Sound {
        double start;  // clock seconds, as clock() shows them
        int hz;        // 0 for a silence
        double seconds;
    };
    // The latest sounds, oldest first: at least the last soundsKept of them. A
    // long game makes tens of thousands, and no one looks back that far.
    const std::vector<Sound>& sounds() const { return sounds_; }
    static constexpr std::size_t soundsKept = 2048;
    std::uint64_t animationSteps() const { return animationSteps_; }
    // Runs at every animation step, to look at the screen in mid-animation.
    void onAnimationStep(std::function<void()> watch) { watchStep_ = std::move(watch); }
    // Whether the program is asked to end, each time a wait asks; never, unless set.
    void askToEndWhen(std::function<bool()> asked) { endingAsked_ = std::move(asked); }
    bool endingAsked() override { return endingAsked_ && endingAsked_(); }

  private:
    struct TimedKey {
        double at;
        std::string key;
    };
    double now_;
    double idleStep_ = 0.01;
    double idled_ = 0;
    double budget_ = 4 * 3600;
    bool windowAvailable_ = false;
    std::deque<std::string> queue_;
    std::string pasted_;
    KeyBuffer buffer_;
    std::vector<TimedKey> timed_;
    std::uint64_t polls_ = 0;
    std::vector<Sound> sounds_;
    std::uint64_t animationSteps_ = 0;
    std::function<void()> watchStep_;
    std::function<bool()> endingAsked_;
};

// The colour layer of the same screen: per cell two characters, the foreground
// (hex digit 0..f, or g..v for a blinking 0..15) and the background (0..7).
std::string colourSnapshot(const TextScreen& screen);
