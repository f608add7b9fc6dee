// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <filesystem>

#include "device/play_folder.h"

// The install, said once: where a program finds the game's data and the game
// program, whether it is installed or still in the build. The player's
// command and the screen editor's play key both go by it. Failures throw
// std::runtime_error.

struct Install {
    std::filesystem::path data;  // the folder of the game's shipped data
    std::filesystem::path game;  // the game program
};

// The install of a program installed in programFolder (the player's command
// and garvolk-screen are installed side by side), in the layout the build
// installs; found relative to that folder, so any prefix works.
Install installBeside(const std::filesystem::path& programFolder);

// The game as the build holds it beside the tools it built: the game program
// and its play folder.
Install builtBeside(const std::filesystem::path& programFolder);

// The folder of the running program.
std::filesystem::path ownFolder();

// ${XDG_DATA_HOME:-~/.local/share}/garvolk; a relative XDG_DATA_HOME is
// ignored, as the XDG rules say.
std::filesystem::path playerDataFolder();
