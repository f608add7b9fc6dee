#include "device/backend/real_machine.h"

#include <cmath>
#include <ctime>

#include "device/backend/terminal/signals.h"
#include "device/error.h"

namespace {

// How long one idle pass sleeps at most when no key comes.
constexpr int idleMs = 10;

// Seconds on a clock that never jumps, for pacing.
double steadySeconds() {
    timespec now = {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

}  // namespace

RealMachine::RealMachine() {
    // Before curses starts, so it leaves these signals to the game.
    catchEndingSignals();
    if (Terminal::available()) terminal_ = std::make_unique<Terminal>();
    window_ = makeWindow();
    if (!terminal_ && !(window_ && window_->open()))
        throw CannotStart{"no terminal and no display to play on"};
    audio_ = makeAudio();
}

void RealMachine::endOnSignal() const {
    if (int number = endingSignal()) throw ProgramEnd{128 + number};
}

void RealMachine::pumpWindow(int ms) {
    if (window_->pump(ms, windowKeys_) == WindowEvent::closed) throw ProgramEnd{0};
}

void RealMachine::presentWindow() {
    if (!display_) return;
    const Display& d = *display_;
    if (!d.graphicsSelected) {
        window_->present(d.text, d.caret);
        return;
    }
    const Caret& caret = d.caret;
    bool onGrid = caret.row >= 1 && caret.row <= d.grid.rows() && caret.col >= 1 &&
                  caret.col <= TextScreen::columns;
    window_->present(d.planar, caret, onGrid ? d.grid.cell(caret.row, caret.col).fg : 0);
}

std::string RealMachine::pollKey() {
    endOnSignal();
    if (terminal_) {
        std::string key = terminal_->readKey();
        if (!key.empty()) return key;
    }
    if (windowOpen()) pumpWindow(0);
    if (windowKeys_.empty()) return "";
    std::string key = windowKeys_.front();
    windowKeys_.pop_front();
    return key;
}

void RealMachine::idle() {
    endOnSignal();
    if (terminal_ && display_ && !display_->graphicsSelected)
        terminal_->present(display_->text, display_->caret);
    if (windowOpen()) {
        presentWindow();
        pumpWindow(idleMs);
    } else if (terminal_) {
        terminal_->wait(idleMs);
    }
    endOnSignal();
}

double RealMachine::clock() {
    timespec now = {};
    clock_gettime(CLOCK_REALTIME, &now);
    std::tm local = {};
    localtime_r(&now.tv_sec, &local);
    long seconds = local.tm_hour * 3600L + local.tm_min * 60L + local.tm_sec;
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
    if (!display_ || !display_->graphicsSelected || !windowOpen()) return;
    double now = steadySeconds();
    double due = now + pacer_.wait(now);
    while (now < due) {
        pumpWindow(int(std::ceil((due - now) * 1000)));
        now = steadySeconds();
    }
    presentWindow();
}
