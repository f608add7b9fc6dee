// SPDX-License-Identifier: GPL-2.0-or-later
#include "game/startup.h"

#include <cctype>
#include <exception>
#include <string>

#include "device/console.h"
#include "device/error.h"
#include "device/graphics.h"
#include "device/play_folder.h"
#include "display/sprites.h"
#include "failure/rule.h"
#include "game/loop.h"
#include "screens/error_handler.h"
#include "state/state.h"

namespace {

// Short enough to stand beside "PLEASE WAIT A MOMENT" on row 22 from column 30.
constexpr const char* creditLine = "Created by the Garvolk crew";
constexpr const char* pleaseWait = "PLEASE WAIT A MOMENT";
constexpr int titlePictureOffset = 265;

// What start-up attempts with each file, by the name the game opens it with.
const std::string titlePictureAttempt =
    std::string("the title picture \"") + titlePictureFile + "\" could not be used";
const std::string spriteSheetAttempt =
    std::string("the sprite sheet \"") + spriteFile + "\" could not be used";
const std::string chartAttempt =
    std::string("the high score chart \"") + chartFile + "\" could not be read";

void attempt(const char* what, bool readsAFile) {
    state.attempting = what;
    state.attemptReadsAFile = readsAFile;
}

// The number of the failure being handled: the fallback runs inside the step's
// catch, with the failure in flight.
int failureInFlight() {
    try {
        if (std::exception_ptr failure = std::current_exception()) std::rethrow_exception(failure);
    } catch (const GameError& failure) {
        return failure.number;
    } catch (...) {
    }
    return 0;
}

// Waits until the clock, plus a moment, reaches its next whole second.
void titleWait(double seconds) {
    waitUntil(roundSeconds(timer() + seconds));
}

void graphicsTitle() {
    attempt("no window could be opened: no display to open it on, or the display refused it",
            false);
    runStep([] { screenGraphics(); });
    attempt(titlePictureAttempt.c_str(), true);
    runStep([] { loadPicture(titlePictureFile, titlePictureOffset); });
    attempt("the title could not be drawn", false);
    runStep([] { color(12); });
    runStep([] { locate(22, 30); });
    runStep([] { print(creditLine); });
    runStep([] { color(7); });
    runStep([] { locate(29, 10); });
    runStep([] { print(pleaseWait); });
    attempt(spriteSheetAttempt.c_str(), true);
    runStep([] { loadSprites(); });
    runStep([] { buildTileTable(); });
    runStep([] { titleWait(0.8); });
}

// Shown in the colours the console already has.
void textTitle() {
    runStep([] { cls(); });
    runStep([] {
        locate(10, 20);
        printLine("G  A  R  V  O  L  K");
    });
    runStep([] {
        locate(12, 18);
        printLine(creditLine);
    });
    runStep([] {
        locate(20, 10);
        printLine(pleaseWait);
    });
    runStep([] { titleWait(3.0); });
}

}  // namespace

void fallbackHandler() {
    std::string& note = state.fallbackNote;
    if (state.graphicsMode && note.empty()) {
        note = std::string("played in the text display: ") + state.attempting;
        int number = failureInFlight();
        if (state.attemptReadsAFile && number != 0)
            note += " (error " + std::to_string(number) + ": " + errorMessage(number) + ")";
    }
    state.graphicsMode = false;
    screenText();
}

void registerFailureHandlers() {
    setFailureHandler(FailureRule::fallbackHandler, [](const GameError&) { fallbackHandler(); });
    setFailureHandler(FailureRule::gameErrorHandler,
                      [](const GameError& failure) { gameErrorHandler(failure.number); });
}

const std::string& fallbackNote() {
    return state.fallbackNote;
}

void showTitle() {
    state.fallbackNote.clear();
    randomize();
    // Our display never shows a key line of function-key labels: nothing to hide.
    putInForce(FailureRule::fallbackHandler);
    std::string answer;
    runStep([&] { answer = lineInput("Do you require VGA graphics mode ?", false); });
    state.graphicsMode =
        !answer.empty() && std::tolower(static_cast<unsigned char>(answer[0])) == 'y';
    if (state.graphicsMode)
        graphicsTitle();
    else
        textTitle();
}

void startUp() {
    registerFailureHandlers();
    showTitle();
    // The first game loads the chart while the fallback is still in force.
    attempt(chartAttempt.c_str(), true);
    runGames();
}
