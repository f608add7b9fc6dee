// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstddef>
#include <string>

#include "device/play_folder.h"
#include "state/state.h"

class ByteStream;

// The chart file: three records of a quoted name, a comma and a score, each
// ended by CR LF, rank 1 first.

// The three records of the table, as the file holds them.
std::string chartRecords(const HighScoreTable& table);

// The three records read whole, as a later game's load reads them: a chart
// that ends early fails with error 62, a score outside 16 bits with error 6.
HighScoreTable chartTable(ByteStream& in);

// The rank a score takes in the table: below every row of its score or more,
// so a new score equal to an old one goes below it. 3 when it has none.
std::size_t rankFor(const HighScoreTable& table, Int16 score);
// Moves the rows from rank on down by one, the last row dropped, and puts entry
// at rank.
void placeAt(HighScoreTable& table, std::size_t rank, const HighScoreEntry& entry);

// The record layout has no room for a double quote inside a name: it would end
// the name early when the chart is read back, so it becomes an apostrophe.
std::string storableName(std::string name);
