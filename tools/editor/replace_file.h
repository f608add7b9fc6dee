#pragma once

#include <string>

// Saving a file so that nothing is lost when the save fails half way: the
// bytes go to a new file created in the same folder, which is then renamed
// over the old one. A file reached through a link is written at the link's
// target, and an existing file keeps its permission bits. A failure is a
// GameError of the file system's number; the old file is then as it was.
void replaceFile(const std::string& name, const std::string& bytes);

// The file a name leads to, every link followed (a link to a file not yet
// there leads to where that file would be).
std::string linkTarget(const std::string& name);
