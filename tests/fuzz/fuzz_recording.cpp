// SPDX-License-Identifier: GPL-2.0-or-later
// A recording of any bytes, read by the one reader of recordings: it loads or
// is refused with its reason, never anything else. One that loads and holds
// no more answers than a short game is replayed as --check replays it: the
// game ends, the recording runs out or the replay leaves it, and nothing else
// escapes; what the check says of it holds no control byte.

#include <cstdint>
#include <string>
#include <string_view>

#include "device/backend/recording/recording.h"
#include "fuzz_support.h"
#include "recorder/check_report.h"
#include "recorder/session.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    recording::Recording rec;
    try {
        rec = recording::readRecording(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const recording::RecordingError& error) {
        expect(!error.reason.empty(), "a recording was refused with no reason");
        return 0;
    }
    expect(size >= recording::firstLine.size(), "bytes shorter than a header loaded");
    if (answersIn(rec) > mostAnswers) return 0;
    playToAnEnd([&] {
        const session::Replayed replayed = session::replay(rec);
        // Whatever the recording holds, what the check says of it reaches the
        // terminal as text.
        std::string said = session::checkJson("r", replayed, "");
        for (const std::string& line : session::checkLines("r", replayed, "")) said += line;
        for (char byte : said)
            expect(std::uint8_t(byte) >= 0x20 && byte != 0x7f, "a check printed a control byte");
    });
    return 0;
}
