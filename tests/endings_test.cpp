// SPDX-License-Identifier: GPL-2.0-or-later
#include "scores/endings.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "device/backend/scripted/scripted_machine.h"
#include "device/console.h"
#include "device/devices.h"
#include "device/error.h"
#include "failure/rule.h"
#include "game/loop.h"
#include "game_fixture.h"
#include "golden.h"
#include "screens/screen_parser.h"
#include "state/state.h"

namespace {

const std::string dogText = "You have been savaged by a dog and must retire from your job!";
const std::string congratulations = "Congratulations, You have completed the game.                ";
const std::string bonus = "            Bonus: 100 points.                               ";
const std::string lastLine = "        Press any key to continue.                           ";
const std::string tabbed(19, ' ');

std::string row(int r) {
    return devices().text.rowText(r);
}

// The endings come in play, with the game's handler in force.
class Endings : public GameFixture {
  protected:
    void SetUp() override {
        GameFixture::SetUp();
        playHasBegun();
    }

    // The screen in play: every row of the scrolling area filled with its own
    // letter, in the status panel's colours.
    void screenInPlay() {
        color(14, 2);
        for (int r = 1; r <= 24; ++r) {
            locate(r, 1);
            print(std::string(80, char('a' + r - 1)));
        }
    }
};

TEST_F(Endings, TheDogMessageAndTheNameQuestionOverThePlayfield) {
    screenInPlay();
    state.totalScore = 100;
    state.screenScore = 30;
    machine.type(" ");  // stops the siren
    machine.setBudget(30);
    EXPECT_THROW(dogEnding(), ScriptExhausted);  // waiting for the name
    EXPECT_EQ(row(18), dogText + std::string(19, 'r'));
    EXPECT_EQ(devices().text.cell(18, 1).fg, 4);
    EXPECT_EQ(devices().text.cell(18, 1).bg, 0);
    EXPECT_EQ(row(19).substr(0, 46), " Press any key to continue What is your name? ");
    EXPECT_EQ(devices().text.cell(19, 2).fg, 7);
    EXPECT_EQ(devices().text.cell(19, 2).bg, 0);
    EXPECT_EQ(state.totalScore, 130);
}

TEST_F(Endings, TheDogMessageInTheGraphicsDisplayStandsOnRow27) {
    machine.setWindowAvailable(true);
    screenGraphics();
    state.graphicsMode = true;
    state.screenScore = 10;
    machine.type(" ");
    machine.setBudget(30);
    EXPECT_THROW(dogEnding(), ScriptExhausted);  // waiting for the name
    EXPECT_EQ(devices().grid.rowText(27).substr(0, dogText.size()), dogText);
    EXPECT_EQ(devices().grid.cell(27, 1).fg, 4);
    EXPECT_EQ(devices().grid.rowText(28).substr(0, 46),
              " Press any key to continue What is your name? ");
}

// The siren sounds until a key comes; a key typed during a sweep is seen at
// its end, one already waiting stops it before a tone.
TEST_F(Endings, TheSirenStopsAtAKey) {
    struct Case {
        const char* what;
        double keyAfter;
        std::size_t tones;
    } cases[] = {
        {"a key waiting", 0.0, 0},
        {"a key during the first sweep", 1.0, 326},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        restart();
        playHasBegun();
        machine.keyAt(machine.clock() + c.keyAfter, "k");
        machine.setBudget(60);
        EXPECT_THROW(dogEnding(), ScriptExhausted);  // at the chart, long after
        std::size_t tones = 0;
        for (const ScriptedMachine::Sound& t : machine.sounds()) tones += t.hz > 0;
        EXPECT_EQ(tones, c.tones);
        EXPECT_EQ(row(11).substr(32, 25), "Press any key to continue");
    }
}

std::string textAndColours(const TextScreen& s) {
    return textSnapshot(s) + "-- colours\n" + colourSnapshot(s);
}

TEST_F(Endings, TheChartAfterTheDogIsGreyOnBlack) {
    screenInPlay();
    state.highScores = {{{"Nell Dustpan", 420}, {"Wilf Skipworth", 275}, {"Ada Binwell", 130}}};
    state.totalScore = 250;
    state.screenScore = 12;
    machine.type(" Rex's Owner\r ");  // the siren, the name, the chart
    machine.setBudget(30);
    EXPECT_THROW(dogEnding(), ScriptExhausted);  // at the play-again question
    std::string seen =
        textSnapshot(devices().text) + "-- colours\n" + colourSnapshot(devices().text);
    EXPECT_TRUE(matchesGolden(goldenPath("chart_after_dog.txt"), seen));
    EXPECT_EQ(dir.read("highscr.dat"),
              "\"Nell Dustpan\",420\r\n\"Wilf Skipworth\",275\r\n\"Rex's Owner\",262\r\n");
}

// A name of 20 characters runs past the right border, which lands in column
// 61 of the row below.
TEST_F(Endings, TheChartAfterCompletionWithALongName) {
    screenInPlay();
    state.highScores = {{{"Nell Dustpan", 420}, {"Wilf Skipworth", 275}, {"Ada Binwell", 130}}};
    state.totalScore = 900;
    machine.type(" Bartholomew Binsmith\r ");  // the key, the name, the chart
    machine.setBudget(30);
    EXPECT_THROW(completionEnding(), ScriptExhausted);  // at the play-again question
    std::string seen = textAndColours(devices().text);
    EXPECT_TRUE(matchesGolden(goldenPath("chart_after_completion.txt"), seen));
}

// The four completion lines from row 20, the bonus shown before it is added,
// and where a long final score pushes them.
TEST_F(Endings, TheCompletionLines) {
    screenInPlay();
    state.totalScore = 150;
    machine.type(" ");
    machine.setBudget(30);
    EXPECT_THROW(completionEnding(), ScriptExhausted);  // waiting for the name
    EXPECT_EQ(row(1), std::string(80, 'a'));
    EXPECT_EQ(row(20), tabbed + congratulations);
    EXPECT_EQ(row(21), tabbed + bonus);
    EXPECT_EQ(row(22), tabbed + "        Your final score was:  250 " + std::string(26, ' '));
    EXPECT_EQ(row(23), tabbed + lastLine);
    EXPECT_EQ(row(24).substr(0, 20), "What is your name? x");
    const Cell& shown = devices().text.cell(20, 20);
    EXPECT_TRUE(shown.blink);
    EXPECT_EQ(shown.fg, 11);
    EXPECT_EQ(shown.bg, 0);
    EXPECT_EQ(devices().text.cell(24, 1).fg, 7);
    EXPECT_EQ(state.totalScore, 250);
}

TEST_F(Endings, AFourDigitFinalScoreScrollsTheScreen) {
    screenInPlay();
    state.totalScore = 1100;
    machine.type(" ");
    machine.setBudget(30);
    EXPECT_THROW(completionEnding(), ScriptExhausted);
    // The blanks go to row 23 and the last line to row 24, whose line end moves
    // the screen up one row.
    EXPECT_EQ(row(1), std::string(80, 'b'));
    EXPECT_EQ(row(19), tabbed + congratulations);
    EXPECT_EQ(row(20), tabbed + bonus);
    EXPECT_EQ(row(21), tabbed + "        Your final score was:  1200 " + std::string(25, 'v'));
    EXPECT_EQ(row(22), std::string(26, ' ') + std::string(54, 'w'));
    EXPECT_TRUE(devices().text.cell(22, 26).blink);
    EXPECT_EQ(row(23), tabbed + lastLine);
    EXPECT_EQ(row(24).substr(0, 19), "What is your name? ");
}

TEST_F(Endings, AFourDigitFinalScoreInTheGraphicsDisplayDoesNotScroll) {
    machine.setWindowAvailable(true);
    screenGraphics();
    state.graphicsMode = true;
    state.totalScore = 1100;
    machine.type(" ");
    machine.setBudget(30);
    EXPECT_THROW(completionEnding(), ScriptExhausted);
    TextScreen& grid = devices().grid;
    EXPECT_EQ(grid.rowText(20), tabbed + congratulations);
    EXPECT_EQ(grid.rowText(24), tabbed + lastLine);
    EXPECT_EQ(grid.rowText(25).substr(0, 19), "What is your name? ");
    EXPECT_EQ(grid.cell(20, 20).fg, 11);
    EXPECT_FALSE(grid.cell(20, 20).blink);
}

// A first y or Y plays again; anything else clears the screen, returns to the
// text display and ends the program.
// A final score past what the counter holds overflows where the bonus is added,
// before it is shown or waited on, and the failure goes to the game's handler
// with its location like every other: it is never printed, never added. The
// game had two screens: the screen number stands one past the last, and the
// note names the last screen played.
TEST_F(Endings, AFinalScorePastTheCounterIsAnOverflowForTheGamesHandler) {
    screenInPlay();
    state.totalScore = 32690;
    state.screenNumber = 3;
    machine.setBudget(30);
    int status = -1;
    std::string said;
    try {
        handleFailure(GameError{error::fileNotFound});
    } catch (const ProgramEnd& end) {
        status = end.status;
        said = end.message;
    }
    EXPECT_EQ(status, 1);
    EXPECT_EQ(said, "error 6: Overflow in screen 2 (screen2.asc)");
    // The handler's number follows the text already printed; the report
    // stands after a line break (the screen has scrolled by one row).
    const std::string scoreText = tabbed + "        Your final score was:  6 ";
    EXPECT_EQ(row(21).substr(0, scoreText.size()), scoreText);
    EXPECT_EQ(row(23).substr(0, 34), "Overflow in screen 2 (screen2.asc)");
    for (int r = 1; r <= 25; ++r) EXPECT_EQ(row(r).find("32790"), std::string::npos) << r;
    EXPECT_EQ(state.totalScore, 32690);
}

TEST_F(Endings, PlayAgain) {
    struct Ending {
        const char* name;
        std::function<void()> run;
        const char* question;
    } endings[] = {
        {"dog", dogEnding, "Do you wish to play again?"},
        {"completion", completionEnding, "Do you wish to play again? ? "},
    };
    struct Answer {
        const char* typed;
        bool again;
    } answers[] = {{"yes", true}, {"y", true}, {"Yes", true}, {"YES", true},
                   {"no", false}, {"", false}, {"ok", false}};
    for (const Ending& ending : endings) {
        for (const Answer& answer : answers) {
            SCOPED_TRACE(std::string(ending.name) + " answered '" + answer.typed + "'");
            restart();
            playHasBegun();
            machine.setWindowAvailable(true);
            state.highScores = {{{"A", 9000}, {"B", 9000}, {"C", 9000}}};
            machine.type("  ");  // the ending's key, the chart's key
            machine.type(std::string(answer.typed) + "\r");
            bool again = false;
            try {
                ending.run();
            } catch (const NewGame&) {
                again = true;
                EXPECT_EQ(row(12).substr(0, std::string(ending.question).size()), ending.question);
            } catch (const ProgramEnd& end) {
                EXPECT_EQ(end.status, 0);
                EXPECT_EQ(textSnapshot(devices().text).find_first_not_of(" \n"), std::string::npos);
                EXPECT_FALSE(graphicsSelected());
            }
            EXPECT_EQ(again, answer.again);
            EXPECT_FALSE(machine.keysLeft());
        }
    }
}

// A game of one screen without items, which is cleared as soon as it is drawn:
// 50 points (the tune takes less than the 10 seconds of a penalty), then the
// completion ending adds 100. A yes starts a new game from screen 1 and a score
// of 0, so it ends with the same score, which goes below the first game's.
using Runs = GameFixture;
TEST_F(Runs, YesStartsANewGameFromScreenOne) {
    std::string screen = std::to_string(1248 * (32 + checksumAddend)) + "\r\n1,0,100\r\n";
    for (int row = 1; row <= 32; ++row) screen += std::string(40, ' ') + "\r\n";
    dir.write("screen1.asc", screen);
    machine.type(" Al\r yes\r");  // the first game's key, name, chart key and answer
    machine.type(" Bo\r no\r");   // the second game's
    int status = -1;
    try {
        runGames();
    } catch (const ProgramEnd& end) {
        status = end.status;
    }
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(machine.keysLeft());
    EXPECT_EQ(dir.read("highscr.dat"), "\"Al\",150\r\n\"Bo\",150\r\n\"\",0\r\n");
}

}  // namespace
