// SPDX-License-Identifier: GPL-2.0-or-later
// garvolk-title SOURCE OUTPUT: compiles the title art (data/title.txt) into the
// raw picture "garvolk" that the graphics title loads at byte offset 265.
//
// The source is a text bitmap: a line "at X Y" giving the screen pixel of the
// picture's top left corner, then the picture rows, one character a pixel,
// '#' set (white) and '.' clear (black), every row as wide as the first.
// Lines starting with ';' are comments.
//
// The picture is placed on a 640x480 screen of 80 bytes a pixel row, and the
// file holds that screen's bytes from offset 265 (row 3, pixels 200 on) to the
// end of the picture's last row: a 7-byte header (a marker byte, the segment
// A000 and the offset 265, both only for a reader's eye, then the little-endian
// count), then the bytes. So the picture may start no higher than row 3, and on
// row 3 no further left than pixel 200. A ragged row, an unknown character or a
// picture that leaves the screen is refused with the line it is on.

#include <cstdint>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "device/error.h"
#include "device/files.h"

namespace {

constexpr int screenWidth = 640;
constexpr int screenHeight = 480;
constexpr int bytesPerRow = 80;
constexpr int loadOffset = 265;

struct Refusal {
    int line;
    std::string why;
};

struct Placement {
    int x = 0;
    int y = 0;
    int line = 0;
};

std::vector<std::uint8_t> compile(std::istream& in) {
    std::vector<std::uint8_t> screen(std::size_t(bytesPerRow * screenHeight), 0);
    std::string line;
    int number = 0;
    Placement at;
    bool placed = false;
    int width = -1;
    int rows = 0;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == ';') continue;
        if (!placed) {
            std::istringstream words(line);
            std::string word;
            if (!(words >> word >> at.x >> at.y) || word != "at")
                throw Refusal{number, "expected \"at X Y\", found \"" + line + "\""};
            if (at.x < 0 || at.y < 3 || (at.y == 3 && at.x < 200))
                throw Refusal{number, "the picture starts before row 3, pixel 200"};
            at.line = number;
            placed = true;
            continue;
        }
        if (width < 0) width = int(line.size());
        if (int(line.size()) != width)
            throw Refusal{number, "a row of " + std::to_string(line.size()) +
                                      " pixels, the first row has " + std::to_string(width)};
        if (at.x + width > screenWidth) throw Refusal{number, "the picture reaches past pixel 639"};
        const int y = at.y + rows;
        if (y >= screenHeight) throw Refusal{number, "the picture reaches past row 479"};
        for (int i = 0; i < width; ++i) {
            const char c = line[std::size_t(i)];
            if (c != '#' && c != '.')
                throw Refusal{number, std::string("unknown pixel character '") + c + "'"};
            const int x = at.x + i;
            if (c == '#') screen[std::size_t(y * bytesPerRow + x / 8)] |= 0x80 >> (x % 8);
        }
        ++rows;
    }
    if (rows == 0) throw Refusal{number, "the art holds no picture rows"};
    const int end = (at.y + rows) * bytesPerRow;
    const int count = end - loadOffset;
    std::vector<std::uint8_t> file = {0xFD,
                                      0x00,
                                      0xA0,
                                      loadOffset & 0xFF,
                                      loadOffset >> 8,
                                      std::uint8_t(count & 0xFF),
                                      std::uint8_t(count >> 8)};
    file.insert(file.end(), screen.begin() + loadOffset, screen.begin() + end);
    return file;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: garvolk-title SOURCE OUTPUT\n";
        return 2;
    }
    // Read as the game reads a file, through its bound.
    std::istringstream in;
    try {
        in.str(readWholeFile(argv[1]));
    } catch (const GameError& failure) {
        std::cerr << argv[1] << ": cannot be read: " << errorMessage(failure.number) << "\n";
        return 1;
    }
    std::vector<std::uint8_t> file;
    try {
        file = compile(in);
    } catch (const Refusal& refusal) {
        std::cerr << argv[1] << ":" << refusal.line << ": " << refusal.why << "\n";
        return 1;
    }
    // Written as the game writes its files: a new file renamed over the old.
    try {
        replaceFile(argv[2], newNameBeside(argv[2]),
                    {reinterpret_cast<const char*>(file.data()), file.size()});
    } catch (const GameError& failure) {
        std::cerr << argv[2] << ": cannot be written: " << errorMessage(failure.number) << "\n";
        return 1;
    }
    return 0;
}
