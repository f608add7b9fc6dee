// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "device/backend/recording/digest.h"
#include "device/backend/recording/recording.h"
#include "device/backend/recording/writer.h"
#include "device/files.h"
#include "device/machine.h"

namespace recording {

// The counters a checkpoint holds, read from the game by the program that
// records or replays it, in the order the header names them.
using Counters = std::function<std::vector<std::int64_t>()>;

// A machine that plays on another and writes down everything that one
// answers: each key poll as the game took it, each clock reading, each answer
// to a window, the watched files each time the game opens one, and an end the
// machine caused. At every key it adds a checkpoint. The game cannot tell it
// from the machine it wraps. While it lives it is the files' open watch; one
// at a time.
class RecordingMachine : public Machine {
  public:
    RecordingMachine(Machine& inner, Writer& writer, Counters counters,
                     std::vector<std::string> watched);
    RecordingMachine(const RecordingMachine&) = delete;
    RecordingMachine& operator=(const RecordingMachine&) = delete;

    void attach(const Displays& displays) override;
    std::string pollKey() override;
    void idle(double until) override;
    double clock() override;
    bool openWindow() override;
    void sound(int hz, double seconds) override;
    void animationStep() override;
    void beforeFileBlock() override;
    void beforeFileOpen(const std::string& name) override;
    bool endingAsked() override { return inner_.endingAsked(); }
    void saveShared(const std::string& name, const std::function<void()>& save) override {
        inner_.saveShared(name, save);
    }
    void gameNews(GameNews news) override { inner_.gameNews(news); }
    void nameTaken(const std::string& name) override { inner_.nameTaken(name); }

    // What the displays and counters show now, and the inner machine's clock.
    Checkpoint checkpoint() const;
    // Writes what is kept back once a second has passed since the last time;
    // the caller decides what a second is (the real clock, or none for a demo).
    void setFlushClock(std::function<double()> seconds) { flushClock_ = std::move(seconds); }

  private:
    [[noreturn]] void ended(Call call, std::uint64_t index);
    void mayFlush();

    Machine& inner_;
    Writer& writer_;
    Counters counters_;
    std::vector<std::string> watched_;
    const Displays* displays_ = nullptr;
    mutable DisplaysDigest digest_;
    std::function<double()> flushClock_;
    double lastFlush_ = 0;
    std::uint64_t polls_ = 0, idles_ = 0, animations_ = 0, reads_ = 0;
};

// What the named file holds now, or absent when it cannot be read.
StoredFile storedFile(const std::string& name);
// Puts the file back as it was stored: its bytes, or no file. GameError when
// it cannot be written.
void restoreFile(const StoredFile& file);

}  // namespace recording

namespace recording {

// Thrown by the machine a recording wraps to end the recording while the game
// goes on (a demo that has shown what it was made for); the message says why.
struct Stop {
    std::string message;
};

}  // namespace recording
