// SPDX-License-Identifier: GPL-2.0-or-later
#include "game/loop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "device/console.h"
#include "device/error.h"
#include "device/keys.h"
#include "device/random.h"
#include "failure/rule.h"
#include "screen_fixture.h"

namespace {

// The seventh random number a seed gives: the draw of the first key that
// carries a load of 6 in these screens.
double seventhDraw(double seed) {
    Random copy;
    copy.seed(seed);
    for (int i = 0; i < 6; ++i) copy.next();
    return copy.next();
}

using Key = std::string;
const Key up = ScriptedMachine::up();
const Key down = ScriptedMachine::down();
const Key left = ScriptedMachine::left();
const Key right = ScriptedMachine::right();
const Key f1 = ScriptedMachine::extended(scanF1);

const std::uint8_t bin = 153;

// How a piece of play came to an end.
struct Ending {
    enum Kind { returned, waiting, newGame, programEnd } kind;
    int status = 0;
};

Ending play(const std::function<void()>& run) {
    try {
        run();
        return {Ending::returned};
    } catch (const ScriptExhausted&) {
        return {Ending::waiting};
    } catch (const NewGame&) {
        return {Ending::newGame};
    } catch (const ProgramEnd& end) {
        return {Ending::programEnd, end.status};
    }
}

class Loop : public ScreenFixture {
  protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        prepare();
    }
    void prepare() {
        machine.setBudget(2);
        playHasBegun();
    }
    // Plays screen 1 with the keys given until the game waits for more.
    Ending playKeys(const ScreenSpec& spec, std::initializer_list<Key> keys) {
        writeScreen(1, spec);
        machine.keys(keys);
        return play(playScreen);
    }
    int beeps() const {
        const auto& log = machine.sounds();
        return int(std::count_if(log.begin(), log.end(),
                                 [](const ScriptedMachine::Sound& t) { return t.hz == 1000; }));
    }
    // Every cell of the View but the player's shows its map glyph.
    static void expectViewShowsTheMap() {
        for (int r = 1; r <= 16; ++r) {
            for (int k = 0; k <= 39; ++k) {
                if (r == state.playerRow && k == state.playerCol) continue;
                ASSERT_EQ(cell(r + 1, k + 21).glyph, std::uint8_t(state.map[state.viewTop + r][k]))
                    << "view row " << r << ", column " << k;
            }
        }
    }
    // The glyph shown at the View cell of map row mapRow, column col.
    static std::uint8_t shown(int mapRow, int col) {
        return cell(mapRow - state.viewTop + 1, col + 21).glyph;
    }
};

TEST(ViewPlacement, TheViewLiesAroundTheDumpPoint) {
    struct Case {
        int dumpRow, viewTop, playerRow;
    };
    const Case cases[] = {{1, 0, 1},    {5, 0, 5},    {12, 0, 12}, {13, 4, 9},
                          {16, 4, 12},  {17, 8, 9},   {20, 8, 12}, {24, 12, 12},
                          {28, 16, 12}, {29, 16, 13}, {32, 16, 16}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dumpRow);
        state.header.dumpRow = c.dumpRow;
        placeView();
        EXPECT_EQ(state.viewTop, c.viewTop);
        EXPECT_EQ(state.playerRow, c.playerRow);
    }
}

TEST_F(Loop, TheViewScrollsByFourRowsAtMostOncePerKey) {
    struct Case {
        const char* name;
        int dumpRow;
        std::vector<Key> keys;
        int viewTop, playerRow;
    };
    const Case cases[] = {
        {"row 12: a step right scrolls down", 12, {right}, 4, 8},
        {"row 12: a step down scrolls once", 12, {down}, 4, 9},
        {"row 12: a step up stays", 12, {up}, 0, 11},
        {"row 12: any other extended key scrolls", 12, {f1}, 4, 8},
        {"row 12 of viewTop 4", 16, {right}, 8, 8},
        {"row 5 of viewTop 4: a step up scrolls up", 13, {up, up, up, up, up}, 0, 8},
        {"viewTop 16: rows 5 to 16 without a scroll",
         32,
         // the step down beeps and takes the first step up with it
         {down, up, up, up, up, up, up, up, up, up, up, up, up},
         16,
         5},
        {"viewTop 16: row 4 scrolls up",
         32,
         {up, up, up, up, up, up, up, up, up, up, up, up},
         12,
         8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        prepare();
        writeScreen(1, {c.dumpRow, 7, 100, {{c.dumpRow - 1, 30, 154}}});
        for (const Key& k : c.keys) machine.keys({k});
        EXPECT_EQ(play(playScreen).kind, Ending::waiting);
        EXPECT_EQ(state.viewTop, c.viewTop);
        EXPECT_EQ(state.playerRow, c.playerRow);
        // The player shows where it stands, on the View of the new viewTop.
        int mapRow = state.viewTop + state.playerRow;
        EXPECT_EQ(cell(state.playerRow + 1, state.playerCol + 21).glyph, 145);
        EXPECT_EQ(state.underGlyph, std::string(1, state.map[mapRow][state.playerCol]));
        EXPECT_EQ(span(1, 21, 21), state.viewTop == 0 ? std::string(1, char(196)) : "-");
        EXPECT_EQ(span(18, 21, 21), state.viewTop == 16 ? std::string(1, char(196)) : "-");
        expectViewShowsTheMap();
    }
}

TEST_F(Loop, AStepOffTheMapBeepsAndThrowsAwayTheNextKey) {
    struct Case {
        const char* name;
        int dumpRow, dumpCol;
        std::vector<Key> keys;
        int row, col;  // map row and column at the end
    };
    const Case cases[] = {
        {"top left", 1, 0, {left, right, up, right, right}, 1, 1},
        {"bottom right", 32, 39, {right, left, down, left, left}, 32, 38},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        prepare();
        writeScreen(1, {c.dumpRow, c.dumpCol, 100, {{5, 5, bin}}});
        for (const Key& k : c.keys) machine.keys({k});
        EXPECT_EQ(play(playScreen).kind, Ending::waiting);
        EXPECT_EQ(state.viewTop + state.playerRow, c.row);
        EXPECT_EQ(state.playerCol, c.col);
        EXPECT_EQ(beeps(), 2);
    }
}

TEST_F(Loop, AnObstacleThrowsAwayOnlyTheFirstOfTwoWaitingKeys) {
    EXPECT_EQ(playKeys({5, 5, 100, {{5, 6, 219}, {9, 9, bin}}}, {right, down, down}).kind,
              Ending::waiting);
    EXPECT_EQ(beeps(), 1);
    EXPECT_EQ(state.playerRow, 6);
    EXPECT_EQ(state.playerCol, 5);
    EXPECT_EQ(cell(7, 26).glyph, 145);
    EXPECT_EQ(shown(5, 5), ' ');  // nothing left behind on the dump point
}

// Six bins in a row from the dump point: five are picked up on the way, the
// player stands on the sixth.
const ScreenSpec sixBins{
    1,
    0,
    100,
    {{1, 1, bin}, {1, 2, bin}, {1, 3, bin}, {1, 4, bin}, {1, 5, bin}, {1, 6, bin}, {9, 9, bin}}};
const std::initializer_list<Key> toTheSixthBin{right, right, right, right, right, right};

// A fresh game on the six bins, its random numbers drawn from the seed, walked
// to the sixth bin and given the keys after, played until it waits for more.
class SixBins : public Loop {
  protected:
    Ending walkToTheSixthBin(double seed, const std::vector<Key>& more) {
        restart();
        prepare();
        devices().random.seed(seed);
        writeScreen(1, sixBins);
        machine.keys(toTheSixthBin);
        for (const Key& k : more) machine.keys({k});
        return play(playScreen);
    }
};

TEST_F(SixBins, AFullLoadStandsOnABinAndSpacePicksItUp) {
    struct Case {
        const char* name;
        std::vector<Key> more;  // after the walk to the sixth bin
        int load;
        std::uint8_t mapCell;  // map row 1, column 6
        std::uint8_t shownThere;
    };
    const Case cases[] = {
        {"standing on it", {}, 5, bin, 146},
        {"stepping off shows the bin again", {left}, 5, bin, bin},
        {"SPACE picks it up under the player", {" "}, 6, '=', 146},
        {"the emptied bin shows once left", {" ", left}, 6, '=', '='},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // No spill on the way back: the seventh value drawn is small.
        ASSERT_LT(seventhDraw(36000.0), 0.96);
        EXPECT_EQ(walkToTheSixthBin(36000.0, c.more).kind, Ending::waiting);
        EXPECT_EQ(state.binsCarried, c.load);
        EXPECT_EQ(std::uint8_t(state.map[1][6]), c.mapCell);
        EXPECT_EQ(shown(1, 6), c.shownThere);
        EXPECT_EQ(cell(2, 27).bg, 2);
    }
}

TEST_F(SixBins, SpaceNeverSpillsButABlockedStepMay) {
    // The seventh value drawn is above 0.96: the first key with a load of 6 to
    // draw it spills.
    const double seed = 0.60;
    ASSERT_GT(seventhDraw(seed), 0.96);

    struct Case {
        const char* name;
        std::vector<Key> more;
        int load;
        std::uint8_t mapCell;
        int items, deadlineCut;
    };
    const Case cases[] = {
        {"SPACE with a load of 6", {" "}, 6, '=', 7, 0},
        {"a step off the top on the player's own cell", {" ", up}, 5, 224, 6, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(walkToTheSixthBin(seed, c.more).kind, Ending::waiting);
        EXPECT_EQ(state.binsCarried, c.load);
        EXPECT_EQ(std::uint8_t(state.map[1][6]), c.mapCell);
        EXPECT_EQ(state.itemsOnScreen, c.items);
        EXPECT_EQ(state.deadline, 36000 + 100 - c.deadlineCut);
    }
}

TEST_F(Loop, OtherOneCharacterKeysDoNothing) {
    EXPECT_EQ(playKeys({5, 5, 100, {{5, 6, bin}}}, {"x", "\r", "\x1b", "1", "="}).kind,
              Ending::waiting);
    EXPECT_EQ(state.playerRow, 5);
    EXPECT_EQ(state.playerCol, 5);
    EXPECT_EQ(state.binsCarried, 0);
    EXPECT_EQ(beeps(), 0);
    EXPECT_EQ(shown(5, 5), 145);
}

TEST_F(Loop, QuitEndsTheProgramAtOnceWithoutBanking) {
    for (const char* quit : {"q", "Q"}) {
        SCOPED_TRACE(quit);
        restart();
        prepare();
        state.totalScore = 40;
        Ending end = playKeys({5, 5, 100, {{5, 6, bin}}}, {right, quit, left});
        EXPECT_EQ(end.kind, Ending::programEnd);
        EXPECT_EQ(end.status, 0);
        EXPECT_EQ(state.totalScore, 40);
        for (int row = 1; row <= 25; ++row) EXPECT_EQ(span(row, 1, 80), std::string(80, ' '));
        EXPECT_TRUE(machine.keysLeft());
    }
}

TEST_F(Loop, AScreenWithoutItemsIsClearedOnceDrawnAndTheTuneSoundsFirst) {
    writeScreen(1, {5, 5, 100, {}});
    writeScreen(2, {5, 5, 100, {{5, 6, bin}}});
    machine.setBudget(10);  // the tune lasts about 3.4 seconds
    state.totalScore = 20;
    EXPECT_EQ(play(playScreen).kind, Ending::returned);
    EXPECT_EQ(machine.polls(), 0u);
    EXPECT_EQ(state.screenNumber, 2);
    EXPECT_EQ(state.screenScore, 50);
    EXPECT_EQ(state.totalScore, 70);
    EXPECT_EQ(span(22, 5, 8), " 70 ");
    // The tune has sounded to its end before the next screen is loaded.
    // (The machine logs each start as the clock showed it, to its hundredth.)
    const auto& log = machine.sounds();
    ASSERT_FALSE(log.empty());
    const std::size_t sounded = log.size();
    double tuneEnd = log.back().start + log.back().seconds;
    EXPECT_GE(timer() + 0.015, tuneEnd);
    EXPECT_EQ(play(playScreen).kind, Ending::waiting);
    EXPECT_EQ(state.itemsOnScreen, 1);
    EXPECT_EQ(machine.sounds().size(), sounded);
}

// The last of two screens cleared at a total the completion bonus takes past
// what the counter holds: the overflow names the last screen played, not the
// number one past it that found no file.
TEST_F(Loop, TheOverflowOfTheLastBonusNamesTheLastScreenPlayed) {
    writeScreen(1, {5, 5, 100, {}});
    writeScreen(2, {5, 5, 100, {}});
    machine.setBudget(20);
    state.totalScore = 32600;
    ASSERT_EQ(play(playScreen).kind, Ending::returned);
    ASSERT_EQ(play(playScreen).kind, Ending::returned);
    EXPECT_EQ(state.totalScore, 32700);
    std::string said;
    try {
        playScreen();
    } catch (const GameError& error) {
        try {
            handleFailure(error);
        } catch (const ProgramEnd& end) {
            said = end.message;
        }
    }
    EXPECT_EQ(said, "error 6: Overflow in screen 2 (screen2.asc)");
}

// Every cell the game writes on the text display, in order.
class WriteRecorder : public TextSink {
  public:
    void cellWritten(int row, int col, const Cell& cell) override {
        writes.push_back({row, col, cell});
    }
    void scrolledUp(int, int) override {}
    void rowsCleared(int, int) override {}
    struct Write {
        int row, col;
        Cell cell;
    };
    std::vector<Write> writes;
};

// The deadline is a whole second, the clock keeps its hundredths: screen 1 starts
// at 900.00 or 900.01 with 100 seconds, so the deadline is 1000 either way, and
// its one bin reaches the dump point 100 seconds later.
class EndOfScreen : public Loop {
  protected:
    Ending deliverAt(double start, const std::string& answer) {
        machine.setClock(start);
        machine.setIdleStep(0.25);
        machine.setBudget(200);
        devices().text.setSink(&recorder);
        writeScreen(1, {1, 0, 100, {{1, 1, bin}}});
        writeScreen(2, {5, 5, 100, {{5, 6, bin}}});
        machine.keyAt(start + 10, right);
        machine.keyAt(start + 100, left);
        machine.keyAt(start + 101, " ");  // the chart's key
        for (char ch : answer) machine.keyAt(start + 102, std::string(1, ch));
        return play(playScreen);
    }
    WriteRecorder recorder;
};

TEST_F(EndOfScreen, OnTheDeadlineSecondIsInTime) {
    EXPECT_EQ(deliverAt(900.00, "").kind, Ending::returned);
    EXPECT_EQ(state.deadline, 1000);
    EXPECT_EQ(state.screenNumber, 2);
    // 15 for the bin, 50 for the clearing, 50 of penalty for 100 seconds.
    EXPECT_EQ(state.totalScore, 15);
    EXPECT_NE(span(18, 1, 8), "You were");
}

TEST_F(EndOfScreen, AScreenPlayedAcrossMidnightIsNeverTooSlow) {
    // The clock starts again at 0 a few seconds in; the deadline is 86490.
    EXPECT_EQ(deliverAt(86390.00, "").kind, Ending::returned);
    EXPECT_EQ(state.screenNumber, 2);
    // The time penalty counts on over midnight: 100 seconds, 50 points.
    EXPECT_EQ(state.totalScore, 15);
}

TEST_F(EndOfScreen, AHundredthLateIsTooSlow) {
    struct Case {
        const char* answer;
        Ending::Kind kind;
    };
    const Case cases[] = {{"n\r", Ending::programEnd},
                          {"\r", Ending::programEnd},
                          {"yes\r", Ending::newGame},
                          {"Y\r", Ending::newGame}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        restart();
        prepare();
        Ending end = deliverAt(900.01, c.answer);
        EXPECT_EQ(end.kind, c.kind);
        EXPECT_EQ(end.status, 0);
        EXPECT_EQ(state.deadline, 1000);
        EXPECT_EQ(state.screenNumber, 1);
        EXPECT_EQ(state.screenBonus, 0);
        // 15 for the bin against 50 of penalty: nothing to bank, no name asked.
        EXPECT_EQ(state.screenScore, 0);
        EXPECT_EQ(state.totalScore, 0);
        // The message stands at row 18 in the colours the status panel left.
        const std::string message = "You were too slow! You do not qualify for the next screen";
        auto first = std::find_if(recorder.writes.begin(), recorder.writes.end(),
                                  [](const auto& w) { return w.row == 18 && w.col == 1; });
        ASSERT_GE(recorder.writes.end() - first, std::ptrdiff_t(message.size()));
        for (std::size_t k = 0; k < message.size(); ++k) {
            const auto& w = first[std::ptrdiff_t(k)];
            EXPECT_EQ(w.row, 18);
            EXPECT_EQ(w.col, int(k) + 1);
            EXPECT_EQ(w.cell.glyph, std::uint8_t(message[k]));
            EXPECT_EQ(w.cell.fg, 14);
            EXPECT_EQ(w.cell.bg, 2);
        }
    }
}

// Whole runs, from the state start-up leaves.
using Games = ScreenFixture;

TEST_F(Games, PlayingAgainStartsAFreshGameAtScreenOne) {
    // A negative time limit makes every clearing too slow.
    writeScreen(1, {1, 0, -5, {{1, 1, bin}, {1, 5, bin}}});
    writeScreen(2, {5, 5, 100, {}});
    machine.setBudget(20);
    machine.keys({right, left, right, right, right, right, right, left, left, left, left, left});
    // 30 points enter the chart: a name, the chart's key, then the answer.
    machine.type("Al\r y\r");
    machine.keys({right, "Q"});
    Ending end = play(runGames);
    EXPECT_EQ(end.kind, Ending::programEnd);
    EXPECT_EQ(end.status, 0);
    EXPECT_EQ(state.screenNumber, 1);
    EXPECT_EQ(state.totalScore, 0);
    // The map was read again: the first bin is there to be picked up.
    EXPECT_EQ(state.binsCarried, 1);
    EXPECT_EQ(state.itemsOnScreen, 2);
    EXPECT_EQ(ruleInForce(), FailureRule::gameErrorHandler);
    EXPECT_FALSE(state.firstGame);
}

TEST_F(Games, AFailureInPlayGoesToTheGamesErrorHandler) {
    writeScreen(1, {5, 5, 100, {{5, 6, bin}}, 9});
    Ending end = play(runGames);
    EXPECT_EQ(end.kind, Ending::programEnd);
    EXPECT_EQ(end.status, 1);
}

}  // namespace
