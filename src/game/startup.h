#pragma once

// The program's entry: the title, then runGames, which never returns.
[[noreturn]] void startUp();

// Everything start-up does before the games begin: the random numbers, the
// display question, the title in the chosen display and its wait.
void showTitle();

// The failure rule of start-up: back to the text display, skip the failed step.
void fallbackHandler();
