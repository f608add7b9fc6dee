// SPDX-License-Identifier: GPL-2.0-or-later
#include "device/error.h"
#include "device/files.h"
#include "device/shared_save.h"
#include "scores/chart_format.h"
#include "scores/high_scores.h"

void saveHighScores() {
    try {
        saveShared(chartFile, [] { replaceFile(chartFile, newChartFile, chartRecords()); });
    } catch (const GameError& failure) {
        // A chart that cannot be created is never "File not found": under the
        // game's handler that number completes the game.
        if (failure.number == error::fileNotFound) throw GameError{error::pathNotFound};
        throw;
    }
}
