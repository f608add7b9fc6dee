#pragma once

// The program's entry: seeds the random numbers, asks for the display, shows the
// title and falls into runGames, which never returns.
[[noreturn]] void startUp();

// The failure rule of start-up: back to the text display, skip the failed step.
void fallbackHandler();
