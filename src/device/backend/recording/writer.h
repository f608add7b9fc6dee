// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "device/backend/recording/recording.h"

namespace recording {

// Writes a recording as the game goes: the header, the files, then each
// answer of the machine. Equal answers in a row are kept back and written as
// one run; flush() hands everything so far, runs included, to the sink.
class Writer {
  public:
    using Sink = std::function<void(std::string_view)>;
    explicit Writer(Sink sink) : sink_(std::move(sink)) {}

    void header(const std::string& program, const std::string& date,
                const std::vector<std::string>& counterNames);
    void file(const StoredFile& file);
    void play();

    void key(const std::string& key);
    void clock(std::int32_t hundredths);
    void window(bool opened);
    void read(const std::string& name, FileWay way, const FileAnswer& answer);
    // A write, a hold or a keep of the file: 0 when done, else its error.
    void write(const std::string& name, int error);
    void hold(const std::string& name, int error, bool lockFile);
    void keep(int error);
    void checkpoint(const Checkpoint& checkpoint);
    void machineEnd(const MachineEnd& end);
    void ending(const Ending& ending);

    void flush();

  private:
    // A run kept back goes out before the next answer of its kind.
    void writeKeyRun();
    void writeClockRun();
    void putCheckpoint(const Checkpoint& checkpoint);

    Sink sink_;
    std::string buffer_;
    std::uint64_t noKeys_ = 0;
    std::uint64_t sameClock_ = 0;
    std::int32_t lastClock_ = 0;
    bool wroteClock_ = false;
    std::vector<std::int64_t> lastCounters_;
    // The files stored at the start, which a read that gives the same bytes
    // names rather than holds again.
    std::map<std::string, std::string> startFiles_;
};

// The current date and time in UTC, as a header holds it.
std::string utcNow();

}  // namespace recording
