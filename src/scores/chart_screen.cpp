// SPDX-License-Identifier: GPL-2.0-or-later
#include <string>

#include "device/console.h"
#include "scores/high_scores.h"
#include "state/state.h"

// Draws the three entries of state.highScores in a box on the text display and returns after a
// key, leaving the table unchanged.
void showHighScoreChart() {
    cls();
    screenText();
    locate(3, 40);
    printLine("HIGH SCORE CHART");
    locate(5, 30);
    printLine("\xd5" + std::string(30, '\xcd') + "\xb8");
    for (int rank = 1; rank <= 3; ++rank) {
        const HighScoreEntry& entry = state.highScores[std::size_t(rank - 1)];
        // Ranks 1 to 3 fall on rows 6 to 8, between the borders on rows 5 and 9.
        locate(5 + rank, 30);
        printGlyph(179);
        tab(32);
        printNumber(rank);
        print(".");
        tab(37);
        printNumber(double(entry.score));
        tab(45);
        print(entry.name);
        tab(61);
        printGlyph(179);
    }
    locate(9, 30);
    print("\xd4" + std::string(30, '\xcd') + "\xbe");
    locate(11, 33);
    printLine("Press any key to continue");
    waitKey();
}
