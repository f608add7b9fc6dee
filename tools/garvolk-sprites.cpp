// SPDX-License-Identifier: GPL-2.0-or-later
// garvolk-sprites SOURCE OUTPUT: compiles the sprite art (data/sprites.txt) into
// the sprite sheet "sprite.grf": 31 slots of 728 bytes, each beginning with a
// 10x18 planar image record, the rest of the slot zero.
//
// The source is a run of blocks, one a slot, slots 1 to 31 in order. A block is
// a header line "slot N name" and then 18 lines of exactly 10 colour
// characters. Lines starting with ';' and blank lines between blocks are
// comments. The colour characters are listed at the top of the art file:
//   . black  b blue  g green  c cyan  r red  m magenta  n brown  l light grey
//   d dark grey  B light blue  G light green  C light cyan  R light red
//   M light magenta  y yellow  W white
// A wrong size, an unknown character or a slot out of order is refused with
// the line it is on, and nothing is written.

#include <array>
#include <cstdint>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "device/error.h"
#include "device/files.h"
#include "state/state.h"

namespace {

constexpr int width = 10;
constexpr int height = 18;
constexpr int rowBytes = (width + 7) / 8;

// Colour number n is shown by key[n].
constexpr std::string_view key = ".bgcrmnldBGCRMyW";

struct Refusal {
    int line;
    std::string why;
};

using Picture = std::array<std::array<int, width>, height>;

bool isComment(const std::string& line) {
    return line.empty() || line[0] == ';' || line.find_first_not_of(" \t\r") == std::string::npos;
}

std::string withoutReturn(std::string line) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

std::vector<Picture> parse(std::istream& in) {
    std::vector<Picture> pictures;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        line = withoutReturn(line);
        if (isComment(line)) continue;
        const int expected = int(pictures.size()) + 1;
        std::istringstream header(line);
        std::string word;
        int slot = 0;
        if (!(header >> word >> slot) || word != "slot")
            throw Refusal{number, "expected the header \"slot " + std::to_string(expected) +
                                      " name\", found \"" + line + "\""};
        if (slot != expected)
            throw Refusal{number, "slot " + std::to_string(slot) + " where slot " +
                                      std::to_string(expected) + " belongs"};
        if (slot > spriteSlots)
            throw Refusal{number, "the sheet holds only " + std::to_string(spriteSlots) + " slots"};
        Picture picture{};
        for (int y = 0; y < height; ++y) {
            if (!std::getline(in, line))
                throw Refusal{number, "slot " + std::to_string(slot) + " ends after " +
                                          std::to_string(y) + " rows, a picture has 18"};
            ++number;
            line = withoutReturn(line);
            if (line.size() != std::size_t(width))
                throw Refusal{number, "a row of " + std::to_string(line.size()) +
                                          " characters, a picture row has 10"};
            for (int x = 0; x < width; ++x) {
                const auto colour = key.find(line[std::size_t(x)]);
                if (colour == std::string_view::npos)
                    throw Refusal{number, std::string("unknown colour character '") +
                                              line[std::size_t(x)] + "'"};
                picture[std::size_t(y)][std::size_t(x)] = int(colour);
            }
        }
        pictures.push_back(picture);
    }
    if (pictures.size() != std::size_t(spriteSlots))
        throw Refusal{number, "the art ends after slot " + std::to_string(pictures.size()) +
                                  ", the sheet has " + std::to_string(spriteSlots)};
    return pictures;
}

// One planar image record: w and h least significant byte first, then per
// pixel row the four plane blocks, bit 7 the leftmost pixel.
std::vector<std::uint8_t> record(const Picture& picture) {
    std::vector<std::uint8_t> bytes = {width, 0, height, 0};
    for (const auto& row : picture) {
        for (int plane = 0; plane < 4; ++plane) {
            std::array<std::uint8_t, rowBytes> block{};
            for (int x = 0; x < width; ++x)
                if (row[std::size_t(x)] >> plane & 1) block[std::size_t(x / 8)] |= 0x80 >> (x % 8);
            bytes.insert(bytes.end(), block.begin(), block.end());
        }
    }
    return bytes;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: garvolk-sprites SOURCE OUTPUT\n";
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
    std::vector<std::uint8_t> sheet(std::size_t(spriteSlots * spriteSlotSize), 0);
    try {
        const auto pictures = parse(in);
        for (std::size_t k = 0; k < pictures.size(); ++k) {
            const auto bytes = record(pictures[k]);
            std::copy(bytes.begin(), bytes.end(),
                      sheet.begin() + std::ptrdiff_t(k * spriteSlotSize));
        }
    } catch (const Refusal& refusal) {
        std::cerr << argv[1] << ":" << refusal.line << ": " << refusal.why << "\n";
        return 1;
    }
    // Written as the game writes its files: a new file renamed over the old.
    try {
        replaceFile(argv[2], newNameBeside(argv[2]),
                    {reinterpret_cast<const char*>(sheet.data()), sheet.size()});
    } catch (const GameError& failure) {
        std::cerr << argv[2] << ": cannot be written: " << errorMessage(failure.number) << "\n";
        return 1;
    }
    return 0;
}
