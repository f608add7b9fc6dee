// SPDX-License-Identifier: GPL-2.0-or-later
#include "editor/terminal/crash_rescue.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "device/backend/terminal/signals.h"

namespace {

// Names tried before giving up, as the rescue after a signal tries.
constexpr int rescueNames = 100;
// The longest name a crash can write the copy under; a longer one is said
// to be lost.
constexpr std::size_t longestName = 4096;

// One rescue made ready: the handler reads it as it stands.
struct Ready {
    std::string bytes;
    std::string base;  // NAME.rescue
    std::string kept;  // the words before the name the copy is kept in
    std::string lost;  // the whole line that says the changes are lost
};

// Two, so a crash while one is made ready finds the other whole.
Ready slots[2];
volatile std::sig_atomic_t readySlot = -1;

// What the handler did, for its words once the terminal is back.
enum Outcome : int { nothing, kept, lost };
volatile std::sig_atomic_t outcome = nothing;
char keptName[longestName + 16];
std::size_t keptLength = 0;

// write(2) until all is out; false when it fails.
bool writeAll(int fd, const char* bytes, std::size_t size) {
    while (size > 0) {
        ssize_t put = ::write(fd, bytes, size);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        bytes += put;
        size -= std::size_t(put);
    }
    return true;
}

// The n-th name to try: the base, then the base and "-n".
void nameFor(const Ready& ready, int n) {
    std::memcpy(keptName, ready.base.data(), ready.base.size());
    keptLength = ready.base.size();
    if (n > 1) {
        char digits[12];
        int count = 0;
        for (int left = n; left > 0; left /= 10) digits[count++] = char('0' + left % 10);
        keptName[keptLength++] = '-';
        while (count > 0) keptName[keptLength++] = digits[--count];
    }
    keptName[keptLength] = '\0';
}

// In the crash handler: open(2), write(2), fsync(2), close(2), unlink(2).
void keepTheCopy() {
    const int slot = readySlot;
    if (slot < 0) return;
    const Ready& ready = slots[slot];
    outcome = lost;
    if (ready.base.size() > longestName) return;
    for (int n = 1; n <= rescueNames; ++n) {
        nameFor(ready, n);
        int fd = ::open(keptName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) return;
        bool whole = writeAll(fd, ready.bytes.data(), ready.bytes.size()) && ::fsync(fd) == 0;
        whole = ::close(fd) == 0 && whole;
        if (!whole) {
            // Half a rescue would pass for the whole one.
            ::unlink(keptName);
            return;
        }
        outcome = kept;
        return;
    }
}

// In the crash handler, once the terminal is back: write(2) only.
void tellWhere() {
    const int slot = readySlot;
    if (slot < 0) return;
    const Ready& ready = slots[slot];
    if (outcome == kept) {
        if (writeAll(STDERR_FILENO, ready.kept.data(), ready.kept.size()) &&
            writeAll(STDERR_FILENO, keptName, keptLength))
            writeAll(STDERR_FILENO, "\n", 1);
    } else if (outcome == lost) {
        writeAll(STDERR_FILENO, ready.lost.data(), ready.lost.size());
    }
}

}  // namespace

CrashRescue::CrashRescue() {
    keepOnCrash(keepTheCopy, tellWhere);
}

CrashRescue::~CrashRescue() {
    readySlot = -1;
    keepOnCrash(nullptr, nullptr);
}

void CrashRescue::keep(const std::string& name, const std::optional<std::string>& bytes) {
    if (!bytes) {
        readySlot = -1;
        return;
    }
    const int now = readySlot;
    if (now >= 0 && slots[now].bytes == *bytes && slots[now].base == name + ".rescue") return;
    Ready& next = slots[now == 0 ? 1 : 0];
    next.bytes = *bytes;
    next.base = name + ".rescue";
    next.kept = "garvolk-screen edit: the changes not saved to " + name + " are kept in ";
    next.lost = "garvolk-screen edit: the changes not saved to " + name +
                " are lost: no copy can be written beside it\n";
    readySlot = now == 0 ? 1 : 0;
}
