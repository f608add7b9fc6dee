// SPDX-License-Identifier: GPL-2.0-or-later
#include "chart/games.h"

#include "chart/digests.h"
#include "recorder/session.h"
#include "state/state.h"

namespace chart {

// The score and the screen number are read from the global state as the replay leaves it, so
// nothing that changes it may come between. A divergence is only reported; it does not keep the
// game out of the list.
ReplayedGames replayGames(const recording::Recording& rec) {
    session::writeFiles(rec);
    const session::Replayed replayed = session::replay(rec);
    ReplayedGames out;
    out.diverged = replayed.diverged;
    out.cutShort = replayed.cutShort;
    out.stopped = replayed.ending.stopped;
    if (!replayed.cutShort && !replayed.ending.stopped && replayed.ending.status == 0 &&
        state.totalScore > 0) {
        std::string answers;
        // Each entry is a value and its repeat count: key "a" taken 3 times adds "a3;". Equal
        // answers therefore give an equal id.
        for (const auto& run : rec.keys) answers += run.value + std::to_string(run.count) + ";";
        for (const auto& run : rec.clocks)
            answers += std::to_string(run.value) + "x" + std::to_string(run.count) + ";";
        out.games.push_back(GameResult{sha256Hex(answers),
                                       int(std::max<std::int64_t>(0, state.screenNumber - 1)),
                                       int(state.totalScore), "completed", "", rec.graphics(), 0});
    }
    return out;
}

}  // namespace chart
