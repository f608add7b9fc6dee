// SPDX-License-Identifier: GPL-2.0-or-later
#include <cstddef>
#include <optional>
#include <string>

#include "device/devices.h"
#include "device/error.h"
#include "device/file_lock.h"
#include "device/files.h"
#include "scores/chart_format.h"
#include "scores/high_scores.h"
#include "state/state.h"

void saveHighScores(const HighScoreEntry& entry) {
    // Another game may have stored its entry since this one loaded the chart,
    // so the entry goes into the chart as the file holds it now, and nothing
    // is stored when it has no place there any more. A chart that is gone, or
    // ends early or holds a score beyond 16 bits, is stored as this game holds
    // it, the entry already in place.
    HighScoreTable stored = state.highScores;
    auto compose = [&](ByteStream* old) -> std::optional<std::string> {
        if (!old) return chartRecords(stored);
        try {
            stored = chartTable(*old);
        } catch (const GameError& failure) {
            if (failure.number != error::inputPastEnd && failure.number != error::overflow) throw;
            return chartRecords(stored);
        }
        const std::size_t rank = rankFor(stored, entry.score);
        if (rank == 3) return std::nullopt;
        placeAt(stored, rank, entry);
        return chartRecords(stored);
    };
    try {
        // Two games ending together store their entries one after the other,
        // under the machine's hold on the chart (a lock on its file, or the
        // lock every tab of a web page honours).
        Machine& machine = devices().machine;
        const std::unique_ptr<FileHold> held =
            machine.holdFile(chartFile, FileLock::patience, machineEndingAsked());
        replaceFile(machine, chartFile, newChartFile, compose);
        held->keep();
    } catch (const LockFileError& failure) {
        // A chart that cannot be created is never "File not found": under the
        // game's handler that number completes the game. Nor is its lock file.
        if (failure.number == error::fileNotFound) throw LockFileError{{error::pathNotFound}};
        throw;
    } catch (const GameError& failure) {
        if (failure.number == error::fileNotFound) throw GameError{error::pathNotFound};
        throw;
    }
    state.highScores = stored;
}
