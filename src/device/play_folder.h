// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <array>
#include <string>

// The files of the play folder, by the names the game opens them with, said
// once for the game, the recorder and the player's command. The build's list
// of the same files is cmake/PlayFiles.cmake.

// The file of a screen number: "screen1.asc", "screen12.asc".
std::string screenFileName(int screenNumber);

// The sprite sheet of the graphics display.
inline constexpr const char* spriteFile = "sprite.grf";
// The title picture of the graphics display.
inline constexpr const char* titlePictureFile = "garvolk";
// The high score chart.
inline constexpr const char* chartFile = "highscr.dat";
// The new chart is written beside the old one and renamed over it only when it
// is whole on the disk.
inline constexpr const char* newChartFile = "highscr.tmp";

// What a play folder holds besides its screens: the sprite sheet and the title
// picture for the graphics display, and the starting chart, without which the
// first game would lose the display the player chose.
inline constexpr std::array<const char*, 3> playFolderData = {spriteFile, titlePictureFile,
                                                              chartFile};
