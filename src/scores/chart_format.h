// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <string>

// The chart file: three records of a quoted name, a comma and a score, each
// ended by CR LF, rank 1 first.

inline constexpr const char* chartFile = "highscr.dat";
// The new chart is written beside the old one and renamed over it only when it
// is whole on the disk.
inline constexpr const char* newChartFile = "highscr.tmp";

// The three records of state.highScores, as the file holds them.
std::string chartRecords();

// The record layout has no room for a double quote inside a name: it would end
// the name early when the chart is read back, so it becomes an apostrophe.
std::string storableName(std::string name);
