// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <string>

// One game of a recording, as its replay found it. Every field comes from the
// replayed game alone, never from what the recording says of itself.
namespace session {

struct GameResult {
    int screens = 0;         // screens cleared
    std::int32_t score = 0;  // final score (at Q or a fatal error: the score then)
    // "completed", "too slow", "dog", "quit", "fatal"; "" for a game still in
    // play when the program or the recording ended.
    std::string ending;
    std::string message;  // for "fatal": the error's message
    // The name typed at that game's chart question, as the chart keeps it
    // (code page 437 bytes); "" when it asked none, or none was typed yet.
    std::string name;
    bool graphics = false;  // played in the window
    double seconds = 0;     // the game's play time by its clock readings
    // Lowercase hex SHA-256 of the answers the game took (see GameTally), so
    // the same game in a longer or cut-short recording of the same run of the
    // program has the same id.
    std::string id;
};

}  // namespace session
