// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <filesystem>
#include <string>
#include <vector>

// Preparing the folder the game plays in. Each returns one line for every
// file it copied, replaced, removed or left alone, for --verbose. Failures
// throw std::runtime_error naming the file.

// The player's own data folder: the first run copies in every file of the
// install's data and records them in the folder's manifest. Later runs copy in
// what is missing, bring in a newer install's file wherever the player's copy
// is still the one copied, and remove an unchanged copy the install no longer
// has. A file the player or the game changed (the chart, an edited screen) and
// a file the launcher did not put there are never touched.
std::vector<std::string> prepareDataFolder(const std::filesystem::path& install,
                                           const std::filesystem::path& folder);

// A screen author's folder: only the sprite sheet, the title picture and a
// starting chart are copied in, each only where the folder has none. Without a
// chart the game would drop the window for the whole run.
std::vector<std::string> prepareHere(const std::filesystem::path& install,
                                     const std::filesystem::path& folder);

// The install's data files, by name, in order. Throws when the install has no
// first screen, since then there is nothing to play.
std::vector<std::string> installedData(const std::filesystem::path& install);
