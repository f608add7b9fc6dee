/*
 * Runs the game on a terminal, a window or both, with the local time of day as its clock. The
 * constructor needs at least one of the two displays. Polling and idling check for an ending
 * signal and for a closed window, and either ends the game by throwing ProgramEnd. Polls, waits
 * and animation steps all pump the window into one key queue, which pollKey() empties one key at a
 * time once the terminal has none.
 */
#include "device/backend/terminal/real_machine.h"

#include <cmath>
#include <ctime>

#include "device/backend/terminal/signals.h"
#include "device/console.h"
#include "device/devices.h"
#include "device/error.h"
#include "device/files.h"

namespace {

// How long one idle pass sleeps at most when no key comes.
constexpr int idleMs = 10;

// Seconds on a clock that never jumps, for pacing.
double steadySeconds() {
    timespec now = {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// A long file read is ended by an ending signal as a wait is.
void endOnEndingSignal() {
    // The exit status follows the shells' custom: signal 15 ends the program with 143.
    if (int number = endingSignal()) throw ProgramEnd{128 + number};
}

}  // namespace

RealMachine::RealMachine() {
    // Before curses starts, so it leaves these signals to the game.
    catchEndingSignals();
    setReadCheck(endOnEndingSignal);
    if (Terminal::available()) terminal_ = std::make_unique<Terminal>();
    window_ = makeWindow();
    // With a terminal, open() is left to openWindow(); without one, the window must open now or
    // the start fails.
    if (!terminal_ && !(window_ && window_->open()))
        throw CannotStart(Terminal::absence() + " and no display to play on");
    audio_ = makeAudio();
}

void RealMachine::endOnSignal() const {
    if (int number = endingSignal()) throw ProgramEnd{128 + number};
}

// Closing the window is the player's Q.
void RealMachine::endWhenWindowClosed() {
    if (!window_ || !window_->closeRequested()) return;
    cls();
    screenText();
    throw ProgramEnd{0};
}

std::string RealMachine::pollKey() {
    endOnSignal();
    if (terminal_) {
        std::string key = terminal_->readKey();
        if (!key.empty()) return key;
    }
    if (window_ && window_->isOpen()) {
        window_->pump(0, windowKeys_);
        endWhenWindowClosed();
    }
    if (windowKeys_.empty()) return "";
    std::string key = windowKeys_.front();
    windowKeys_.pop_front();
    return key;
}

void RealMachine::idle() {
    endOnSignal();
    Devices& d = devices();
    if (terminal_ && !d.graphics) terminal_->present(d.text, d.caret);
    if (window_ && window_->isOpen()) {
        window_->present(d);
        window_->pump(idleMs, windowKeys_);
        endWhenWindowClosed();
    } else if (terminal_) {
        terminal_->wait(idleMs);
    }
    // A signal that came during the wait ends the game now, not a pass later.
    endOnSignal();
}

double RealMachine::clock() {
    timespec now = {};
    clock_gettime(CLOCK_REALTIME, &now);
    std::tm local = {};
    localtime_r(&now.tv_sec, &local);
    long seconds = local.tm_hour * 3600L + local.tm_min * 60L + local.tm_sec;
    // Cut, not rounded, to hundredths: 10:00:00.987 becomes 3600098 and then 36000.98.
    long hundredths = now.tv_nsec / 10'000'000L;
    return double(seconds * 100 + hundredths) / 100.0;
}

bool RealMachine::openWindow() {
    return window_ && window_->open();
}

void RealMachine::sound(int hz, double seconds) {
    if (audio_) audio_->sound(hz, seconds);
}

void RealMachine::animationStep() {
    Devices& d = devices();
    if (!d.graphics || !window_ || !window_->isOpen()) return;
    double now = steadySeconds();
    double due = now + pacer_.wait(now);
    while (now < due) {
        // Rounded up, so that a remainder of 0.4 ms asks for 1 ms and not for a busy loop of zero
        // waits.
        window_->pump(int(std::ceil((due - now) * 1000)), windowKeys_);
        now = steadySeconds();
    }
    window_->present(d);
    endWhenWindowClosed();
}
