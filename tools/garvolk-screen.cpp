// garvolk-screen: checks, signs and solves the game's screen files with the
// game's own reader.

#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <queue>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "device/error.h"
#include "device/files.h"
#include "game/moves.h"
#include "screens/glyph_classes.h"
#include "screens/screen_parser.h"

namespace {

constexpr int stepsPerSecond = 3;

const char* const usageText =
    "usage: garvolk-screen check FILE...\n"
    "       garvolk-screen sign FILE...\n"
    "       garvolk-screen solve FILE\n"
    "       garvolk-screen COMMAND --help\n"
    "       garvolk-screen --help | --version\n";

const char* const versionText =
    "garvolk-screen (garvolk) " GARVOLK_VERSION
    "\n"
    "Copyright (C) 2026 the Garvolk crew.\n"
    "License GPLv2+: GNU GPL version 2 or later <https://gnu.org/licenses/gpl.html>.\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

const char* const checkHelp =
    "garvolk-screen check FILE...\n"
    "Reads each screen file as the game does and prints one line for it:\n"
    "  FILE: ok: dump ROW,COL, LIMIT s, N items\n"
    "  FILE: error N (message) at line L, column C: what was wrong\n"
    "  FILE: checksum C in the file, the map sums to S\n"
    "followed by warnings: a row of exactly 39 characters (it fails when drawn),\n"
    "a dump point on a dog, items that cannot be reached from the dump point.\n"
    "Exit status 0 when every file loads, 1 otherwise.\n";

const char* const signHelp =
    "garvolk-screen sign FILE...\n"
    "Writes the sum of each file's map into its first header number (line 1),\n"
    "keeping every other byte as it was. A file that does not load is left\n"
    "untouched and reported. Exit status 0 when every file was signed.\n";

const char* const solveHelp =
    "garvolk-screen solve FILE\n"
    "Finds a route from the dump point that picks up and delivers every bin and\n"
    "liner with loads of at most 5 and no forced pick-ups, as the game's rules\n"
    "play it: a step onto a bin or liner always picks it up while the load is\n"
    "below 5, and a step onto the dump point delivers the load. Prints the\n"
    "number of steps, whether that fits the time limit at 3 steps a second, and\n"
    "the moves (U, D, L, R with a count; S is a step onto the player's own cell).\n"
    "The route is a good one, made trip by trip, not necessarily the shortest.\n"
    "Prints \"no route\" and the first item that cannot be reached otherwise.\n"
    "Exit status 0 when a route fits the time limit, 1 otherwise.\n";

struct Cell {
    int row;  // 1..32
    int col;  // 0..39
    bool operator==(const Cell&) const = default;
};

// The glyph of a map cell; a place beyond the end of a short row is blank.
std::uint8_t glyphAt(const ScreenMap& map, Cell c) {
    const std::string& text = map[static_cast<std::size_t>(c.row)];
    return static_cast<std::size_t>(c.col) < text.size()
               ? static_cast<std::uint8_t>(text[static_cast<std::size_t>(c.col)])
               : std::uint8_t{' '};
}

bool walkable(const ScreenMap& map, Cell c) {
    return isWalkable(glyphAt(map, c));
}

std::string describe(Cell c) {
    return "row " + std::to_string(c.row) + ", column " + std::to_string(c.col);
}

struct LoadedFile {
    std::string bytes;
    ScreenText screen;
    std::int32_t sum = 0;
};

std::string describe(const GameError& e) {
    return "error " + std::to_string(e.number) + " (" + errorMessage(e.number) + ")";
}

std::string describe(const ScreenFileError& e) {
    return describe(static_cast<const GameError&>(e)) + " at line " + std::to_string(e.place.line) +
           ", column " + std::to_string(e.place.column) + ": " + e.reason;
}

// Reads a file as the game's loader does, up to and including the sum. The
// failure, if any, is described on one line.
std::optional<LoadedFile> readForTool(const std::string& name, std::string& failure) {
    LoadedFile file;
    try {
        file.bytes = readWholeFile(name);
        file.screen = parseScreen(file.bytes);
        file.sum = mapSum(file.screen);
        return file;
    } catch (const ScreenFileError& e) {
        failure = describe(e);
    } catch (const GameError& e) {
        failure = describe(e);
    }
    return std::nullopt;
}

// The dump point's failure as the loader reports it, or nothing.
std::optional<std::string> dumpFailure(const ScreenText& screen) {
    try {
        checkDumpPoint(screen);
        return std::nullopt;
    } catch (const ScreenFileError& e) {
        return describe(e);
    }
}

Cell dumpPoint(const ScreenText& screen) {
    return {static_cast<int>(screen.header.dumpRow), static_cast<int>(screen.header.dumpCol)};
}

// Step distances over walkable cells from one cell, and the way back along them.
struct Distances {
    std::array<std::array<int, mapCols>, mapRows + 1> steps;
    std::array<std::array<Cell, mapCols>, mapRows + 1> from;

    int to(Cell c) const {
        return steps[static_cast<std::size_t>(c.row)][static_cast<std::size_t>(c.col)];
    }
};

constexpr int unreachable = -1;
constexpr std::array<std::pair<int, int>, 4> neighbours{{{-1, 0}, {1, 0}, {0, -1}, {0, 1}}};

// Breadth first from the start; the start itself may stand on anything (the
// player begins on the dump point whatever lies there).
Distances distancesFrom(const ScreenMap& map, Cell start) {
    Distances d;
    for (auto& row : d.steps) row.fill(unreachable);
    std::queue<Cell> queue;
    d.steps[static_cast<std::size_t>(start.row)][static_cast<std::size_t>(start.col)] = 0;
    d.from[static_cast<std::size_t>(start.row)][static_cast<std::size_t>(start.col)] = start;
    queue.push(start);
    while (!queue.empty()) {
        Cell c = queue.front();
        queue.pop();
        for (auto [dr, dc] : neighbours) {
            Cell n{c.row + dr, c.col + dc};
            if (n.row < 1 || n.row > mapRows || n.col < 0 || n.col >= mapCols) continue;
            if (!walkable(map, n) || d.to(n) != unreachable) continue;
            d.steps[static_cast<std::size_t>(n.row)][static_cast<std::size_t>(n.col)] = d.to(c) + 1;
            d.from[static_cast<std::size_t>(n.row)][static_cast<std::size_t>(n.col)] = c;
            queue.push(n);
        }
    }
    return d;
}

std::vector<Cell> itemCells(const ScreenMap& map) {
    std::vector<Cell> items;
    for (int row = 1; row <= mapRows; ++row)
        for (int col = 0; col < mapCols; ++col)
            if (isItem(glyphAt(map, {row, col}))) items.push_back({row, col});
    return items;
}

std::vector<Cell> unreachableItems(const ScreenMap& map, Cell dump) {
    Distances d = distancesFrom(map, dump);
    std::vector<Cell> lost;
    for (Cell item : itemCells(map))
        if (d.to(item) == unreachable) lost.push_back(item);
    return lost;
}

// The game's rules for one step onto a cell (never a dog or an obstacle here):
// a bin or liner is picked up while the load is below 5, the dump point
// delivers.
struct Walk {
    ScreenMap map;
    Cell dump;
    Cell at;
    int load = 0;
    int delivered = 0;
    std::string moves;  // one letter a step

    void stepOnto(Cell c, char move) {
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
    void walkTo(Cell target, bool toItem) {
        if (target == at) {
            stepOnto(at, 'S');
            return;
        }
        Distances d = distancesFrom(map, target);
        while (!(at == target)) {
            Cell next = d.from[static_cast<std::size_t>(at.row)][static_cast<std::size_t>(at.col)];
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

std::optional<Walk> planRoute(const ScreenMap& map, Cell dump, int items, Plan plan) {
    Walk walk{map, dump, dump, 0, 0, {}};
    while (walk.delivered < items) {
        std::vector<Cell> left = itemCells(walk.map);
        if (walk.load == loadLimit || left.empty()) {
            walk.walkTo(dump, false);
            continue;
        }
        Distances here = distancesFrom(walk.map, walk.at);
        Distances home = distancesFrom(walk.map, dump);
        std::optional<Cell> best;
        int bestScore = 0;
        for (Cell item : left) {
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

int check(const std::vector<std::string>& names) {
    int status = 0;
    for (const std::string& name : names) {
        std::string failure;
        std::optional<LoadedFile> file = readForTool(name, failure);
        if (!file) {
            std::cout << name << ": " << failure << '\n';
            status = 1;
            continue;
        }
        const ScreenText& s = file->screen;
        if (file->sum != s.header.checksum) {
            std::cout << name << ": checksum " << s.header.checksum
                      << " in the file, the map sums to " << file->sum << '\n';
            status = 1;
            continue;
        }
        if (std::optional<std::string> bad = dumpFailure(s)) {
            std::cout << name << ": " << *bad << '\n';
            status = 1;
            continue;
        }
        std::cout << name << ": ok: dump " << s.header.dumpRow << ',' << s.header.dumpCol << ", "
                  << s.header.timeLimit << " s, " << itemCount(s.map) << " items\n";
        for (int row = 1; row <= mapRows; ++row)
            if (s.map[static_cast<std::size_t>(row)].size() == summedCols)
                std::cout << name << ": warning: row " << row
                          << " has 39 characters; it fails with error "
                          << int(error::illegalFunctionCall) << " when drawn\n";
        Cell dump = dumpPoint(s);
        if (isDog(glyphAt(s.map, dump)))
            std::cout << name << ": warning: the dump point is on a dog\n";
        for (Cell item : unreachableItems(s.map, dump))
            std::cout << name << ": warning: the item at " << describe(item)
                      << " cannot be reached from the dump point\n";
    }
    return status;
}

bool writeFile(const std::string& name, const std::string& bytes) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    return static_cast<bool>(out);
}

int sign(const std::vector<std::string>& names) {
    int status = 0;
    for (const std::string& name : names) {
        std::string failure;
        std::optional<LoadedFile> file = readForTool(name, failure);
        if (file) {
            if (std::optional<std::string> bad = dumpFailure(file->screen)) failure = *bad;
        }
        if (!file || !failure.empty()) {
            std::cout << name << ": not signed: " << failure << '\n';
            status = 1;
            continue;
        }
        const ScreenText& s = file->screen;
        std::string signedBytes = file->bytes.substr(0, s.checksumBegin) +
                                  std::to_string(file->sum) + file->bytes.substr(s.checksumEnd);
        ScreenText again = parseScreen(signedBytes);
        if (again.header.checksum != file->sum || again.map != s.map) {
            std::cout << name << ": not signed: the new checksum would change how the file reads\n";
            status = 1;
            continue;
        }
        if (signedBytes == file->bytes) {
            std::cout << name << ": already signed: checksum " << file->sum << '\n';
            continue;
        }
        if (!writeFile(name, signedBytes)) {
            std::cout << name << ": not signed: the file cannot be written\n";
            status = 1;
            continue;
        }
        std::cout << name << ": signed: checksum " << file->sum << '\n';
    }
    return status;
}

int solve(const std::string& name) {
    std::string failure;
    std::optional<LoadedFile> file = readForTool(name, failure);
    if (file && file->sum != file->screen.header.checksum)
        failure = "checksum " + std::to_string(file->screen.header.checksum) +
                  " in the file, the map sums to " + std::to_string(file->sum);
    if (file && failure.empty()) {
        if (std::optional<std::string> bad = dumpFailure(file->screen)) failure = *bad;
    }
    if (!file || !failure.empty()) {
        std::cout << name << ": " << failure << '\n';
        return 1;
    }
    const ScreenText& s = file->screen;
    Cell dump = dumpPoint(s);
    std::vector<Cell> lost = unreachableItems(s.map, dump);
    if (!lost.empty()) {
        std::cout << name << ": no route: the item at " << describe(lost.front())
                  << " cannot be reached from the dump point\n";
        return 1;
    }
    int items = itemCount(s.map);
    if (items > 0 && !walkable(s.map, dump)) {
        std::cout << name << ": no route: the dump point cannot be stepped on\n";
        return 1;
    }
    std::optional<Walk> best;
    for (Plan plan : {Plan::nearestFirst, Plan::farthestFirst}) {
        std::optional<Walk> walk = planRoute(s.map, dump, items, plan);
        if (walk && (!best || walk->moves.size() < best->moves.size())) best = walk;
    }
    if (!best) {
        std::cout << name << ": no route: the items cannot all be delivered\n";
        return 1;
    }
    std::size_t steps = best->moves.size();
    double seconds = static_cast<double>(steps) / stepsPerSecond;
    bool fits = seconds <= s.header.timeLimit;
    char secondsText[32];
    std::snprintf(secondsText, sizeof secondsText, "%.1f", seconds);
    std::cout << name << ": route of " << steps << " steps for " << items << " items, "
              << secondsText << " s at 3 steps a second: " << (fits ? "fits" : "does not fit")
              << " the time limit of " << s.header.timeLimit << " s\n";
    std::cout << name << ": moves: " << foldedMoves(best->moves) << '\n';
    return fits ? 0 : 1;
}

bool wantsHelp(const std::vector<std::string>& args) {
    for (const std::string& a : args)
        if (a == "--help" || a == "-h") return true;
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
        std::cerr << usageText;
        return 2;
    }
    std::string command = args.front();
    args.erase(args.begin());
    if (command == "--help" || command == "-h" || command == "help") {
        std::cout << usageText << '\n' << checkHelp << '\n' << signHelp << '\n' << solveHelp;
        return 0;
    }
    if (command == "--version") {
        std::cout << versionText;
        return 0;
    }
    const char* help = command == "check"   ? checkHelp
                       : command == "sign"  ? signHelp
                       : command == "solve" ? solveHelp
                                            : nullptr;
    if (!help) {
        std::cerr << "garvolk-screen: unknown command \"" << command << "\"\n" << usageText;
        return 2;
    }
    if (wantsHelp(args)) {
        std::cout << help;
        return 0;
    }
    for (const std::string& a : args) {
        if (a.size() > 1 && a[0] == '-') {
            std::cerr << "garvolk-screen " << command << ": unknown option \"" << a << "\"\n"
                      << help;
            return 2;
        }
    }
    if (args.empty() || (command == "solve" && args.size() != 1)) {
        std::cerr << "garvolk-screen " << command << ": "
                  << (command == "solve" ? "give exactly one file" : "give at least one file")
                  << '\n'
                  << help;
        return 2;
    }
    if (command == "check") return check(args);
    if (command == "sign") return sign(args);
    return solve(args.front());
}
