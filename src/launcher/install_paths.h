// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <filesystem>

// Where things are, found at run time so that any prefix works: the install's
// data and the game program relative to the launcher's own place, the player's
// data folder from the XDG rules. Failures throw std::runtime_error.

struct Install {
    std::filesystem::path data;
    std::filesystem::path game;
};

Install findInstall();

// ${XDG_DATA_HOME:-~/.local/share}/garvolk; a relative XDG_DATA_HOME is
// ignored, as the XDG rules say.
std::filesystem::path playerDataFolder();
