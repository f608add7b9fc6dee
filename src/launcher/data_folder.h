// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <filesystem>
#include <string>
#include <vector>

// Preparing the folder the game plays in. Failures throw std::runtime_error
// naming the file.

// What a preparation did: a line for every file it copied, replaced, removed
// or left alone, for --verbose, and a line for every file it had to leave out,
// which the player is always told.
struct Preparation {
    std::vector<std::string> done;
    std::vector<std::string> leftOut;
};

// The player's own data folder: the first run copies in every file of the
// install's data and records them in the folder's manifest. Later runs copy in
// what is missing, bring in a newer install's file wherever the player's copy
// is still the one copied, and remove an unchanged copy the install no longer
// has. A file the player or the game changed (the chart, an edited screen) and
// a file the launcher did not put there are never touched; one that matches
// the install's byte for byte counts as copied. A damaged manifest is rebuilt
// from the files that match the install's, and nothing is removed by it. An
// install file that cannot be read is left out, as the game plays without it,
// unless it is a screen: then the game would end early, and it throws. The
// folder is prepared under a lock, so launchers started together take turns.
Preparation prepareDataFolder(const std::filesystem::path& install,
                              const std::filesystem::path& folder);

// A screen author's folder: only the sprite sheet, the title picture and a
// starting chart are copied in, each only where the folder has none, and each
// left out when the install's cannot be read.
Preparation prepareHere(const std::filesystem::path& install, const std::filesystem::path& folder);

// The install's data files, by name, in order. Throws when the install has no
// first screen, since then there is nothing to play.
std::vector<std::string> installedData(const std::filesystem::path& install);
