// SPDX-License-Identifier: GPL-2.0-or-later
#include "device/backend/real_machine.h"

#include <algorithm>
#include <cmath>
#include <ctime>

#include "device/backend/terminal/signals.h"
#include "device/error.h"
#include "device/file_lock.h"

namespace {

// The longest one idle pass sleeps: a clock set back or forward (summer time,
// the network) is noticed within a second.
constexpr int longestSleepMs = 1000;

// Seconds on a clock that never jumps, for pacing.
double steadySeconds() {
    timespec now = {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Seconds since local midnight, to the nanosecond.
double secondsSinceMidnight() {
    timespec now = {};
    clock_gettime(CLOCK_REALTIME, &now);
    std::tm local = {};
    localtime_r(&now.tv_sec, &local);
    long seconds = local.tm_hour * 3600L + local.tm_min * 60L + local.tm_sec;
    return double(seconds) + double(now.tv_nsec) / 1e9;
}

// Milliseconds until the clock, which shows hundredths, shows until or later.
int msUntilClockShows(double until) {
    double shown = std::ceil(until * 100.0 - 1e-6) / 100.0;
    double ms = std::ceil((shown - secondsSinceMidnight()) * 1000.0);
    return int(std::clamp(ms, 0.0, double(longestSleepMs)));
}

// A wait for a lock another game holds gives up when the program is asked to
// end.
bool endingAsked() {
    return endingSignal() != 0;
}

}  // namespace

RealMachine::RealMachine() {
    // Before curses starts, so it leaves these signals to the game.
    catchEndingSignals();
    setLockWaitCheck(endingAsked);
    if (Terminal::available()) terminal_ = std::make_unique<Terminal>();
    window_ = makeWindow();
    if (!terminal_ && !(window_ && window_->open()))
        throw CannotStart{Terminal::absence() + " and no display to play on"};
}

void RealMachine::endOnSignal() const {
    if (int number = endingSignal()) throw ProgramEnd{128 + number};
}

void RealMachine::pumpWindow(int ms, int alsoFd) {
    if (window_->pump(ms, alsoFd, windowKeys_) == WindowEvent::closed) throw ProgramEnd{0};
}

void RealMachine::presentWindow() {
    if (!displays_) return;
    const Displays& d = *displays_;
    if (!d.graphicsSelected) {
        window_->present(d.text, d.caret);
        return;
    }
    const Caret& caret = d.caret;
    bool onGrid = caret.row >= 1 && caret.row <= d.grid.rows() && caret.col >= 1 &&
                  caret.col <= TextScreen::columns;
    window_->present(d.planar, caret, onGrid ? d.grid.cell(caret.row, caret.col).fg : 0);
}

void RealMachine::present() {
    if (!displays_) return;
    if (terminal_ && !displays_->graphicsSelected)
        terminal_->present(displays_->text, displays_->caret);
    if (windowOpen()) presentWindow();
}

bool RealMachine::takeTerminalKeys() {
    if (!terminal_) return false;
    bool came = false;
    for (std::string key = terminal_->readKey(); !key.empty(); key = terminal_->readKey()) {
        terminalKeys_.push_back(std::move(key));
        came = true;
    }
    return came;
}

void RealMachine::openAudio() {
    if (audioOpened_) return;
    audioOpened_ = true;
    audio_ = makeAudio();
}

std::string RealMachine::pollKey() {
    endOnSignal();
    takeTerminalKeys();
    if (!terminalKeys_.empty()) {
        std::string key = terminalKeys_.front();
        terminalKeys_.pop_front();
        return key;
    }
    if (windowOpen()) pumpWindow(0, -1);
    if (windowKeys_.empty()) return "";
    std::string key = windowKeys_.front();
    windowKeys_.pop_front();
    return key;
}

// Keys that were waiting before stay waiting, so a loop that does not look at
// keys (a wait for the clock or for a sound) still sleeps; a key that came
// since the last poll wakes the loop at once.
void RealMachine::idle(double until) {
    endOnSignal();
    bool keyCame = takeTerminalKeys();
    present();
    // The sound card takes a while to open: it opens once the first screen is
    // up, while the player reads it, long before the first sound.
    openAudio();
    if (keyCame) return;
    int ms = msUntilClockShows(until);
    if (windowOpen()) {
        int change = window_->msToNextChange();
        if (change >= 0) ms = std::min(ms, change);
        pumpWindow(ms, terminal_ ? terminal_->inputFd() : -1);
    } else if (terminal_) {
        terminal_->wait(ms);
    }
    endOnSignal();
}

double RealMachine::clock() {
    return std::floor(secondsSinceMidnight() * 100.0) / 100.0;
}

bool RealMachine::openWindow() {
    return window_ && window_->open();
}

void RealMachine::sound(int hz, double seconds) {
    openAudio();
    if (audio_) audio_->sound(hz, seconds);
}

void RealMachine::animationStep() {
    if (!displays_ || !displays_->graphicsSelected || !windowOpen()) return;
    double now = steadySeconds();
    double due = now + pacer_.wait(now);
    while (now < due) {
        pumpWindow(int(std::ceil((due - now) * 1000)), -1);
        now = steadySeconds();
    }
    presentWindow();
}
