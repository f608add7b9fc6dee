// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "device/checked.h"

// The four numbers at the head of a screen file.
struct ScreenHeader {
    Int32 checksum;
    Int16 dumpRow;
    Int16 dumpCol;
    Int16 timeLimit;
};

// Map rows 1..32 (index 0 is unused), each exactly as read from the file; column
// n (0..39) of a row is its character n + 1.
using ScreenMap = std::array<std::string, 33>;

// 31 sprite slots of 728 bytes, each beginning with a planar image record.
constexpr int spriteSlotSize = 728;
constexpr int spriteSlots = 31;
using SpriteSheet = std::array<std::uint8_t, spriteSlotSize * spriteSlots>;

// The sprite slot that shows each glyph code.
using TileTable = std::array<Int16, 256>;

struct HighScoreEntry {
    std::string name;
    Int16 score;
};
using HighScoreTable = std::array<HighScoreEntry, 3>;  // ranks 1..3 at 0..2

// The failure rule in force: the start-up fallback until the first screen file
// is opened, the game's error handler from then on, in later games too.
enum class FailureRule { fallbackHandler, gameErrorHandler };

// The one global state of the game. It lives for the whole run.
struct GameState {
    // The display the player chose, cleared by the start-up fallback; the
    // display selected now is the devices' own and differs from it at the
    // chart and the play-again question after a graphics game, and in a later
    // game until the playfield selects graphics again.
    bool graphicsMode = false;
    FailureRule failureRule = FailureRule::fallbackHandler;
    // What start-up is attempting under the fallback (and whether it reads a
    // file), and why the run fell back from the window to the text display:
    // empty until it does, kept to be said once the game is over.
    const char* attempting = "";
    bool attemptReadsAFile = false;
    std::string fallbackNote;
    // Until a new game begins: a later game keeps the chart it has when the
    // chart file has gone.
    bool firstGame = true;

    ScreenHeader header;
    ScreenMap map;
    Int16 itemsOnScreen;
    Int16 screenNumber;

    Int16 binsCarried;
    Int16 linersCarried;
    Int16 binsDumped;
    Int16 linersDumped;
    Int16 screenBonus;
    Int16 screenScore;
    Int16 timePenalty;
    Int16 totalScore;
    Int32 screenStart;
    Int32 deadline;

    Int16 viewTop;
    Int16 playerRow;
    Int16 playerCol;
    Int16 targetRow;
    Int16 targetCol;
    std::string underGlyph;  // one character
    Int16 prevRow;
    Int16 prevCol;

    SpriteSheet spriteSheet{};
    TileTable tileTable{};
    HighScoreTable highScores;
};

extern GameState state;

// A fresh state for a new run (the tests start every game from one).
void resetState();
