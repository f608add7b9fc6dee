// SPDX-License-Identifier: GPL-2.0-or-later
#include "device/backend/recording/writer.h"

#include <ctime>

#include "device/backend/recording/bytes.h"
#include "device/backend/recording/tags.h"
#include "device/error.h"

namespace recording {

namespace {

// Turns the events of a game into the bytes of a recording, gathered in buffer_ until flush hands
// them to sink_. The header, the files and the play mark come first, then the events, then the
// ending. Empty polls and repeated clock readings are only counted, each in a run of its own, and
// written when a key, a new reading, a flush or the ending closes the run. Moments and counters
// are stored against the last ones written, so the order of the records matters.
void putPacked(std::string& out, std::string_view bytes) {
    putNumber(out, bytes.size());
    putBytes(out, pack(bytes));
}

// A file error is a number of the game's own, never 0.
int fileError(int error) {
    // Numbers outside 1 to 255, such as -1 or 300, become a device error.
    return error > 0 && error <= 255 ? error : error::deviceIoError;
}

}  // namespace

void Writer::header(const std::string& program, const std::string& date,
                    const std::vector<std::string>& counterNames) {
    buffer_ += firstLine;
    buffer_ += "format " + std::to_string(formatVersion) + "\n";
    buffer_ += "program " + program + "\n";
    buffer_ += "date " + date + "\n";
    buffer_ += "counters";
    for (const std::string& name : counterNames) buffer_ += " " + name;
    // The empty line ends the text; what follows is binary.
    buffer_ += "\n\n";
}

void Writer::file(const StoredFile& file) {
    buffer_ += char(tag::file);
    putBytes(buffer_, file.name);
    buffer_ += char(file.present ? 1 : 0);
    if (file.present) {
        putPacked(buffer_, file.bytes);
        // Kept so that read() can point to these bytes instead of storing them again.
        startFiles_[file.name] = file.bytes;
    } else {
        putNumber(buffer_, std::uint64_t(fileError(file.error ? file.error : error::fileNotFound)));
    }
}

void Writer::play() {
    buffer_ += char(tag::play);
}

void Writer::writeKeyRun() {
    // An empty run leaves no record, so callers need not check first.
    if (!noKeys_) return;
    buffer_ += char(tag::noKeys);
    putNumber(buffer_, noKeys_);
    noKeys_ = 0;
}

void Writer::writeClockRun() {
    if (!sameClock_) return;
    buffer_ += char(tag::sameClock);
    putNumber(buffer_, sameClock_);
    sameClock_ = 0;
}

void Writer::key(const std::string& key) {
    if (key.empty()) {
        ++noKeys_;
        return;
    }
    // The empty polls came before this key and must stand before it: three of them and then "a"
    // give a run of 3 and the key.
    writeKeyRun();
    buffer_ += char(tag::key);
    putBytes(buffer_, key);
}

void Writer::clock(std::int32_t hundredths) {
    // The first reading is written in full form even if it equals the value lastClock_ starts
    // with.
    if (wroteClock_ && hundredths == lastClock_) {
        ++sameClock_;
        return;
    }
    // The run repeats the old reading, so it must be written before the new one.
    writeClockRun();
    buffer_ += char(tag::clock);
    // 1000 followed by 1025 is stored as 25; the change is negative after midnight, hence signed.
    putSigned(buffer_, std::int64_t(hundredths) - lastClock_);
    lastClock_ = hundredths;
    wroteClock_ = true;
}

void Writer::window(bool opened) {
    buffer_ += char(tag::window);
    buffer_ += char(opened ? 1 : 0);
}

void Writer::read(const std::string& name, FileWay way, const FileAnswer& answer) {
    buffer_ += char(tag::read);
    putBytes(buffer_, name);
    buffer_ += char(way);
    if (answer.openError) {
        // This byte tells what follows: 2 an open error, 1 nothing, as the bytes are those of the
        // start, 0 the packed bytes and a read error or 0.
        buffer_ += char(2);
        putNumber(buffer_, std::uint64_t(fileError(answer.openError)));
        return;
    }
    const auto start = startFiles_.find(name);
    // A read that broke off takes the long form even if its bytes match, as the short one has no
    // place for the error.
    if (answer.readError == 0 && start != startFiles_.end() && start->second == answer.bytes) {
        buffer_ += char(1);
        return;
    }
    buffer_ += char(0);
    putPacked(buffer_, answer.bytes);
    putNumber(buffer_, std::uint64_t(answer.readError ? fileError(answer.readError) : 0));
}

void Writer::write(const std::string& name, int error) {
    buffer_ += char(tag::write);
    putBytes(buffer_, name);
    putNumber(buffer_, std::uint64_t(error ? fileError(error) : 0));
}

void Writer::hold(const std::string& name, int error, bool lockFile) {
    buffer_ += char(tag::hold);
    putBytes(buffer_, name);
    // 0 is a hold that was given, 1 one refused, 2 one refused over its lock file; the error
    // number follows only after 1 and 2.
    buffer_ += char(error == 0 ? 0 : lockFile ? 2 : 1);
    if (error) putNumber(buffer_, std::uint64_t(fileError(error)));
}

void Writer::keep(int error) {
    buffer_ += char(tag::keep);
    putNumber(buffer_, std::uint64_t(error ? fileError(error) : 0));
}

// The moment, as the change from the last clock reading written; the digest;
// then which counters changed since the checkpoint before (one bit each, the
// first counter lowest), then the new values of those.
void Writer::putCheckpoint(const Checkpoint& checkpoint) {
    putSigned(buffer_, std::int64_t(checkpoint.at) - lastClock_);
    for (int shift = 0; shift < 64; shift += 8)
        buffer_ += char(std::uint8_t(checkpoint.screen >> shift));
    // New places are filled with 0, so the first checkpoint lists only counters that are not 0.
    lastCounters_.resize(checkpoint.counters.size());
    std::uint64_t changed = 0;
    // Counters 5, 0, 7 after all zeros set bits 0 and 2, so changed is 5 and the values 5 and 7
    // follow, whole and not as differences. The mask has room for 64 counters.
    for (std::size_t i = 0; i < checkpoint.counters.size(); ++i)
        if (checkpoint.counters[i] != lastCounters_[i]) changed |= std::uint64_t(1) << i;
    putNumber(buffer_, changed);
    for (std::size_t i = 0; i < checkpoint.counters.size(); ++i)
        if (changed >> i & 1) putSigned(buffer_, checkpoint.counters[i]);
    lastCounters_ = checkpoint.counters;
}

void Writer::checkpoint(const Checkpoint& checkpoint) {
    buffer_ += char(tag::checkpoint);
    putCheckpoint(checkpoint);
}

void Writer::machineEnd(const MachineEnd& end) {
    buffer_ += char(tag::machineEnd);
    buffer_ += char(end.call);
    putNumber(buffer_, end.index);
    putNumber(buffer_, std::uint64_t(end.status));
    putBytes(buffer_, end.message);
}

void Writer::ending(const Ending& ending) {
    // Both runs are closed here so that the last polls and readings stand before the ending.
    writeKeyRun();
    writeClockRun();
    buffer_ += char(tag::ending);
    buffer_ += char(ending.stopped ? 1 : 0);
    putNumber(buffer_, std::uint64_t(ending.status));
    putBytes(buffer_, ending.message);
    putCheckpoint(ending.last);
}

void Writer::flush() {
    // This may split a run: five empty polls, a flush and three more become runs of 5 and 3, which
    // stand for the same eight polls.
    writeKeyRun();
    writeClockRun();
    if (buffer_.empty()) return;
    sink_(buffer_);
    // Cleared only after the sink returns, so the bytes are still here if it throws.
    buffer_.clear();
}

std::string utcNow() {
    std::time_t now = std::time(nullptr);
    std::tm utc = {};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

}  // namespace recording
