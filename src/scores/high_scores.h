// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The high score chart: the three best final scores with the players' names,
// kept in the chart file.

void loadHighScores();
void saveHighScores();
// The chart on the text display, then a key.
void showHighScoreChart();
// Places state.totalScore in the table, asking for a name when it qualifies.
void enterHighScore();
