// SPDX-License-Identifier: GPL-2.0-or-later
#include "game/loop.h"

#include <cctype>
#include <string>

#include "device/console.h"
#include "device/devices.h"
#include "device/error.h"
#include "device/keys.h"
#include "display/playfield.h"
#include "failure/rule.h"
#include "game/moves.h"
#include "game/status.h"
#include "scores/endings.h"
#include "scores/high_scores.h"
#include "screens/screen_file.h"
#include "sound/tunes.h"
#include "state/state.h"

namespace {

// Polls until a key arrives, keeping the score and the clock of the status
// panel current while the player thinks.
std::string waitForKey() {
    std::string key = inkey();
    while (key.empty()) {
        updateStatus();
        idle();
        key = inkey();
    }
    return key;
}

// A step off the map beeps, and the key typed behind it is thrown away.
void refuseStep() {
    beep();
    inkey();
}

std::uint8_t underGlyphCode() {
    if (state.underGlyph.empty()) throw GameError{error::illegalFunctionCall};
    return std::uint8_t(state.underGlyph[0]);
}

// The View moves by four rows when the player reaches view row 12 or row 4, at
// most once per key.
void viewRules() {
    if (state.playerRow >= 12) {
        if (state.viewTop <= 12) {
            state.viewTop += 4;
            scrollViewDown(state.prevRow, state.prevCol, underGlyphCode());
            state.playerRow -= 4;
            drawPlayer();
        }
    } else if (state.playerRow <= 4 && state.viewTop >= 4) {
        state.viewTop -= 4;
        scrollViewUp(state.prevRow, state.prevCol, underGlyphCode());
        state.playerRow += 4;
        drawPlayer();
    }
}

// An arrow aims at the neighbouring cell; any other extended key at the
// player's own cell, and every rule runs on it just the same.
void extendedKey(int scan) {
    state.targetCol = state.playerCol;
    state.targetRow = state.playerRow;
    if (scan == scanLeft) state.targetCol -= 1;
    if (scan == scanRight) state.targetCol += 1;
    if (scan == scanUp) state.targetRow -= 1;
    if (scan == scanDown) state.targetRow += 1;

    if (state.targetCol == -1) {
        refuseStep();
        state.targetCol = 0;
    } else if (state.targetCol == 40) {
        refuseStep();
        state.targetCol = 39;
    }
    if (state.targetRow == 0) {
        refuseStep();
        state.targetRow = 1;
    } else if (state.targetRow == 17) {
        refuseStep();
        state.targetRow = 16;
    }

    applyMove(false);
    viewRules();
    checkSpill();
    movePlayerMark();
}

void keyPass() {
    std::string key = waitForKey();
    if (key.size() == 2) {
        extendedKey(std::uint8_t(key[1]));
        return;
    }
    int c = std::toupper(std::uint8_t(key[0]));
    if (c == 'Q') {
        devices().machine.gameNews(GameNews::quit);
        endProgram();
    }
    if (c == ' ') forcePickUp();
}

[[noreturn]] void tooSlow() {
    locate(state.graphicsMode ? 27 : 18, 1);
    printLine("You were too slow! You do not qualify for the next screen");
    updateStatus();
    state.totalScore += state.screenScore;
    devices().machine.gameNews(GameNews::tooSlow);
    enterHighScore();
    playAgainOrEnd(true);
}

void endOfScreen() {
    // The deadline is a whole second; the clock keeps its hundredths.
    if (double(state.deadline) < timer()) tooSlow();
    completionTune();
    state.screenBonus += 50;
    updateStatus();
    state.totalScore += state.screenScore;
    state.screenNumber += 1;
}

void startGame() {
    devices().machine.gameNews(GameNews::begins);
    runStep(cls);
    runStep(screenText);
    runStep([] { color(14, 2); });
    state.totalScore = 0;
    state.screenNumber = 1;
    runStep(loadHighScores);
}

[[noreturn]] void playGame() {
    startGame();
    while (true) {
        try {
            playScreen();
        } catch (const GameError& error) {
            // The game's handler never returns; the completion ending it starts
            // leaves by NewGame, which passes on to runGames.
            handleFailure(error);
        }
    }
}

}  // namespace

void runGames() {
    while (true) {
        try {
            playGame();
        } catch (const NewGame&) {
            // Whatever screen was in play is abandoned: the next game starts
            // from a clear screen with nothing carried over but the chart and
            // the rule in force.
            state.firstGame = false;
        }
    }
}

void placeView() {
    int dumpRow = state.header.dumpRow;
    if (dumpRow > 12) {
        state.viewTop = 4 * ((dumpRow - 9) / 4);
        state.playerRow = dumpRow - state.viewTop;
        if (dumpRow > 28) {
            state.viewTop = 16;
            state.playerRow = dumpRow - 16;
        }
    } else {
        state.viewTop = 0;
        state.playerRow = dumpRow;
    }
}

void playScreen() {
    putInForce(FailureRule::gameErrorHandler);
    loadScreen();
    countItems();
    state.binsCarried = 0;
    state.screenScore = 0;
    state.linersCarried = 0;
    state.binsDumped = 0;
    state.linersDumped = 0;
    state.screenBonus = 0;
    state.screenStart = roundSeconds(timer());
    placeView();
    state.playerCol = state.header.dumpCol;
    state.deadline = roundSeconds(timer() + double(state.header.timeLimit));
    drawPlayfield();
    drawStatusPanel();
    drawPlayer();
    // Tested before every key: a screen without items reads none.
    while (state.binsDumped + state.linersDumped < state.itemsOnScreen) keyPass();
    endOfScreen();
}
