#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Graphics statements for the game, over the installed planar screen.
void drawBox(int x1, int y1, int x2, int y2, int colour, std::uint16_t style);
std::vector<std::uint8_t> getImage(int x1, int y1, int x2, int y2);
void putImage(int x, int y, const std::uint8_t* record, std::size_t available);
// A raw picture file into video memory from byte offset on. Error 53 for a
// missing file, 62 for one shorter than its count.
void loadPicture(const std::string& file, int offset);
