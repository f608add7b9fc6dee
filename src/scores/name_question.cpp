// SPDX-License-Identifier: GPL-2.0-or-later
#include "device/console.h"
#include "device/devices.h"
#include "device/error.h"
#include "device/file_lock.h"
#include "failure/fatal.h"
#include "scores/chart_format.h"
#include "scores/high_scores.h"
#include "state/state.h"

namespace {

// A failed save, the one being handled, is reported by the game's handler
// under the chart's own name, or under its lock file's when that is what
// failed.
[[noreturn]] void saveFailed() {
    try {
        throw;
    } catch (const LockFileError& failure) {
        fileErrorHandler(failure.number, FileLock::fileFor(chartFile));
    } catch (const GameError& failure) {
        fileErrorHandler(failure.number, chartFile);
    }
}

// The program is ending while the chart is shown: the entry just typed is
// saved on the way out. A failed save is still reported, and the program ends
// as it was asked to.
[[noreturn]] void saveOnTheWayOut(const ProgramEnd& ending, const HighScoreEntry& entry) {
    try {
        saveHighScores(entry);
    } catch (const GameError&) {
        try {
            saveFailed();
        } catch (const ProgramEnd& report) {
            throw ProgramEnd{ending.status, report.message};
        }
    }
    throw ending;
}

}  // namespace

void enterHighScore() {
    HighScoreTable& table = state.highScores;
    const std::size_t rank = rankFor(table, state.totalScore);
    if (rank == 3) {
        showHighScoreChart();
        return;
    }
    placeAt(table, rank, {"", state.totalScore});
    table[rank].name = storableName(lineInput("What is your name", true));
    devices().machine.nameTaken(table[rank].name);
    const HighScoreEntry entry = table[rank];
    // The save ahead leaves the chart shown the game's own.
    devices().machine.saveAhead(chartFile, [&] {
        const HighScoreTable shown = table;
        saveHighScores(entry);
        table = shown;
    });
    try {
        showHighScoreChart();
    } catch (const ProgramEnd& ending) {
        saveOnTheWayOut(ending, entry);
    }
    try {
        saveHighScores(entry);
    } catch (const GameError&) {
        saveFailed();
    }
}
