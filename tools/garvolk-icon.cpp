// SPDX-License-Identifier: GPL-2.0-or-later
// garvolk-icon SPRITES OUTPUT [SIZE]: draws the desktop icon from the sprite
// sheet "sprite.grf": the refuse collector with a bag over his shoulder beside
// a full bin, each pixel three pixels wide, on a black 64x64 square. With SIZE
// (a multiple of 64, as the web page's 192 and 512) each of its pixels is a
// square block, so the larger icon is the same picture, as sharp.
// garvolk-icon --source SPRITES OUTPUT: the 64x64 icon as a C++ source of its
// colour numbers, which the window is built with, so it shows the desktop
// entry's icon without reading a file while the game plays.

#include <array>
#include <cstdint>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "device/backend/scripted/png.h"
#include "device/error.h"
#include "device/files.h"
#include "device/picture.h"

namespace {

constexpr int slotSize = 728;
constexpr int slots = 31;
constexpr int spriteWidth = 10;
constexpr int spriteHeight = 18;
constexpr int rowBytes = (spriteWidth + 7) / 8;
constexpr int iconSize = 64;
constexpr int scale = 3;

// Slots of the sheet, counted from 1 as the art file counts them.
constexpr int fullBin = 5;
constexpr int collectorWithBag = 28;

// The colour of one pixel of a slot's planar image record: the four plane
// blocks of each pixel row follow the 4-byte size, bit 7 the leftmost pixel.
int pixel(const std::string& sheet, int slot, int x, int y) {
    const std::size_t row = std::size_t((slot - 1) * slotSize + 4 + y * 4 * rowBytes);
    int colour = 0;
    for (int plane = 0; plane < 4; ++plane) {
        const auto byte = std::uint8_t(sheet[row + std::size_t(plane * rowBytes + x / 8)]);
        if (byte & (0x80 >> (x % 8))) colour |= 1 << plane;
    }
    return colour;
}

void drawSprite(Picture& icon, const std::string& sheet, int slot, int left, int top) {
    for (int y = 0; y < spriteHeight * scale; ++y)
        for (int x = 0; x < spriteWidth * scale; ++x)
            icon.colours[std::size_t((top + y) * icon.width + left + x)] =
                std::uint8_t(pixel(sheet, slot, x / scale, y / scale));
}

// The icon's colour numbers, as window_icon.h declares them.
std::string iconSource(const Picture& icon) {
    std::string text =
        "// Made by garvolk-icon from the sprite sheet: the desktop entry's icon.\n"
        "#include \"device/backend/window/window_icon.h\"\n\n"
        "const std::uint8_t windowIcon[windowIconSize * windowIconSize] = {\n";
    for (std::size_t i = 0; i < icon.colours.size(); ++i) {
        text += std::to_string(icon.colours[i]);
        text += (i + 1) % std::size_t(iconSize) == 0 ? ",\n" : ",";
    }
    return text + "};\n";
}

}  // namespace

int main(int argc, char** argv) {
    const bool source = argc == 4 && std::string(argv[1]) == "--source";
    if (source) ++argv, --argc;
    int size = iconSize;
    if (argc == 4 && !source) {
        const std::string given = argv[3];
        size = !given.empty() && given.size() < 5 &&
                       given.find_first_not_of("0123456789") == std::string::npos
                   ? std::stoi(given)
                   : 0;
    }
    if ((argc != 3 && argc != 4) || size <= 0 || size % iconSize != 0) {
        std::cerr << "usage: garvolk-icon SPRITES OUTPUT [SIZE, a multiple of 64]\n"
                     "       garvolk-icon --source SPRITES OUTPUT\n";
        return 2;
    }
    // Read as the game reads a file, through its bound.
    std::string sheet;
    try {
        sheet = readWholeFile(argv[1]);
    } catch (const GameError& failure) {
        std::cerr << argv[1] << ": cannot be read: " << errorMessage(failure.number) << "\n";
        return 1;
    }
    if (sheet.size() < std::size_t(slots * slotSize)) {
        std::cerr << argv[1] << ": not a whole sprite sheet\n";
        return 1;
    }
    Picture icon{iconSize, iconSize, std::vector<std::uint8_t>(iconSize * iconSize, 0)};
    const int top = (iconSize - spriteHeight * scale) / 2;
    const int gap = (iconSize - 2 * spriteWidth * scale) / 3;
    drawSprite(icon, sheet, collectorWithBag, gap, top);
    drawSprite(icon, sheet, fullBin, 2 * gap + spriteWidth * scale, top);
    const int block = size / iconSize;
    Picture shown{size, size, std::vector<std::uint8_t>(std::size_t(size * size), 0)};
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            shown.colours[std::size_t(y * size + x)] = std::uint8_t(icon.at(x / block, y / block));
    try {
        if (source)
            replaceFile(argv[2], newNameBeside(argv[2]), iconSource(icon));
        else
            writePng(shown, argv[2]);
    } catch (const GameError& failure) {
        std::cerr << argv[2] << ": cannot be written: " << errorMessage(failure.number) << "\n";
        return 1;
    } catch (const std::runtime_error& failure) {
        std::cerr << argv[2] << ": " << failure.what() << "\n";
        return 1;
    }
    return 0;
}
