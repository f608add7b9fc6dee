// SPDX-License-Identifier: GPL-2.0-or-later
// A recording of any bytes, read by the one reader of recordings: it loads or
// is refused with its reason, never anything else. One that loads is replayed
// as --check replays it, however long it says it is, within a small share of
// what a check may cost: the game ends, the recording runs out, the replay
// leaves it or refuses it past a bound, and nothing else escapes; what the
// check says of it holds no control byte.

#include <cstdint>
#include <string>
#include <string_view>

#include "device/backend/recording/recording.h"
#include "fuzz_support.h"
#include "recorder/check_report.h"
#include "recorder/session.h"

namespace {

// A replay takes at most this, for a fuzzer's many inputs: a small share of
// the CPU a check may take, so every bound the recording passes on the way is
// met, and the one on the CPU too.
const recording::ReplayCost fuzzCost{0.02, 1.0 / 60000.0};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    recording::Recording rec;
    try {
        rec = recording::readRecording(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const recording::RecordingError& error) {
        expect(!error.reason.empty(), "a recording was refused with no reason");
        return 0;
    }
    expect(size >= recording::firstLine.size(), "bytes shorter than a header loaded");
    playToAnEnd([&] {
        const session::Replayed replayed = session::replay(rec, nullptr, fuzzCost);
        expect(replayed.refused.empty() || replayed.exitStatus() == 2,
               "a refused replay ended otherwise than as refused");
        // Whatever the recording holds, what the check says of it reaches the
        // terminal as text.
        std::string said = session::checkJson("r", replayed, "");
        for (const std::string& line : session::checkLines("r", replayed, "")) said += line;
        for (char byte : said)
            expect(std::uint8_t(byte) >= 0x20 && byte != 0x7f, "a check printed a control byte");
    });
    return 0;
}
