// SPDX-License-Identifier: GPL-2.0-or-later
// What the page asks of the game's own rules outside a game: how much of a
// file the game may read, and whether a chart the visitor brings would be read
// by a later game. The web build exports these by name.
#include <cstddef>
#include <string>

#include "device/error.h"
#include "device/files.h"
#include "failure/fatal.h"
#include "scores/chart_format.h"

extern "C" {

// The most bytes the game reads of a file, and one more: what the page hands
// it of each file, so a larger one ends the game as it does natively.
double web_file_bytes_handed() {
    return double(fileByteBound) + 1;
}

// Why a later game would end on the chart of size bytes, as the game reports
// it ("error 62: Input past end of file in highscr.dat"); empty when it reads whole.
const char* web_chart_refusal(const char* bytes, int size) {
    static std::string refusal;
    refusal.clear();
    try {
        FileStream in(FileAnswer{0, std::string(bytes, std::size_t(size)), 0});
        chartTable(in);
    } catch (const GameError& failure) {
        refusal = fatalWords(failure.number, chartFile);
    }
    return refusal.c_str();
}
}
