// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "editor/route_verdict.h"
#include "screens/screen_parser.h"

// The route finder of the screen tool: a way from the dump point that picks up
// and delivers every bin and liner with loads of at most 5 and no forced
// pick-ups, as the game's rules play it. `solve` prints it; the editor's panel
// shows its verdict after every change.
namespace route {

constexpr int stepsPerSecond = 3;

struct Place {
    int row;  // 1..32
    int col;  // 0..39
    bool operator==(const Place&) const = default;
};

// The glyph of a map cell; a place beyond the end of a short row is blank.
// The glyph of a map cell; a place beyond the end of a short row is blank.
std::uint8_t glyphAt(const ScreenMap& map, Place c);
bool walkable(const ScreenMap& map, Place c);
std::string describe(Place c);
Place dumpPoint(const ScreenText& screen);
std::vector<Place> unreachableItems(const ScreenMap& map, Place dump);

// A good route, made trip by trip, not necessarily the shortest; or why there
// is none.
struct Route {
    bool found = false;
    std::string moves;  // one letter a step: U, D, L, R, S (onto the player's own cell)
    std::string failure;
    int items = 0;
};

Route findRoute(const ScreenText& s);
// The moves with runs folded: "R3 D2 S1".
std::string foldedMoves(const std::string& moves);
// Seconds at 3 steps a second, with one decimal.
std::string secondsOf(std::size_t steps);
bool fitsLimit(std::size_t steps, const ScreenText& s);
RouteVerdict verdict(const ScreenText& s);

}  // namespace route
