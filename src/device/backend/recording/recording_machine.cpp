// SPDX-License-Identifier: GPL-2.0-or-later
#include "device/backend/recording/recording_machine.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>

#include "device/backend/recording/digest.h"
#include "device/error.h"
#include "device/files.h"

namespace recording {

namespace {

// The one a flush waits for at most.
constexpr double flushEvery = 1.0;

}  // namespace

// Does not throw on a file error: one that cannot be opened or read, or holds more than
// largestFile, comes back as absent and without bytes.
StoredFile storedFile(const std::string& name) {
    StoredFile file{name, false, {}};
    // Read here rather than through the files service, whose watch this is.
    int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return file;
    char block[65536];
    for (;;) {
        ssize_t got = ::read(fd, block, sizeof block);
        if (got < 0 && errno == EINTR) continue;
        // A negative result is caught before the cast, which would turn it into a huge size. The
        // limit matches the reader's, which refuses a larger file.
        if (got < 0 || file.bytes.size() + std::size_t(got) > largestFile) {
            ::close(fd);
            return {name, false, {}};
        }
        if (got == 0) break;
        file.bytes.append(block, std::size_t(got));
    }
    ::close(fd);
    file.present = true;
    return file;
}

// Puts back what the file held when the game read it: its bytes, or no file.
void restoreFile(const StoredFile& file) {
    ::unlink(file.name.c_str());
    if (!file.present) return;
    // The name was just unlinked, so O_EXCL makes a new file and fails if something still stands
    // there.
    int fd = ::open(file.name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) throw GameError{errnoToErrorNumber(errno)};
    std::string_view bytes = file.bytes;
    while (!bytes.empty()) {
        ssize_t put = ::write(fd, bytes.data(), bytes.size());
        if (put < 0 && errno == EINTR) continue;
        if (put < 0) {
            int err = errno;
            ::close(fd);
            throw GameError{errnoToErrorNumber(err)};
        }
        bytes.remove_prefix(std::size_t(put));
    }
    ::close(fd);
}

RecordingMachine::RecordingMachine(Machine& inner, Writer& writer, Counters counters,
                                   std::vector<std::string> watched)
    : inner_(inner),
      writer_(writer),
      counters_(std::move(counters)),
      watched_(std::move(watched)) {}

void RecordingMachine::attach(const Displays& displays) {
    displays_ = &displays;
    inner_.attach(displays);
}

// Asks inner_ for the time and not its own clock(), which would record a reading the game never
// asked for and put a replay's answers out of step.
Checkpoint RecordingMachine::checkpoint() const {
    Checkpoint point;
    if (displays_) point.screen = digest_(*displays_);
    if (counters_) point.counters = counters_();
    point.at = std::int32_t(std::llround(inner_.clock() * 100.0));
    return point;
}

// Must be called from inside a catch block, as the bare throw raises the exception in flight again
// to get at its status and message. The record is flushed before the exception goes on, since the
// program is ending.
void RecordingMachine::ended(Call call, std::uint64_t index) {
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
    // Counted before the call, so indexes start at 1 and a poll that ends the program has its own
    // number.
    ++polls_;
    std::string key;
    try {
        key = inner_.pollKey();
    } catch (const ProgramEnd&) {
        ended(Call::poll, polls_);
    }
    writer_.key(key);
    // The checkpoint follows its key in the file and shows the displays before the game has acted
    // on that key.
    if (!key.empty()) writer_.checkpoint(checkpoint());
    mayFlush();
    return key;
}

void RecordingMachine::idle(double until) {
    ++idles_;
    try {
        inner_.idle(until);
    } catch (const ProgramEnd&) {
        ended(Call::idle, idles_);
    }
    mayFlush();
}

double RecordingMachine::clock() {
    double now = inner_.clock();
    // The clock shows hundredths; a reading is kept as the hundredths it shows.
    writer_.clock(std::int32_t(std::llround(now * 100.0)));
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
    ++animations_;
    try {
        inner_.animationStep();
    } catch (const ProgramEnd&) {
        ended(Call::animation, animations_);
    }
}

void RecordingMachine::beforeFileBlock() {
    ++reads_;
    try {
        inner_.beforeFileBlock();
    } catch (const ProgramEnd&) {
        ended(Call::read, reads_);
    }
}

void RecordingMachine::beforeFileOpen(const std::string& name) {
    inner_.beforeFileOpen(name);
    if (std::find(watched_.begin(), watched_.end(), name) == watched_.end()) return;
    // Read at this point, the chart is recorded as it stands just before the game opens it; a name
    // that is not watched leaves no record.
    writer_.chart(storedFile(name));
}

}  // namespace recording
