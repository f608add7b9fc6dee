// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <string>
#include <vector>

// Whole programs of the game recorded as a player plays them, for the chart's
// tests: in the current folder (which holds the screens and the game's data),
// from the display question to the last "no" at "play again".
namespace played {

struct Game {
    // The route's moves, one string a screen (U, D, L, R, S as the route
    // finder writes them); a game goes on along them screen by screen.
    std::vector<std::string> routes;
    double keyEvery = 1.0 / 3.0;  // seconds between two of the route's keys
    std::string name;             // typed at the chart's question
    bool quit = false;            // Q once the routes are walked
    // The graphics display asked for (the display question is the first
    // game's; a window always opens).
    bool graphics = false;
};

// The bytes of the recording of the games played one after another.
std::string record(const std::vector<Game>& games, double startClock = 36000.0);

// The route finder's route of each screen in the current folder, in order.
std::vector<std::string> shippedRoutes(int screens);

// The shipped play folder written into the current folder.
void shippedFolderHere();

// A screen with a bin two steps right of the dump point and a dog two steps
// left of it, written as screen1.asc, alone; and the game's data beside it.
void smallScreenHere();

}  // namespace played
