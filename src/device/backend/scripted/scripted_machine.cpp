// SPDX-License-Identifier: GPL-2.0-or-later
#include "device/backend/scripted/scripted_machine.h"

#include <algorithm>
#include <cmath>

// Plays a script to a waiting game on a virtual clock. Keys wait in three places, which pollKey()
// tries in a fixed order, while idle() moves time on until a timed key falls due or the budget
// runs out. The same clock stamps the sound log.
void ScriptedMachine::keys(std::initializer_list<std::string> keys) {
    for (const auto& k : keys) queue_.push_back(k);
}

void ScriptedMachine::type(std::string_view text) {
    for (char c : text) queue_.emplace_back(1, c);
}

void ScriptedMachine::keyAt(double at, std::string key) {
    timed_.push_back({at, std::move(key)});
    // pollKey() looks only at the front, so the earliest must stand there; equal times keep the
    // order they were added in.
    std::stable_sort(timed_.begin(), timed_.end(),
                     [](const TimedKey& a, const TimedKey& b) { return a.at < b.at; });
}

std::string ScriptedMachine::pollKey() {
    ++polls_;
    for (char c : pasted_) buffer_.push(std::string(1, c));
    pasted_.clear();
    if (!buffer_.empty()) return buffer_.pop();
    // A due key goes ahead of the untimed queue.
    if (!timed_.empty() && timed_.front().at <= now_) {
        std::string key = timed_.front().key;
        timed_.erase(timed_.begin());
        return key;
    }
    if (queue_.empty()) return "";
    std::string key = queue_.front();
    queue_.pop_front();
    return key;
}

void ScriptedMachine::idle(double) {
    now_ += idleStep_;
    idled_ += idleStep_;
    // Keys handed out never reset this total, so the budget covers all idling together.
    if (idled_ > budget_) throw ScriptExhausted("the script has no key for a waiting game");
}

// The clock shows hundredths, as the PC's does, and starts again at midnight.
double ScriptedMachine::clock() {
    // Without the small addition, 0.29 * 100 gives 28.999... and would floor to 28.
    double hundredths = std::floor(now_ * 100.0 + 1e-6);
    // 86400.5 seconds shows as 0.5.
    return std::fmod(hundredths, 8640000.0) / 100.0;
}

void ScriptedMachine::sound(int hz, double seconds) {
    // The older half goes when the log is full, so keeping it costs little.
    if (sounds_.size() == 2 * soundsKept)
        sounds_.erase(sounds_.begin(), sounds_.begin() + std::ptrdiff_t(soundsKept));
    sounds_.push_back({clock(), hz, seconds});
}

void ScriptedMachine::animationStep() {
    ++animationSteps_;
    if (watchStep_) watchStep_();
}

std::string colourSnapshot(const TextScreen& screen) {
    static const char hex[] = "0123456789abcdef";
    static const char blinking[] = "ghijklmnopqrstuv";
    std::string out;
    for (int row = 1; row <= screen.rows(); ++row) {
        for (int col = 1; col <= TextScreen::columns; ++col) {
            const Cell& c = screen.cell(row, col);
            // A blinking 4 on 1 gives "k1".
            out += c.blink ? blinking[c.fg] : hex[c.fg];
            out += hex[c.bg];
        }
        out += '\n';
    }
    return out;
}
