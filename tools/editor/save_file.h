// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <string>

// Saving a screen with the game's own way of replacing a file: the bytes go
// to a new file made in the same folder, renamed over the old one once they
// are on the disk, so a failed save leaves the old file as it was. A file
// reached through a link is written at the link's target; it keeps its
// permission bits; a write-protected one is not replaced. A failure is a
// GameError of the file system's number.
void saveScreenFile(const std::string& name, const std::string& bytes);

// The file a name leads to, every link followed (a link to a file not yet
// there leads to where that file would be).
std::string linkTarget(const std::string& name);
