// SPDX-License-Identifier: GPL-2.0-or-later
#include "editor/route.h"

#include <array>
#include <cstdio>
#include <optional>
#include <queue>
#include <utility>

#include "game/moves.h"
#include "screens/glyph_classes.h"

namespace route {

std::uint8_t glyphAt(const ScreenMap& map, Place c) {
    const std::string& text = map[static_cast<std::size_t>(c.row)];
    return static_cast<std::size_t>(c.col) < text.size()
               ? static_cast<std::uint8_t>(text[static_cast<std::size_t>(c.col)])
               : std::uint8_t{' '};
}

bool walkable(const ScreenMap& map, Place c) {
    return isWalkable(glyphAt(map, c));
}

std::string describe(Place c) {
    return "row " + std::to_string(c.row) + ", column " + std::to_string(c.col);
}

Place dumpPoint(const ScreenText& screen) {
    return {static_cast<int>(screen.header.dumpRow), static_cast<int>(screen.header.dumpCol)};
}

namespace {

// Step distances over walkable cells from one cell, and the way back along them.
struct Distances {
    std::array<std::array<int, mapCols>, mapRows + 1> steps;
    std::array<std::array<Place, mapCols>, mapRows + 1> from;

    int to(Place c) const {
        return steps[static_cast<std::size_t>(c.row)][static_cast<std::size_t>(c.col)];
    }
};

constexpr int unreachable = -1;
constexpr std::array<std::pair<int, int>, 4> neighbours{{{-1, 0}, {1, 0}, {0, -1}, {0, 1}}};

// Breadth first from the start; the start itself may stand on anything (the
// player begins on the dump point whatever lies there).
Distances distancesFrom(const ScreenMap& map, Place start) {
    Distances d;
    for (auto& row : d.steps) row.fill(unreachable);
    std::queue<Place> queue;
    d.steps[static_cast<std::size_t>(start.row)][static_cast<std::size_t>(start.col)] = 0;
    d.from[static_cast<std::size_t>(start.row)][static_cast<std::size_t>(start.col)] = start;
    queue.push(start);
    while (!queue.empty()) {
        Place c = queue.front();
        queue.pop();
        for (auto [dr, dc] : neighbours) {
            Place n{c.row + dr, c.col + dc};
            if (n.row < 1 || n.row > mapRows || n.col < 0 || n.col >= mapCols) continue;
            if (!walkable(map, n) || d.to(n) != unreachable) continue;
            d.steps[static_cast<std::size_t>(n.row)][static_cast<std::size_t>(n.col)] = d.to(c) + 1;
            d.from[static_cast<std::size_t>(n.row)][static_cast<std::size_t>(n.col)] = c;
            queue.push(n);
        }
    }
    return d;
}

std::vector<Place> itemPlaces(const ScreenMap& map) {
    std::vector<Place> items;
    for (int row = 1; row <= mapRows; ++row)
        for (int col = 0; col < mapCols; ++col)
            if (isItem(glyphAt(map, {row, col}))) items.push_back({row, col});
    return items;
}

}  // namespace

std::vector<Place> unreachableItems(const ScreenMap& map, Place dump) {
    Distances d = distancesFrom(map, dump);
    std::vector<Place> lost;
    for (Place item : itemPlaces(map))
        if (d.to(item) == unreachable) lost.push_back(item);
    return lost;
}

namespace {

// The game's rules for one step onto a cell (never a dog or an obstacle here):
// a bin or liner is picked up while the load is below 5, the dump point
// delivers.
struct Walk {
    ScreenMap map;
    Place dump;
    Place at;
    int load = 0;
    int delivered = 0;
    std::string moves;  // one letter a step

    void stepOnto(Place c, char move) {
        at = c;
        moves += move;
        std::string& text = map[static_cast<std::size_t>(c.row)];
        std::uint8_t g = glyphAt(map, c);
        if (isItem(g) && load < loadLimit) {
            ++load;
            text[static_cast<std::size_t>(c.col)] = static_cast<char>(g == binGlyph ? 61 : 129);
        }
        if (c == dump) {
            delivered += load;
            load = 0;
        }
    }

    // Walks the shortest way to the target, stopping early once the load
    // reaches the limit on the way to an item. Steps are the same both ways, so
    // the distances from the target give each cell its step towards it.
    void walkTo(Place target, bool toItem) {
        if (target == at) {
            stepOnto(at, 'S');
            return;
        }
        Distances d = distancesFrom(map, target);
        while (!(at == target)) {
            Place next = d.from[static_cast<std::size_t>(at.row)][static_cast<std::size_t>(at.col)];
            char move = next.row < at.row   ? 'U'
                        : next.row > at.row ? 'D'
                        : next.col < at.col ? 'L'
                                            : 'R';
            stepOnto(next, move);
            if (toItem && load == loadLimit) return;
        }
    }
};

enum class Plan { nearestFirst, farthestFirst };

std::optional<Walk> planRoute(const ScreenMap& map, Place dump, int items, Plan plan) {
    Walk walk{map, dump, dump, 0, 0, {}};
    while (walk.delivered < items) {
        std::vector<Place> left = itemPlaces(walk.map);
        if (walk.load == loadLimit || left.empty()) {
            walk.walkTo(dump, false);
            continue;
        }
        Distances here = distancesFrom(walk.map, walk.at);
        Distances home = distancesFrom(walk.map, dump);
        std::optional<Place> best;
        int bestScore = 0;
        for (Place item : left) {
            if (here.to(item) == unreachable) continue;
            // A trip begins with its farthest item when planned so, and then
            // takes the nearest ones on the way home.
            int score =
                plan == Plan::farthestFirst && walk.load == 0 ? -home.to(item) : here.to(item);
            if (!best || score < bestScore) {
                best = item;
                bestScore = score;
            }
        }
        if (!best) return std::nullopt;
        walk.walkTo(*best, true);
        if (walk.moves.size() > 100000) return std::nullopt;
    }
    return walk;
}

}  // namespace

// The moves with runs folded: "R3 D2 S1".
std::string foldedMoves(const std::string& moves) {
    std::string out;
    for (std::size_t i = 0; i < moves.size();) {
        std::size_t j = i;
        while (j < moves.size() && moves[j] == moves[i]) ++j;
        if (!out.empty()) out += ' ';
        out += moves[i];
        out += std::to_string(j - i);
        i = j;
    }
    return out;
}

// The best route the planner finds from the dump point, or why there is none.
Route findRoute(const ScreenText& s) {
    Route route;
    Place dump = dumpPoint(s);
    std::vector<Place> lost = unreachableItems(s.map, dump);
    if (!lost.empty()) {
        route.failure = "no route: the item at " + describe(lost.front()) +
                        " cannot be reached from the dump point";
        return route;
    }
    route.items = itemCount(s.map);
    if (route.items > 0 && !walkable(s.map, dump)) {
        route.failure = "no route: the dump point cannot be stepped on";
        return route;
    }
    std::optional<Walk> best;
    for (Plan plan : {Plan::nearestFirst, Plan::farthestFirst}) {
        std::optional<Walk> walk = planRoute(s.map, dump, route.items, plan);
        if (walk && (!best || walk->moves.size() < best->moves.size())) best = walk;
    }
    if (!best) {
        route.failure = "no route: the items cannot all be delivered";
        return route;
    }
    route.found = true;
    route.moves = best->moves;
    return route;
}

std::string secondsOf(std::size_t steps) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", static_cast<double>(steps) / stepsPerSecond);
    return text;
}

bool fitsLimit(std::size_t steps, const ScreenText& s) {
    return static_cast<double>(steps) / stepsPerSecond <= s.header.timeLimit;
}

// The editor's panel shows the same verdict as solve, after every change.
RouteVerdict verdict(const ScreenText& s) {
    try {
        checkDumpPoint(s);
    } catch (const ScreenFileError& e) {
        return {false, e.reason};
    }
    Route route = findRoute(s);
    if (!route.found) return {false, route.failure};
    std::size_t steps = route.moves.size();
    bool fits = fitsLimit(steps, s);
    return {fits, std::to_string(steps) + " steps, " + secondsOf(steps) +
                      " s: " + (fits ? "fits" : "does not fit") + " the limit"};
}

}  // namespace route
