// SPDX-License-Identifier: GPL-2.0-or-later
#include "tamper.h"

#include <fstream>
#include <iterator>

#include "device/backend/recording/bytes.h"
#include "device/backend/recording/tags.h"
#include "device/backend/recording/writer.h"

namespace tamper {

// A Recording keeps each kind of answer in a list of its own, so they are written list after list
// and not mixed as they came in play.
std::string encode(const recording::Recording& rec) {
    std::string bytes;
    recording::Writer writer([&](std::string_view more) { bytes += more; });
    writer.header(rec.program, rec.date, rec.counterNames);
    for (const auto& file : rec.files) writer.file(file);
    writer.play();
    std::size_t checkpoint = 0;
    // Equal answers in a row are stored as one value with a count; they are handed to the writer
    // one at a time.
    for (const auto& run : rec.keys)
        for (std::uint64_t i = 0; i < run.count; ++i) {
            writer.key(run.value);
            // A checkpoint belongs after each key that is not empty, as long as there are any
            // left. With three empty answers and then a key, the first checkpoint follows the
            // fourth answer.
            if (!run.value.empty() && checkpoint < rec.checkpoints.size())
                writer.checkpoint(rec.checkpoints[checkpoint++]);
        }
    for (const auto& run : rec.clocks)
        for (std::uint64_t i = 0; i < run.count; ++i) writer.clock(run.value);
    for (bool opened : rec.windows) writer.window(opened);
    for (const auto& call : rec.fileCalls) {
        switch (call.call) {
            case recording::FileCall::read: {
                // Hides the outer string within this case; the writer still adds to the outer one,
                // which its function captured.
                std::string bytes;
                // Such a read carries no bytes itself but takes the stored file's, so a change to
                // that file changes the read with it.
                if (call.fromStart) {
                    for (const auto& file : rec.files)
                        if (file.name == call.name) bytes = file.bytes;
                } else if (call.error == 0) {
                    bytes = call.bytes.unpacked();
                }
                writer.read(call.name, call.way, {call.error, bytes, call.readError});
                break;
            }
            case recording::FileCall::write:
                writer.write(call.name, call.error);
                break;
            case recording::FileCall::hold:
                writer.hold(call.name, call.error, call.lockFile);
                break;
            case recording::FileCall::keep:
                writer.keep(call.error);
                break;
        }
    }
    if (rec.machineEnd) writer.machineEnd(*rec.machineEnd);
    if (rec.ending) writer.ending(*rec.ending);
    // What the writer still holds reaches the string only here, so this comes before the return.
    writer.flush();
    return bytes;
}

std::string changed(const recording::Recording& rec,
                    const std::function<void(recording::Recording&)>& change) {
    // Only the copy is changed, so one honest recording can serve many cases.
    recording::Recording copy = rec;
    change(copy);
    return encode(copy);
}

void firstKeyBecomes(recording::Recording& rec, const std::string& from, const std::string& to) {
    // A recording without that key is left as it was.
    for (auto& run : rec.keys)
        if (run.value == from) {
            run.value = to;
            return;
        }
}

std::string zlibBomb(int count, std::size_t size) {
    std::string bytes;
    recording::Writer writer([&](std::string_view more) { bytes += more; });
    writer.header("1.0.0", "2027-01-01T00:00:00Z", {"screenNumber"});
    for (int n = 0; n < count; ++n)
        writer.file({"bomb" + std::to_string(n), true, std::string(size, '\0')});
    writer.play();
    writer.flush();
    return bytes;
}

}  // namespace tamper

namespace tamper {

std::string endlessWait() {
    std::string bytes;
    recording::Writer writer([&](std::string_view more) { bytes += more; });
    writer.header("1.0.0", "2027-01-01T00:00:00Z", {"screenNumber"});
    for (const char* name : {"screen1.asc", "sprite.grf", "garvolk", "highscr.dat"}) {
        std::ifstream in(name, std::ios::binary);
        // A file that is not there is stored as absent and empty. The stream is tested before it
        // is read, as braces evaluate from left to right.
        writer.file({name, bool(in), std::string(std::istreambuf_iterator<char>(in), {})});
    }
    writer.play();
    // One real clock answer, so that the repeat added below has a value to repeat.
    writer.clock(3600000);
    // Flushed before anything is added by hand, or bytes the writer still held would be missing
    // ahead of the tags.
    writer.flush();
    // Runs as long as a number holds, which no writer of games makes.
    bytes += char(recording::tag::noKeys);
    // 2 to the power 62 answers, said by a count and not written out, which keeps the recording
    // small.
    recording::putNumber(bytes, std::uint64_t(1) << 62);
    bytes += char(recording::tag::sameClock);
    recording::putNumber(bytes, std::uint64_t(1) << 62);
    return bytes;
}

}  // namespace tamper
