// SPDX-License-Identifier: GPL-2.0-or-later
#include "scores/endings.h"

#include <string>

#include "device/console.h"
#include "device/devices.h"
#include "device/error.h"
#include "display/chosen_colour.h"
#include "scores/high_scores.h"
#include "sound/tunes.h"
#include "state/state.h"

// Ends a game by unwinding the stack: both endings print their message, bring state.totalScore up
// to date, report the outcome to the machine and then call enterHighScore. That call takes no
// argument and ranks state.totalScore, so the total must be final before it. The answer to the
// last question leaves as a NewGame or ProgramEnd exception.
void dogEnding() {
    chosenColour(4, 0);
    locate(state.graphicsMode ? 27 : 18, 1);
    printLine("You have been savaged by a dog and must retire from your job!");
    color(7);
    print(" Press any key to continue ");
    siren();
    state.totalScore += state.screenScore;
    devices().machine.gameNews(GameNews::dog);
    enterHighScore();
    playAgainOrEnd(false);
}

void completionEnding() {
    chosenColour(11 + blinking, 0);
    locate(20, 1);
    tab(20);
    printLine("Congratulations, You have completed the game.                ");
    tab(20);
    printLine("            Bonus: 100 points.                               ");
    tab(20);
    print("        Your final score was: ");
    // Added as the counter adds: a score past 32767 is an overflow here, and
    // never shown.
    Int16 finalScore = state.totalScore + 100;
    printNumber(double(finalScore));
    print(std::string(26, ' '));
    lineEnd();
    tab(20);
    printLine("        Press any key to continue.                           ");
    chosenColour(7, 0);
    waitKey();
    // finalScore was only for display, so the bonus goes into the state here: 1200 was shown as
    // 1300 and is now ranked as 1300.
    state.totalScore += 100;
    devices().machine.gameNews(GameNews::completed);
    enterHighScore();
    playAgainOrEnd(true);
}

void playAgainOrEnd(bool mark) {
    // With the mark the question keeps a blank before it.
    std::string answer =
        lineInput(mark ? "Do you wish to play again? " : "Do you wish to play again?", mark);
    // Only the first character counts: "yes" starts a new game, an empty answer ends the program.
    if (!answer.empty() && (answer[0] == 'y' || answer[0] == 'Y')) throw NewGame{};
    endProgram();
}

void endProgram() {
    // The display is restored before the throw, since nothing after it runs here.
    cls();
    screenText();
    throw ProgramEnd{0};
}
