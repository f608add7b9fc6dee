#include "game/startup.h"

#include <cctype>
#include <string>

#include "device/console.h"
#include "device/graphics.h"
#include "display/sprites.h"
#include "game/failure.h"
#include "game/loop.h"
#include "game/state.h"

namespace {

// Short enough to stand beside "PLEASE WAIT A MOMENT" on row 22 from column 30.
constexpr const char* creditLine = "Created by the Garvolk crew";
constexpr const char* pleaseWait = "PLEASE WAIT A MOMENT";
constexpr int titlePictureOffset = 265;

// Waits until the clock, plus a moment, reaches its next whole second.
void titleWait(double seconds) {
    waitUntil(roundSeconds(timer() + seconds));
}

void graphicsTitle() {
    runStep([] { screenGraphics(); });
    runStep([] { loadPicture("garvolk", titlePictureOffset); });
    runStep([] { color(12); });
    runStep([] { locate(22, 30); });
    runStep([] { print(creditLine); });
    runStep([] { color(7); });
    runStep([] { locate(29, 10); });
    runStep([] { print(pleaseWait); });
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
    state.graphicsMode = false;
    screenText();
}

void showTitle() {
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
    showTitle();
    runGames();
}
