// SPDX-License-Identifier: GPL-2.0-or-later
#include "device/backend/recording/recording_machine.h"

#include <cmath>

#include "device/error.h"
#include "device/file_lock.h"

namespace recording {

namespace {

// The one a flush waits for at most.
constexpr double flushEvery = 1.0;

std::int32_t hundredths(double seconds) {
    return std::int32_t(std::llround(seconds * 100.0));
}

// The inner machine's hold, whose keep is written down as it goes.
class KeptHold : public FileHold {
  public:
    KeptHold(std::unique_ptr<FileHold> inner, Writer& writer)
        : inner_(std::move(inner)), writer_(writer) {}
    void keep() override {
        try {
            inner_->keep();
        } catch (const GameError& refused) {
            writer_.keep(refused.number);
            throw;
        }
        writer_.keep(0);
    }

  private:
    std::unique_ptr<FileHold> inner_;
    Writer& writer_;
};

}  // namespace

RecordingMachine::RecordingMachine(Machine& inner, Writer& writer, Counters counters)
    : inner_(inner), writer_(writer), observed_(std::move(counters)) {}

void RecordingMachine::attach(const Displays& displays) {
    observed_.attach(displays);
    inner_.attach(displays);
}

Checkpoint RecordingMachine::checkpoint() const {
    return observed_.checkpoint(hundredths(inner_.clock()));
}

void RecordingMachine::ended(Call call) {
    const std::uint64_t index = observed_.counted(call);
    try {
        throw;
    } catch (const ProgramEnd& end) {
        writer_.machineEnd({call, index, end.status, end.message});
        writer_.flush();
        throw;
    }
}

void RecordingMachine::mayFlush() {
    // With no flush clock there are no timed flushes; the flushes at a window's opening and at a
    // machine end still happen.
    if (!flushClock_) return;
    double now = flushClock_();
    // After a flush at 10.0, a call at 10.4 returns and one at 11.0 flushes. A clock that went
    // back, say to 9.0, flushes too instead of waiting to catch up.
    if (now - lastFlush_ < flushEvery && now >= lastFlush_) return;
    lastFlush_ = now;
    writer_.flush();
}

std::string RecordingMachine::pollKey() {
    std::string key;
    try {
        key = inner_.pollKey();
    } catch (const ProgramEnd&) {
        ended(Call::poll);
    }
    observed_.counted(Call::poll);
    writer_.key(key);
    if (!key.empty()) writer_.checkpoint(checkpoint());
    mayFlush();
    return key;
}

void RecordingMachine::idle(double until) {
    try {
        inner_.idle(until);
    } catch (const ProgramEnd&) {
        ended(Call::idle);
    }
    observed_.counted(Call::idle);
    mayFlush();
}

double RecordingMachine::clock() {
    double now = inner_.clock();
    // The clock shows hundredths; a reading is kept as the hundredths it shows.
    writer_.clock(hundredths(now));
    return now;
}

bool RecordingMachine::openWindow() {
    bool opened = inner_.openWindow();
    writer_.window(opened);
    writer_.flush();
    return opened;
}

void RecordingMachine::sound(int hz, double seconds) {
    // Passed on unrecorded, as it gives the game no answer that a replay would need.
    inner_.sound(hz, seconds);
}

void RecordingMachine::animationStep() {
    try {
        inner_.animationStep();
    } catch (const ProgramEnd&) {
        ended(Call::animation);
    }
    observed_.counted(Call::animation);
}

void RecordingMachine::beforeFileBlock() {
    try {
        inner_.beforeFileBlock();
    } catch (const ProgramEnd&) {
        ended(Call::read);
    }
    observed_.counted(Call::read);
}

// A save made ahead changes nothing the game does: it leaves the game's state
// as it was, and one that fails is forgotten. So it is kept out of the
// recording, and a replay makes none; the game's own save after the chart
// takes what the machine gave it then, as recorded.
void RecordingMachine::saveAhead(const std::string& name, const std::function<void()>& save) {
    aside_ = true;
    try {
        inner_.saveAhead(name, save);
    } catch (...) {
        aside_ = false;
        throw;
    }
    aside_ = false;
}

FileAnswer RecordingMachine::readFile(const std::string& name, FileWay way) {
    if (aside_) return inner_.readFile(name, way);
    FileAnswer answer = inner_.readFile(name, way);
    writer_.read(name, way, answer);
    return answer;
}

void RecordingMachine::writeFile(const std::string& name, const std::string& newName,
                                 std::string_view bytes) {
    if (aside_) return inner_.writeFile(name, newName, bytes);
    try {
        inner_.writeFile(name, newName, bytes);
    } catch (const GameError& refused) {
        writer_.write(name, refused.number);
        throw;
    }
    writer_.write(name, 0);
}

std::unique_ptr<FileHold> RecordingMachine::holdFile(const std::string& name, double patience,
                                                     const std::function<bool()>& endingAsked) {
    if (aside_) return inner_.holdFile(name, patience, endingAsked);
    std::unique_ptr<FileHold> held;
    try {
        held = inner_.holdFile(name, patience, endingAsked);
    } catch (const LockFileError& refused) {
        writer_.hold(name, refused.number, true);
        throw;
    } catch (const GameError& refused) {
        writer_.hold(name, refused.number, false);
        throw;
    }
    writer_.hold(name, 0, false);
    return std::make_unique<KeptHold>(std::move(held), writer_);
}

}  // namespace recording
