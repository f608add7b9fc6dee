// SPDX-License-Identifier: GPL-2.0-or-later
#include "game/status.h"

#include <cmath>
#include <string>

#include "device/console.h"
#include "display/chosen_colour.h"
#include "state/state.h"

namespace {

constexpr double secondsPerDay = 86400.0;

// Every intermediate result is a 16-bit counter: a score that does not fit is
// an overflow, never a wrapped number.
Int16 itemPoints() {
    Int16 score = 10 * state.binsCarried;
    score += Int16(15 * state.linersCarried);
    score += Int16(15 * state.binsDumped);
    score += Int16(20 * state.linersDumped);
    score -= state.timePenalty;
    score += state.screenBonus;
    return score;
}

void edge(int row, std::uint8_t left, int length, std::uint8_t right) {
    locate(row, 1);
    printGlyph(left);
    print(std::string(length, char(196)));
    printGlyph(right);
}

void barSide(int row) {
    locate(row, 1);
    printGlyph(179);
    tab(80);
    printGlyph(179);
}

void boxRow(int row, const char* label) {
    locate(row, 1);
    printGlyph(179);
    print(label);
    locate(row, 17);
    printGlyph(179);
    lineEnd();
}

}  // namespace

void updateStatus() {
    double t1 = timer();
    double elapsed = t1 - state.screenStart;
    // The clock starts again from 0 at midnight: a screen played across it goes
    // on counting its time instead of jumping a day back, which no 16-bit
    // penalty could hold.
    if (elapsed < -secondsPerDay / 2) elapsed += secondsPerDay;
    // floor, not truncation: a screen started in the second half of a clock
    // second has a negative elapsed time and earns 5 points until it catches up.
    state.timePenalty = std::int64_t(std::floor(elapsed / 10.0)) * 5;
    state.screenScore = itemPoints();

    chosenColour(14, 0);  // the numbers
    locate(3, 8);
    printNumber(double(Int16(state.binsDumped + state.linersDumped)));
    lineEnd();
    locate(5, 8);
    printNumber(double(state.itemsOnScreen));
    lineEnd();

    // A screen never scores below nothing: the clamped value is what is shown
    // and what the screen adds to the total.
    if (state.screenScore < 0) state.screenScore = 0;

    locate(22, 5);
    printNumber(double(Int16(state.screenScore + state.totalScore)));
    tab(30);
    printNumber(double(Int16(state.binsCarried + state.linersCarried)));
    tab(48);
    printNumber(double(state.screenNumber));
    tab(61);
    double t2 = timer();
    printNumber(std::floor(double(state.deadline) - t2));
    lineEnd();

    // Yellow on green is the colour of the text playfield's cells: the cell
    // redraws that follow a refresh print in it without setting a colour.
    chosenColour(14, 2);
}

void drawStatusPanel() {
    chosenColour(3, 0);

    edge(20, 218, 78, 191);
    barSide(21);
    barSide(22);
    edge(23, 192, 78, 217);

    locate(21, 3);
    print("Score:");
    tab(22);
    print("Binbags carried:");
    tab(41);
    print("Screen number:");
    tab(60);
    print("Time:");

    edge(1, 218, 15, 191);
    lineEnd();
    boxRow(2, "  Liners Dumped");
    boxRow(3, "");
    boxRow(4, "  Total Liners");
    boxRow(5, "");
    edge(6, 192, 15, 217);
    lineEnd();

    updateStatus();
}
