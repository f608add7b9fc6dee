// SPDX-License-Identifier: GPL-2.0-or-later
#include "game/status.h"

#include <gtest/gtest.h>

#include "device/error.h"
#include "display/playfield.h"
#include "game_fixture.h"
#include "golden.h"

namespace {

// Checks how the status numbers are worked out from the game state and where they stand on the
// text screen. A test sets counters in the shared state, and often the machine's clock, then calls
// drawStatusPanel for the whole panel or updateStatus for a refresh. It reads back screen cells,
// or the timePenalty and screenScore left in the state. SetUp puts the clock at the screen's
// start, so no time has passed and 100 seconds remain until a test moves the clock or the
// deadline.
class StatusPanel : public GameFixture {
  protected:
    void SetUp() override {
        // Overriding SetUp replaces the fixture's own, so it has to be called by hand, and first,
        // so that nothing it sets can replace the values below.
        GameFixture::SetUp();
        machine.setClock(36000.0);
        state.screenStart = 36000;
        state.deadline = 36100;
    }
    std::string row22(int from, int to) { return span(22, from, to); }
};

TEST_F(StatusPanel, AFreshScreenShowsBothBoxesTheirLabelsAndNumbers) {
    put(5, 20, ' ');
    put(3, 4, 153);
    put(3, 5, 154);
    put(8, 0, 219);
    put(16, 39, 1);
    state.header.dumpRow = 5;
    state.header.dumpCol = 20;
    state.itemsOnScreen = 2;
    state.totalScore = 120;
    state.screenNumber = 3;
    state.playerRow = 5;
    state.playerCol = 20;
    drawPlayfield();
    drawStatusPanel();
    drawPlayer();
    EXPECT_TRUE(matchesGoldenScreen(text(), "fresh_screen"));
}

// A number that is not negative has a blank in its sign place. The box on row 3 adds what was
// dumped, 2 + 1 = 3, and row 22 from column 30 adds what is carried, 1 + 3 = 4.
TEST_F(StatusPanel, NumbersStandAtTheirColumnsWithASignPlace) {
    state.binsDumped = 2;
    state.linersDumped = 1;
    state.itemsOnScreen = 12;
    state.binsCarried = 1;
    state.linersCarried = 3;
    state.totalScore = 7;
    state.screenNumber = 4;
    drawStatusPanel();
    EXPECT_EQ(span(3, 8, 10), " 3 ");
    EXPECT_EQ(span(5, 8, 11), " 12 ");
    // 15 + 15 + 20 + 10 + 45 for the items, 7 banked.
    EXPECT_EQ(row22(5, 29), " 112" + std::string(21, ' '));
    EXPECT_EQ(row22(30, 47), " 4" + std::string(16, ' '));
    EXPECT_EQ(row22(48, 60), " 4" + std::string(11, ' '));
    EXPECT_EQ(row22(61, 65), " 100 ");
    EXPECT_EQ(cell(22, 5).fg, 14);
    EXPECT_EQ(cell(22, 5).bg, 0);
    EXPECT_EQ(cell(3, 9).bg, 0);
    // What follows prints in the playfield's colours, from the line below.
    EXPECT_EQ(text().foreground(), 14);
    EXPECT_EQ(text().background(), 2);
    EXPECT_EQ(text().cursorRow(), 23);
    EXPECT_EQ(text().cursorCol(), 1);
}

TEST_F(StatusPanel, TheTimePenaltyIsFivePointsForEachWholeTenSeconds) {
    struct Case {
        double elapsed;
        int penalty;
    };
    // A screen that started in the second half of a clock second has a
    // negative elapsed time at first: floor makes it a bonus of 5.
    const Case cases[] = {{9.9, 0}, {10.0, 5}, {19.9, 5}, {20.0, 10}, {-0.5, -5}, {0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.elapsed);
        state.binsDumped = 4;
        machine.setClock(36000.0 + c.elapsed);
        updateStatus();
        EXPECT_EQ(state.timePenalty, c.penalty);
        // Four dumped bins earn 4 * 15 = 60 points, so the case of -0.5 seconds expects 65.
        EXPECT_EQ(state.screenScore, 60 - c.penalty);
    }
}

TEST_F(StatusPanel, AScoreBelowNothingIsStoredAsNothing) {
    state.totalScore = 250;
    state.binsCarried = 1;
    machine.setClock(36000.0 + 30.0);  // penalty 15 against 10 points
    updateStatus();
    // 10 - 15 = -5 becomes 0, so the 250 banked points are shown undiminished.
    EXPECT_EQ(state.screenScore, 0);
    EXPECT_EQ(row22(5, 9), " 250 ");
}

TEST_F(StatusPanel, RemainingSecondsCountOnBelowZero) {
    state.deadline = 36010;
    struct Case {
        double clock;
        const char* shown;
    };
    // The seconds are rounded down, not towards zero: 0.01 past the deadline shows -1, and 20.5
    // past it shows -21.
    const Case cases[] = {{36000.4, " 9 "},
                          {36009.99, " 0 "},
                          {36010.0, " 0 "},
                          {36010.01, "-1 "},
                          {36030.5, "-21 "}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clock);
        machine.setClock(c.clock);
        updateStatus();
        EXPECT_EQ(row22(61, 60 + int(std::string(c.shown).size())), c.shown);
    }
}

TEST_F(StatusPanel, AShorterNumberLeavesNoStaleDigit) {
    state.totalScore = 12345;
    state.binsCarried = 15;
    state.itemsOnScreen = 10;
    drawStatusPanel();
    // The first total was 12345 + 15 * 10 = 12495, so the lone 5 has to blank four digits after
    // it.
    state.totalScore = 5;
    state.binsCarried = 0;
    state.itemsOnScreen = 9;
    updateStatus();
    EXPECT_EQ(row22(5, 29), " 5" + std::string(23, ' '));
    EXPECT_EQ(row22(30, 33), " 0  ");
    EXPECT_EQ(span(5, 8, 11), " 9  ");
}

TEST_F(StatusPanel, AScoreBeyondSixteenBitsIsAnOverflow) {
    // 1700 * 20 = 34000 lies above 32767, the largest signed 16-bit number.
    state.linersDumped = 1700;  // 34,000 points
    try {
        updateStatus();
        FAIL() << "the score did not overflow";
    } catch (const GameError& e) {
        EXPECT_EQ(e.number, error::overflow);
    }
}

TEST_F(StatusPanel, AScreenPlayedAcrossMidnightCountsItsTimeOn) {
    state.screenStart = 86390;
    state.deadline = 86490;  // beyond midnight: the clock never reaches it
    state.binsDumped = 2;
    // The clock starts again from 0 after 86400, so the elapsed time is 86400 - 86390 + 15 = 25
    // seconds, where a plain subtraction would be far below zero.
    machine.setClock(15.0);
    EXPECT_NO_THROW(updateStatus());
    EXPECT_EQ(state.timePenalty, 10);  // 25 seconds
    EXPECT_EQ(state.screenScore, 20);
}

}  // namespace
