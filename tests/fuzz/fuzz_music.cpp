// SPDX-License-Identifier: GPL-2.0-or-later
// Music strings of any bytes played one after another on the speaker, which
// keeps tempo, octave and length from one to the next. The first byte sets the
// clock up to two minutes before midnight, the rest is split into strings at
// each LF. A string may fail only with error 5; every tone and silence follows
// the one before it without overlap, a note's silences within a string without
// a gap, midnight or not.

#include <cmath>
#include <cstdint>
#include <string_view>

#include "device/devices.h"
#include "device/error.h"
#include "device/speaker.h"
#include "fuzz_support.h"

namespace {

constexpr double secondsPerDay = 86400.0;
// Between two strings the speaker waits for the clock, which shows hundredths.
constexpr double clockStep = 0.01;

// The machine logs each sound when the clock showed it asked, to its
// hundredth.
void checkLog(const std::vector<ScriptedMachine::Sound>& log) {
    for (std::size_t i = 0; i < log.size(); ++i) {
        const ScriptedMachine::Sound& t = log[i];
        expect(t.hz >= 0, "a tone of negative pitch");
        expect(std::isfinite(t.seconds) && t.seconds > 0, "a tone of no length");
        expect(t.start >= 0 && t.start < secondsPerDay, "a tone outside the day");
        if (i == 0) continue;
        double gap = t.start - (log[i - 1].start + log[i - 1].seconds);
        if (gap < -secondsPerDay / 2) gap += secondsPerDay;
        expect(gap > -clockStep - 1e-6, "a tone starts before the one before it has ended");
        expect(gap < 2 * clockStep, "a gap between two tones");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    ScriptedMachine machine(secondsPerDay - data[0] * 0.5);
    machine.setBudget(1e9);
    installDevices(machine);
    std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    while (true) {
        std::size_t end = rest.find('\n');
        std::size_t before = machine.sounds().size();
        try {
            play(rest.substr(0, end));
        } catch (const GameError& e) {
            expect(e.number == error::illegalFunctionCall, "a music string failed otherwise");
            expect(machine.sounds().size() == before, "a failed string sounded");
        }
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    checkLog(machine.sounds());
    return 0;
}
