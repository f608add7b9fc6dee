// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The high score chart: the three best final scores with the players' names,
// kept in the chart file.

#include "state/state.h"

void loadHighScores();
// Stores the chart with entry, the one just entered, in its place among those
// the file holds as it is stored; state.highScores then holds the chart as the
// file does.
void saveHighScores(const HighScoreEntry& entry);
// The chart on the text display, then a key.
void showHighScoreChart();
// Places state.totalScore in the table, asking for a name when it qualifies.
void enterHighScore();
