// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "device/backend/recording/recording.h"
#include "device/file_side.h"

// What a recording needs to know of the game: the counters its checkpoints
// hold, and the files of the play folder it stores at the start.
namespace witness {

std::vector<std::string> counterNames();
std::vector<std::int64_t> counters();

// The play folder's files the game reads, as the machine gives them now:
// every screen up to the first that cannot be read, the sprite sheet, the
// title picture and the chart.
std::vector<recording::StoredFile> playFolderFiles(FileSide& files);

// The game on now (or the last one): the screens it has cleared, its score,
// and whether it is played in the window.
int screensCleared();
std::int32_t totalScore();
bool graphics();

}  // namespace witness
