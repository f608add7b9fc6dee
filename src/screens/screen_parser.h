// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "device/error.h"
#include "device/files.h"
#include "items/item_value.h"
#include "state/state.h"

// Reading a screen file from its bytes: the four header numbers, the 32 map
// rows and the sum of the map. The game's loader and the screen tool share it.

// Added to every character code that enters the sum of a map. One value for the
// whole game: every screen file is signed with it.
constexpr int checksumAddend = 7;

constexpr int mapRows = 32;
constexpr int mapCols = 40;
// Characters 1 to 39 of every row enter the sum; the 40th does not.
constexpr int summedCols = 39;
// A row keeps its first characters only: the game looks at 40 of them, and a
// row of any length then costs no more memory than this.
constexpr std::size_t keptRowLength = 255;

// A place in a file's bytes: the offset from 0, the line and column from 1
// (lines counted by their LF).
struct FilePlace {
    std::size_t offset = 0;
    int line = 1;
    int column = 1;
};

// A numbered error of reading, with the place where reading stopped.
struct ScreenFileError : GameError {
    FilePlace place;
    std::string reason;  // what was wrong, in a few words
};

// A screen file as read.
struct ScreenText {
    ScreenHeader header;
    ScreenMap map;
    // The bytes of the checksum's own text [checksumBegin, checksumEnd): what a
    // new signature replaces.
    std::size_t checksumBegin = 0;
    std::size_t checksumEnd = 0;
    // Where each header number's text begins, and where the text of each row
    // ends (index 1..32).
    std::array<FilePlace, 4> itemPlace{};
    std::array<FilePlace, mapRows + 1> rowEnd{};
};

// The header and the 32 rows, read from the front as far as they go and no
// further. Error 62 when the file ends before the fourth number or before row 32
// begins, 6 for a number out of its field's range.
ScreenText parseScreen(ByteStream& bytes);
ScreenText parseScreen(std::string_view bytes);

// The sum of characters 1 to 39 of every row, each with the checksum addend.
// Error 5 at the first row shorter than 39 characters.
std::int32_t mapSum(const ScreenText& screen);

// The bins and liners over all 40 columns of the 32 rows.
int itemCount(const ScreenMap& map);

// Error 5 unless the dump point lies in the map (row 1..32, column 0..39).
void checkDumpPoint(const ScreenText& screen);
