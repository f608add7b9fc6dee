// SPDX-License-Identifier: GPL-2.0-or-later
// A chart file of any bytes as highscr.dat, read as the first game of a run
// reads it (under the start-up fallback nothing may escape) and as a later game
// does (under the game's handler). A chart that loads is saved with a new best
// entry and read back: it must come back as it was with the entry in its place,
// a double quote in a name kept as an apostrophe, since the record has no room
// for a quote.

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include "device/devices.h"
#include "failure/rule.h"
#include "fuzz_support.h"
#include "game/startup.h"
#include "scores/chart_format.h"
#include "scores/high_scores.h"
#include "state/state.h"

namespace {

std::string chartBytes() {
    std::ifstream in("highscr.dat", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool sameChart(const HighScoreTable& saved, const HighScoreTable& read) {
    for (std::size_t rank = 0; rank < saved.size(); ++rank) {
        std::string name = saved[rank].name;
        std::replace(name.begin(), name.end(), '"', '\'');
        if (read[rank].name != name || read[rank].score != saved[rank].score) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    enterScratchFolder();
    registerFailureHandlers();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    writeFile("highscr.dat", data, size);
    ScriptedMachine machine;
    installDevices(machine);

    // The first game: every failed read is skipped and the game goes on.
    resetState();
    putInForce(FailureRule::fallbackHandler);
    try {
        loadHighScores();
    } catch (...) {
        broken("the first game's chart read let something escape the fallback");
    }

    // A later game: a bad chart ends the program through the game's handler.
    resetState();
    putInForce(FailureRule::gameErrorHandler);
    try {
        loadHighScores();
    } catch (const ProgramEnd&) {
        return 0;
    }
    // A new best entry goes into the chart as it was read, and the chart reads
    // back so; where every row holds the best score there is no place for it,
    // and the file is left as it was.
    HighScoreTable expected = state.highScores;
    const HighScoreEntry entry{"New \"best\"", 32767};
    const std::size_t rank = rankFor(expected, entry.score);
    if (rank < 3) placeAt(expected, rank, entry);
    saveHighScores(entry);
    if (rank == 3) {
        expect(chartBytes() == std::string(reinterpret_cast<const char*>(data), size),
               "a chart with no place for the entry was written");
        return 0;
    }
    resetState();
    loadHighScores();
    expect(sameChart(expected, state.highScores), "a saved chart reads back otherwise");
    return 0;
}
