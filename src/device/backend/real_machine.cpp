// SPDX-License-Identifier: GPL-2.0-or-later
#include "device/backend/real_machine.h"

#include <cmath>
#include <ctime>

#include "device/backend/terminal/signals.h"
#include "device/error.h"
#include "device/file_lock.h"
#include "device/idle_wait.h"
#include "device/steady_seconds.h"

namespace {

// Seconds since local midnight, to the nanosecond.
double secondsSinceMidnight() {
    timespec now = {};
    clock_gettime(CLOCK_REALTIME, &now);
    std::tm local = {};
    localtime_r(&now.tv_sec, &local);
    long seconds = local.tm_hour * 3600L + local.tm_min * 60L + local.tm_sec;
    return double(seconds) + double(now.tv_nsec) / 1e9;
}

}  // namespace

RealMachine::RealMachine() {
    // Before curses starts, so it leaves these signals to the game.
    catchEndingSignals();
    if (Terminal::available()) terminal_ = std::make_unique<Terminal>();
    window_ = makeWindow();
    if (!terminal_ && !(window_ && window_->open()))
        throw CannotStart{Terminal::absence() + " and no display to play on"};
}

bool RealMachine::endingAsked() {
    return endingSignal() != 0;
}

void RealMachine::endOnSignal() const {
    if (int number = endingSignal()) throw ProgramEnd{128 + number};
}

void RealMachine::pumpWindow(int ms, int alsoFd) {
    if (window_->pump(ms, alsoFd, keys_) == WindowEvent::closed) throw ProgramEnd{0};
}

void RealMachine::presentWindow() {
    if (displays_) window_->present(*displays_);
}

void RealMachine::present() {
    if (!displays_) return;
    if (terminal_ && !displays_->graphicsSelected)
        terminal_->present(displays_->text, displays_->caret);
    if (windowOpen()) presentWindow();
}

// The keys waiting are taken while the buffer has room; once it is full,
// what is typed is read and dropped as it comes, so a flood of keys is neither
// kept nor left to pile up. A pass takes a bounded amount, so typing that
// never stops still lets the game go on.
bool RealMachine::takeTerminalKeys() {
    if (!terminal_) return false;
    bool came = false;
    for (std::size_t read = 0; read < keys_.capacity() && !keys_.full(); ++read) {
        std::string key = terminal_->readKey();
        if (key.empty()) break;
        came = keys_.push(std::move(key)) || came;
    }
    if (keys_.full()) terminal_->dropTyped();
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
    if (keys_.empty() && windowOpen()) pumpWindow(0, -1);
    return keys_.pop();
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
    const int ms =
        idleWaitMs(until, secondsSinceMidnight(), {windowOpen() ? window_->msToNextChange() : -1});
    if (windowOpen()) {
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

void RealMachine::showState(const std::string& words) {
    const std::string title = words.empty() ? "GARVOLK" : "GARVOLK: " + words;
    if (window_) window_->setTitle(title);
    if (terminal_) terminal_->showState(title, words);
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
