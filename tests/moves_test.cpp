// SPDX-License-Identifier: GPL-2.0-or-later
#include "game/moves.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "device/console.h"
#include "device/error.h"
#include "device/random.h"
#include "game_fixture.h"

namespace {

// The player stands on view row 5, column 10 of a View with viewTop 4 (map row
// 9); the dump point lies elsewhere unless a case puts it under the target.
class Moves : public GameFixture {
  protected:
    // The base set-up runs first so that the values below stand over what it leaves. Tests that
    // loop over cases call SetUp again by hand, so it must restore all that a case can change
    // here.
    void SetUp() override {
        GameFixture::SetUp();
        state.viewTop = 4;
        state.playerRow = 5;
        state.playerCol = 10;
        state.header.dumpRow = 30;
        state.header.dumpCol = 0;
        state.screenStart = 36000;
        state.deadline = 36100;
        state.itemsOnScreen = 10;
    }
    // The target is in View coordinates like the player, so viewTop is not added: row 5, column 11
    // here is the cell the tests reach as map row 9, column 11.
    void aimRight() {
        state.targetRow = state.playerRow;
        state.targetCol = state.playerCol + 1;
    }
    // Counts the 1000 Hz sounds in the machine's whole log, not just those of the last call. The
    // table test expects 0 or 1 for each case, so it needs the log to start afresh with each
    // SetUp.
    int beeps() const {
        const auto& log = machine.sounds();
        return int(std::count_if(log.begin(), log.end(),
                                 [](const ScriptedMachine::Sound& t) { return t.hz == 1000; }));
    }
    // Seeds the random numbers and makes sure of the first value they draw.
    void seedFirstDraw(double seed, double above, double below) {
        // The value is looked at in a separate generator with the same seed. Drawing it from the
        // game's own generator would use it up, and the code under test would then decide on the
        // second value.
        Random copy;
        copy.seed(seed);
        double first = copy.next();
        ASSERT_GT(first, above);
        ASSERT_LT(first, below);
        devices().random.seed(seed);
    }
};

TEST_F(Moves, TheTargetCellDecidesWhatAStepDoes) {
    struct Case {
        const char* name;
        std::uint8_t target;
        int bins, liners;  // carried before the step
        bool onDumpPoint;
        // Bins and liners delivered, added together.
        int binsAfter, linersAfter, dumpedAfter;
        std::uint8_t cellAfter;
        bool moves;
    };
    // Glyph 153 is a full bin and 154 a full liner; 61 and 129 are what they turn into once
    // emptied. A load of 3 bins and 1 liner is 4, so one more item is taken; at 5 the player moves
    // onto the item but leaves it full. On the dump point the pick-up comes before the delivery: 1
    // bin carried and 1 picked up make 2 dumped.
    const Case cases[] = {
        {"load 4 onto a bin", 153, 3, 1, false, 4, 1, 0, 61, true},
        {"load 4 onto a liner", 154, 4, 0, false, 4, 1, 0, 129, true},
        {"load 5 onto a bin stands on it", 153, 2, 3, false, 2, 3, 0, 153, true},
        {"an emptied bin is walkable", 61, 1, 0, false, 1, 0, 0, 61, true},
        {"a spill is walkable", 224, 0, 0, false, 0, 0, 0, 224, true},
        {"a bin on the dump point: picked up and delivered", 153, 1, 0, true, 0, 0, 2, 61, true},
        {"an empty load onto the dump point", ' ', 0, 0, true, 0, 0, 0, ' ', true},
        {"an obstacle", 219, 2, 0, false, 2, 0, 0, 219, false},
        {"an obstacle below 32", 17, 0, 1, false, 0, 1, 0, 17, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Must come before the cell, dump point and load are set, or it would undo them and let
        // the last case's position leak in.
        SetUp();
        put(9, 11, c.target);
        if (c.onDumpPoint) {
            state.header.dumpRow = 9;
            state.header.dumpCol = 11;
        }
        state.binsCarried = c.bins;
        state.linersCarried = c.liners;
        aimRight();
        applyMove(false);
        EXPECT_EQ(state.binsCarried, c.binsAfter);
        EXPECT_EQ(state.linersCarried, c.linersAfter);
        EXPECT_EQ(state.binsDumped + state.linersDumped, c.dumpedAfter);
        EXPECT_EQ(at(9, 11), c.cellAfter);
        EXPECT_EQ(state.playerCol, c.moves ? 11 : 10);
        EXPECT_EQ(state.playerRow, 5);
        EXPECT_EQ(beeps(), c.moves ? 0 : 1);
    }
}

TEST_F(Moves, APickUpChangesOnlyItsOwnCellAndShowsInTheScore) {
    // The bin follows eleven letters, so it lies at column 11, the target. The row is 11 + 1 + 28
    // = 40 cells wide and "tail" lies beyond them, which shows that a pick-up replaces one
    // character and neither shortens nor shifts the string.
    state.map[9] = "abcdefghijk" + std::string(1, char(153)) + std::string(28, 'z') + "tail";
    aimRight();
    applyMove(false);
    EXPECT_EQ(state.map[9], "abcdefghijk=" + std::string(28, 'z') + "tail");
    EXPECT_EQ(span(22, 5, 8), " 10 ");
}

TEST_F(Moves, ADeliveryMovesItsPointsToTheDeliveredRate) {
    state.header.dumpRow = 9;
    state.header.dumpCol = 11;
    state.binsCarried = 2;
    state.linersCarried = 3;
    aimRight();
    applyMove(false);
    EXPECT_EQ(state.binsDumped, 2);
    EXPECT_EQ(state.linersDumped, 3);
    // Delivered bins count 15 and liners 20, so the score is 30 + 60 = 90. An undelivered bin
    // counts 10, as the pick-up test shows.
    EXPECT_EQ(state.screenScore, 2 * 15 + 3 * 20);
    EXPECT_EQ(span(3, 8, 10), " 5 ");
}

TEST_F(Moves, AnObstacleThrowsAwayOneWaitingKeyOnly) {
    put(9, 11, 35);
    // Two keys wait so that throwing away none, one or both can be told apart: only "b" may be
    // left.
    machine.keys({"a", "b"});
    aimRight();
    applyMove(false);
    EXPECT_EQ(inkey(), "b");
}

TEST_F(Moves, SpaceForcesAPickUpBeyondTheLimit) {
    put(9, 10, 153);
    state.binsCarried = 5;
    // The player was put here without a step, so the glyph it covers has to be set by hand to
    // agree with the map.
    state.underGlyph = std::string(1, char(153));
    forcePickUp();
    EXPECT_EQ(state.binsCarried, 6);
    EXPECT_EQ(at(9, 10), '=');
    // The emptied bin is what shows once the player leaves.
    EXPECT_EQ(state.underGlyph, "=");
    EXPECT_EQ(state.playerCol, 10);

    put(9, 10, 154);
    state.underGlyph = std::string(1, char(154));
    forcePickUp();
    EXPECT_EQ(state.linersCarried, 1);
    EXPECT_EQ(state.underGlyph, std::string(1, char(129)));

    // Nothing to pick up on an emptied cell.
    forcePickUp();
    EXPECT_EQ(state.binsCarried + state.linersCarried, 7);
}

TEST_F(Moves, SpaceOnTheDumpPointDeliversAgain) {
    state.header.dumpRow = 9;
    state.header.dumpCol = 10;
    state.binsCarried = 2;
    state.underGlyph = " ";
    // There is no item under the player, yet the key still delivers the load because the cell is
    // the dump point.
    forcePickUp();
    EXPECT_EQ(state.binsDumped, 2);
    EXPECT_EQ(state.binsCarried, 0);
}

TEST_F(Moves, ASpillLosesALinerBeforeAnyBin) {
    // With a load of 6 a spill needs a draw above 1 - 1/25 = 0.96, so this seed makes it certain.
    seedFirstDraw(0.02, 0.96, 1.0);
    state.binsCarried = 4;
    state.linersCarried = 2;
    put(9, 10, 61);
    checkSpill();
    EXPECT_EQ(state.linersCarried, 1);
    EXPECT_EQ(state.binsCarried, 4);
    // The spilled item leaves the count of items, 10 to 9, and costs 20 seconds of the deadline,
    // 36100 to 36080.
    EXPECT_EQ(state.itemsOnScreen, 9);
    EXPECT_EQ(state.deadline, 36080);
    EXPECT_EQ(at(9, 10), 224);
    EXPECT_EQ(span(22, 30, 32), " 5 ");
}

TEST_F(Moves, TheChanceOfASpillGrowsWithTheLoad) {
    // A draw of about 0.95: above 1 - 2/25, below 1 - 1/25.
    for (int load : {5, 6, 7}) {
        SCOPED_TRACE(load);
        SetUp();
        // The limit is 1 - (load - 5)/25: 1 for a load of 5, 0.96 for 6 and 0.92 for 7. A draw
        // between 0.94 and 0.96 therefore spills only at 7.
        seedFirstDraw(12.12, 0.94, 0.96);
        state.binsCarried = load;
        checkSpill();
        EXPECT_EQ(state.binsCarried, load == 7 ? 6 : load);
        EXPECT_EQ(at(9, 10), load == 7 ? 224 : ' ');
    }
}

TEST_F(Moves, NoSpillOntoABinOrLinerUnderThePlayer) {
    for (std::uint8_t item : {153, 154}) {
        SetUp();
        put(9, 10, item);
        // By the same rule the limit is 1 - 35/25 = -0.4, below any draw, so only the item under
        // the player can hold the spill back.
        state.binsCarried = 40;  // a spill is certain wherever one can happen
        checkSpill();
        EXPECT_EQ(state.binsCarried, 40);
        EXPECT_EQ(at(9, 10), item);
        EXPECT_EQ(state.itemsOnScreen, 10);
    }
}

TEST_F(Moves, ADogEndsTheGameBeforeAnythingChanges) {
    for (std::uint8_t dog : {1, 2, 19, 20}) {
        SCOPED_TRACE(int(dog));
        SetUp();
        // A small budget makes the scripted machine end the call with ScriptExhausted if the game
        // goes on waiting.
        machine.setBudget(1);
        put(9, 11, dog);
        put(9, 10, 153);
        state.binsCarried = 2;
        aimRight();
        // Any of the three exceptions will do as the end of the game. What must not happen is that
        // applyMove returns, since its caller would then carry on with the move.
        bool returned = false;
        try {
            applyMove(false);
            returned = true;
        } catch (const ScriptExhausted&) {
        } catch (const ProgramEnd&) {
        } catch (const NewGame&) {
        }
        EXPECT_FALSE(returned);
        EXPECT_EQ(state.playerCol, 10);
        EXPECT_EQ(state.binsCarried, 2);
        EXPECT_EQ(at(9, 11), dog);
        EXPECT_EQ(at(9, 10), 153);
    }
}

}  // namespace
