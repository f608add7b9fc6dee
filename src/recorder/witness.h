// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What a recording needs to know of the game: the counters its checkpoints
// hold, the files of the play folder it keeps, and the chart it notes again
// at every read.
namespace witness {

std::vector<std::string> counterNames();
std::vector<std::int64_t> counters();

// The play folder's files the game reads: every screen up to the first
// missing number, the sprite sheet, the title picture and the chart.
std::vector<std::string> playFolderFiles();
std::vector<std::string> watchedFiles();

// The game on now (or the last one): the screens it has cleared, its score,
// and whether it is played in the window.
int screensCleared();
std::int32_t totalScore();
bool graphics();

}  // namespace witness
