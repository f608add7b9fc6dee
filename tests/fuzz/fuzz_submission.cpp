// SPDX-License-Identifier: GPL-2.0-or-later
// Any bytes sent to the chart server, through what its verifier does with
// them: refused with a reason, or runs whose names the board may show and
// whose answer goes through the verifier's JSON unchanged. Nothing else.

#include <cstdint>
#include <string_view>

#include "chart/names.h"
#include "chart/verdict.h"
#include "device/backend/recording/recording.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    try {
        if (answersIn(recording::readRecording(bytes)) > mostAnswers) return 0;
    } catch (const recording::RecordingError&) {
    }
    const chart::Verdict verdict = chart::verdictOf(bytes);
    expect(verdict.runs.empty() != verdict.refusal.empty(),
           "a verdict with runs and a refusal, or with neither");
    for (const chart::Run& run : verdict.runs) {
        expect(chart::isDigest(run.id) && chart::isDigest(run.board), "a run named by no digest");
        expect(chart::acceptableName(run.name), "a run's name the board may not show");
        expect(run.ending == "completed" || run.ending == "too slow" || run.ending == "dog",
               "a run that banked no score");
    }
    expect(chart::verdictFromJson(chart::verdictJson(verdict)) == verdict,
           "the verifier's answer changed on its way to the server");
    return 0;
}
