// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "device/backend/recording/ends.h"
#include "device/backend/recording/observed.h"
#include "device/backend/recording/recording.h"
#include "device/backend/recording/writer.h"
#include "device/machine.h"

namespace recording {

// A machine that plays on another and writes down everything that one
// answers: each key poll as the game took it, each clock reading, each answer
// to a window, what each file the game read gave it and how each write and
// hold of a file went, and an end the machine caused. At every key it adds a
// checkpoint. The game cannot tell it from the machine it wraps.
class RecordingMachine : public Machine {
  public:
    RecordingMachine(Machine& inner, Writer& writer, Counters counters);
    RecordingMachine(const RecordingMachine&) = delete;
    RecordingMachine& operator=(const RecordingMachine&) = delete;

    void attach(const Displays& displays) override;
    std::string pollKey() override;
    void readingLine(bool reading) override { inner_.readingLine(reading); }
    void idle(double until) override;
    double clock() override;
    bool openWindow() override;
    void sound(int hz, double seconds) override;
    void animationStep() override;
    void beforeFileBlock() override;
    bool endingAsked() override { return inner_.endingAsked(); }
    FileAnswer readFile(const std::string& name, FileWay way) override;
    void writeFile(const std::string& name, const std::string& newName,
                   std::string_view bytes) override;
    std::unique_ptr<FileHold> holdFile(const std::string& name, double patience,
                                       const std::function<bool()>& endingAsked) override;
    void saveAhead(const std::string& name, const std::function<void()>& save) override;
    // The recording holds everything up to each piece of news before the
    // machine below hears it, so a game just ended, and the name its chart
    // took, are in the recording whenever it is taken from then on.
    void gameNews(GameNews news) override {
        writer_.flush();
        inner_.gameNews(news);
    }
    void nameTaken(const std::string& name) override {
        writer_.flush();
        inner_.nameTaken(name);
    }

    // What the displays and counters show now, and the inner machine's clock.
    Checkpoint checkpoint() const;
    // Writes what is kept back once a second has passed since the last time;
    // the caller decides what a second is (the real clock, or none for a demo).
    void setFlushClock(std::function<double()> seconds) { flushClock_ = std::move(seconds); }

  private:
    [[noreturn]] void ended(Call call);
    void mayFlush();

    Machine& inner_;
    Writer& writer_;
    // A save made ahead is under way: its file calls are not recorded.
    bool aside_ = false;
    Observed observed_;
    std::function<double()> flushClock_;
    double lastFlush_ = 0;
};

}  // namespace recording
