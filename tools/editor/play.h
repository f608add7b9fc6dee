// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <optional>
#include <string>

// Playing the screen being edited: the game program on a play folder of its
// own that holds this screen as its first, the shipped sprites and title
// picture, and a starting chart.

struct GamePlace {
    std::string program;  // the game program
    std::string data;     // the folder of its shipped data
};

// The game beside the tool: as the build lays it out (the program beside the
// tool, its data in play/), or as the tool's install lays it out. Nothing when
// neither holds a game; `looked` then says what each place lacks.
std::optional<GamePlace> findGame(const std::string& toolFolder, std::string& looked);

// A new folder holding screen1.asc and the game's data; GameError on failure.
std::string makePlayFolder(const GamePlace& game, const std::string& screenBytes);
void removePlayFolder(const std::string& folder);

// Runs the game program in the folder and waits for its end, with the
// keyboard's interrupt and quit signals left to the game meanwhile. The exit
// status, or 128 + N when signal N ended it, or -1 when it could not start.
int runGame(const GamePlace& game, const std::string& folder);
