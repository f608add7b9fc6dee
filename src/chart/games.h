// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <string>
#include <vector>

#include "device/backend/recording/recording.h"

// Each game a recording holds, as its replay found it: the one place the
// chart reads the replaying session's results.
namespace chart {

struct GameResult {
    std::string id;  // the digest of the answers the game took
    int screens = 0;
    int score = 0;
    std::string ending;  // "completed", "too slow", "dog", "quit" or "fatal"
    std::string name;    // typed at the chart's question, code page 437 bytes
    bool graphics = false;
    double seconds = 0;
};

struct ReplayedGames {
    std::vector<GameResult> games;  // the games that ended, in order
    std::string diverged;           // where the replay left the recording, or ""
    bool cutShort = false;
    bool stopped = false;  // a demo, stopped while its game went on
};

ReplayedGames replayGames(const recording::Recording& rec);

}  // namespace chart
