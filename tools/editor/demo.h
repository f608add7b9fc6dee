// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <string>

#include "device/backend/recording/recording.h"
#include "device/backend/recording/writer.h"
#include "device/file_side.h"

// The route finder's route played as a demo: the game on a play folder in
// memory (which holds the screen as screen1.asc and the game's data), as a player's
// game goes: the display question on screen for a second, answered for the
// text display, the title for its own time, then the route to the screen
// cleared with a key every third of a second as the route's pace is counted. The
// recording is marked whole at the first moment the game waits after the last
// key: the screen cleared, or too slow.
namespace demo {

// Seconds between two of the route's keys.
constexpr double keyEvery = 1.0 / 3.0;

// The key a player presses for one of the route's moves.
std::string keyOfMove(char move);

recording::Ending recordRoute(const std::string& moves, MemoryFolder files,
                              recording::Writer& writer);

// What the ending of a cleared screen says.
extern const char* const cleared;

}  // namespace demo
