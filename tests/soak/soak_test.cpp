// SPDX-License-Identifier: GPL-2.0-or-later
// The soak: whole runs of the game over the shipped screens, from the display
// question to the last "no", with a seeded random player, and the rules of play
// checked after every key; each run recorded and replayed to the same score
// and ending. Plus one screen started ten seconds before midnight.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "device/backend/recording/recording.h"
#include "device/backend/recording/writer.h"
#include "device/backend/scripted/scripted_machine.h"
#include "device/console.h"
#include "device/devices.h"
#include "device/error.h"
#include "device/keys.h"
#include "device/line_editor.h"
#include "failure/rule.h"
#include "game/loop.h"
#include "game/startup.h"
#include "recorder/session.h"
#include "scores/high_scores.h"
#include "screens/glyph_classes.h"
#include "screens/screen_parser.h"
#include "state/map_cell.h"
#include "state/state.h"
#include "support.h"

namespace {

constexpr double secondsPerDay = 86400.0;
constexpr std::uint8_t playerEmpty = 145;
constexpr std::uint8_t playerCarrying = 146;
constexpr int loadLimit = 5;

std::string fileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The shipped screens, the chart and the sprites, and how many items each
// screen begins with, known by its checksum (the header the game keeps).
struct ShippedGame {
    std::vector<std::pair<std::string, std::string>> files;
    std::map<std::int64_t, int> itemsAtStart;

    ShippedGame() {
        std::filesystem::path data = std::filesystem::path(GARVOLK_SOURCE_DIR) / "data";
        for (const auto& entry : std::filesystem::directory_iterator(data / "screens")) {
            if (entry.path().extension() != ".asc") continue;
            std::string bytes = fileBytes(entry.path());
            ScreenText screen = parseScreen(bytes);
            itemsAtStart[screen.header.checksum] = itemCount(screen.map);
            files.emplace_back(entry.path().filename().string(), bytes);
        }
        files.emplace_back("highscr.dat", fileBytes(data / "highscr.dat"));
        files.emplace_back("sprite.grf", fileBytes(std::filesystem::path(GARVOLK_BINARY_DIR) /
                                                   "play" / "sprite.grf"));
        files.emplace_back(
            "garvolk", fileBytes(std::filesystem::path(GARVOLK_BINARY_DIR) / "play" / "garvolk"));
    }
    const std::string& chart() const { return files[files.size() - 3].second; }
    void writeInto(const WorkingDirectory& dir) const {
        for (const auto& [name, bytes] : files) dir.write(name, bytes);
    }
};

const ShippedGame& shipped() {
    static const ShippedGame game;
    return game;
}

// The glyphs of the 40 columns of the map's rows, 0 past a row's end (the map
// holds no NUL), and the items among them: read once a key for the checks and
// the player's way.
struct MapView {
    std::uint8_t at[33][40]{};
    int items = 0;

    MapView() {
        for (int row = 1; row <= 32; ++row) {
            const std::string& text = state.map[row];
            const std::size_t length = text.size() < 40 ? text.size() : 40;
            const char* bytes = text.data();
            for (std::size_t col = 0; col < length; ++col) {
                at[row][col] = std::uint8_t(bytes[col]);
                if (isItem(at[row][col])) ++items;
            }
        }
    }
};

// Whether the screen shows text from row, column on; read cell by cell, as
// this is asked after every key.
bool shows(const TextScreen& screen, int row, int col, std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i)
        if (screen.cell(row, col + int(i)).glyph != std::uint8_t(text[i])) return false;
    return true;
}

// What must hold between any two keys once a screen is in play. An empty text
// means all is well; otherwise it says what broke.
std::string brokenRule(const MapView& map) {
    const std::pair<const char*, std::int64_t> counters[] = {
        {"binsCarried", state.binsCarried}, {"linersCarried", state.linersCarried},
        {"binsDumped", state.binsDumped},   {"linersDumped", state.linersDumped},
        {"totalScore", state.totalScore},   {"itemsOnScreen", state.itemsOnScreen}};
    for (const auto& [name, value] : counters)
        if (value < 0) return std::string(name) + " is " + std::to_string(value);

    auto started = shipped().itemsAtStart.find(state.header.checksum);
    if (started == shipped().itemsAtStart.end()) return "the map in play is no shipped screen";
    const int carried = state.binsCarried + state.linersCarried;
    const int delivered = state.binsDumped + state.linersDumped;
    // An item is on the map, carried or delivered; a spilled one leaves the
    // count of the screen.
    if (carried + delivered + map.items != state.itemsOnScreen)
        return "carried " + std::to_string(carried) + " + delivered " + std::to_string(delivered) +
               " + on the map " + std::to_string(map.items) + " is not the " +
               std::to_string(state.itemsOnScreen) + " items on the screen";
    if (state.itemsOnScreen > started->second) return "more items than the screen began with";

    if (state.viewTop < 0 || state.viewTop > 16 || state.viewTop % 4 != 0)
        return "viewTop " + std::to_string(state.viewTop);
    if (state.playerRow < 1 || state.playerRow > 16 || state.playerCol < 0 || state.playerCol > 39)
        return "the player is outside the View";
    if (state.prevRow != state.playerRow || state.prevCol != state.playerCol)
        return "the player is drawn elsewhere than it stands";
    if (state.underGlyph != mapCell(state.viewTop + state.playerRow, state.playerCol))
        return "the glyph kept under the player is not the map's";

    // On the text playfield the player's mark stands on its cell.
    const TextScreen& text = devices().text;
    if (!state.graphicsMode && !devices().graphicsSelected && shows(text, 21, 3, "Score:")) {
        std::uint8_t mark = text.cell(state.playerRow + 1, state.playerCol + 21).glyph;
        if (mark != (carried > 0 ? playerCarrying : playerEmpty))
            return "the View shows glyph " + std::to_string(mark) + " where the player stands";
    }
    return "";
}

// The player's map position and a step towards the nearest cell that serves:
// an item while the load allows (or always, for a greedy player), else the dump
// point. Dogs and obstacles are walked around. An empty key when nothing
// serves can be reached.
std::string stepTowardsWork(const MapView& map, bool greedy) {
    const int startRow = state.viewTop + state.playerRow;
    const int startCol = state.playerCol;
    const int load = state.binsCarried + state.linersCarried;
    const bool wantItems = map.items > 0 && (load < loadLimit || greedy);
    auto serves = [&](int row, int col) {
        if (wantItems) return isItem(map.at[row][col]);
        return load > 0 && row == state.header.dumpRow && col == state.header.dumpCol;
    };
    // The arrow of the first step on the way to each cell reached, 0 for none.
    int firstStep[33][40]{};
    int queue[32 * 40][2];
    int head = 0;
    int tail = 0;
    queue[tail][0] = startRow;
    queue[tail++][1] = startCol;
    firstStep[startRow][startCol] = -1;
    const int scans[] = {scanUp, scanDown, scanLeft, scanRight};
    const int dRow[] = {-1, 1, 0, 0};
    const int dCol[] = {0, 0, -1, 1};
    while (head < tail) {
        const int row = queue[head][0];
        const int col = queue[head++][1];
        if (firstStep[row][col] > 0 && serves(row, col))
            return ScriptedMachine::extended(firstStep[row][col]);
        for (int d = 0; d < 4; ++d) {
            const int r = row + dRow[d];
            const int c = col + dCol[d];
            if (r < 1 || r > 32 || c < 0 || c > 39 || firstStep[r][c] != 0) continue;
            // Past a row's end there is no cell to walk on.
            if (map.at[r][c] == 0 || !isWalkable(map.at[r][c])) continue;
            firstStep[r][c] = firstStep[row][col] > 0 ? firstStep[row][col] : scans[d];
            queue[tail][0] = r;
            queue[tail++][1] = c;
        }
    }
    return "";
}

// A player drawn from a seed. Between keys it thinks for a while of its own
// pace; in play it mostly works towards the next item or the dump point, and
// otherwise wanders, forces a pick-up, presses keys that do nothing or, very
// rarely, quits. At a question it types an answer, a name of up to 255
// characters and sometimes more, with edits and now and then a comma (which
// the game asks again for).
class RandomPlayer : public ScriptedMachine {
  public:
    RandomPlayer(std::uint32_t seed, double startClock)
        : ScriptedMachine(startClock), random_(seed) {
        setWindowAvailable(true);
        setBudget(1e12);
        newGame();
    }

    // Keys checked so far, and the first rule seen broken.
    std::uint64_t keysChecked = 0;
    std::string broken;
    // Games ended at the question to play again, and whether the last answer
    // was no (otherwise the run ended with Q).
    int gamesAsked = 0;
    bool saidNo = false;
    // A careful player only works towards the next item or the dump point.
    bool careful = false;
    bool greedy = false;
    // Seconds between keys in play, on average; 0 presses at once.
    double pace = 0.3;
    // The time penalty at every key.
    std::vector<std::int64_t> penalties;

    // What the games came to, for the soak's report.
    struct Tally {
        int dog = 0, tooSlow = 0, completed = 0, quit = 0;
        int screensCleared = 0, spills = 0, graphicsGames = 0, names = 0;
    } tally;

    // The clock never runs backwards but at midnight, counted here.
    double unwrappedClock() {
        double now = clock();
        if (now < lastClock_ - secondsPerDay / 2) ++days_;
        lastClock_ = now;
        return now + days_ * secondsPerDay;
    }

    std::string pollKey() override {
        unwrappedClock();
        if (!pending_.empty()) return take();
        const Caret& caret = devices().caret;
        if (caret.visible) {
            answer(devices().console().rowText(caret.row));
            return take();
        }
        const MapView map;
        if (!state.underGlyph.empty()) {
            ++keysChecked;
            if (broken.empty()) broken = brokenRule(map);
            penalties.push_back(state.timePenalty);
            watchTheGame();
        }
        return playKey(map);
    }

    // A run that ended with Q: its last game.
    void quitted() {
        ++tally.quit;
        if (lastQuitGraphics_) ++tally.graphicsGames;
    }

  private:
    double uniform() { return std::uniform_real_distribution<double>(0, 1)(random_); }
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
    bool chance(double p) { return uniform() < p; }

    std::string take() {
        std::string key = pending_.front();
        pending_.pop_front();
        return key;
    }
    void type(std::string_view text) {
        for (char c : text) pending_.emplace_back(1, c);
    }

    // Notes the ending on screen, cleared screens and spilled items.
    void watchTheGame() {
        const TextScreen& console = devices().console();
        if (ending_ == nullptr) {
            if (shows(console, devices().graphicsSelected ? 27 : 18, 1, "You have been savaged"))
                ending_ = &tally.dog;
            else if (shows(console, 20, 20, "Congratulations"))
                ending_ = &tally.completed;
        }
        if (state.screenNumber == lastScreen_ && state.itemsOnScreen < lastItems_) ++tally.spills;
        if (state.screenNumber > lastScreen_) ++tally.screensCleared;
        lastScreen_ = state.screenNumber;
        lastItems_ = state.itemsOnScreen;
    }

    // At the question to play again: the ending seen, or else the one that
    // shows nothing before its chart when no name is asked.
    void gameEnded() {
        ++*(ending_ ? ending_ : &tally.tooSlow);
        if (state.graphicsMode) ++tally.graphicsGames;
        ending_ = nullptr;
        lastScreen_ = 1;
    }

    void newGame() {
        // Some players know the way and hurry; they clear whole games.
        careful = chance(0.15);
        greedy = !careful && chance(0.3);
        const double paces[] = {0, 0.1, 0.5, 2.0};
        pace = paces[below(careful ? 2 : 4)];
        keysThisGame_ = 0;
    }

    void answer(const std::string& row) {
        if (row.find("VGA") != std::string::npos) {
            type(chance(0.15) ? "y\r" : chance(0.5) ? "n\r" : "\r");
        } else if (row.find("name") != std::string::npos) {
            if (shows(devices().console(), devices().graphicsSelected ? 27 : 18, 1, "You were"))
                ending_ = &tally.tooSlow;
            ++tally.names;
            typeName();
        } else {
            // Do you wish to play again?
            ++gamesAsked;
            gameEnded();
            newGame();
            saidNo = chance(0.1);
            type(!saidNo ? (chance(0.5) ? "y\r" : "Yes please\r") : chance(0.5) ? "n\r" : "\r");
        }
    }

    void typeName() {
        const int lengths[] = {0, 1, 8, 17, 36, 80, 254, 255, 300};
        int length = lengths[below(9)];
        for (int i = 0; i < length; ++i) {
            if (chance(0.03)) {
                const int edits[] = {scanLeft, scanRight,  scanHome,
                                     scanEnd,  scanInsert, scanDelete};
                pending_.push_back(extended(edits[below(6)]));
            } else if (chance(0.01)) {
                pending_.emplace_back(1, char(keyBackspace));
            } else if (chance(0.002)) {
                pending_.emplace_back(1, ',');
            } else {
                pending_.emplace_back(1, char(33 + below(94)));
            }
        }
        if (chance(0.02)) pending_.emplace_back(1, char(keyEscape));
        pending_.emplace_back(1, char(keyEnter));
    }

    std::string playKey(const MapView& map) {
        advance(-pace * std::log(1 - uniform()));
        // A player who has played this long gives up (a careful one clears the
        // last screen's 62 items in about 2,000 keys).
        if (++keysThisGame_ > 20000) return quitKey();
        double roll = uniform();
        // A careful player always rolls a step on its way.
        if (careful) roll = 0.5;
        if (roll < 0.0002) return quitKey();
        if (roll < 0.65) {
            if (greedy && isItem(std::uint8_t(state.underGlyph.empty() ? 0 : state.underGlyph[0])))
                return " ";
            std::string step = stepTowardsWork(map, greedy);
            if (!step.empty()) return step;
        }
        if (roll < 0.9) {
            const int arrows[] = {scanUp, scanDown, scanLeft, scanRight};
            return extended(arrows[below(4)]);
        }
        if (roll < 0.94) return " ";
        if (roll < 0.97) {
            const int others[] = {scanF1, scanHome, scanPageUp, scanEnd, scanPageDown, scanInsert};
            return extended(others[below(6)]);
        }
        if (roll < 0.99) return std::string(1, "abz19-+?!\t\x1b"[below(11)]);
        // Nothing pressed: the game keeps its panel current while it waits.
        return "";
    }

    std::string quitKey() {
        // Q may also answer a "Press any key"; only the last one of a run quits.
        lastQuitGraphics_ = state.graphicsMode;
        return chance(0.5) ? "q" : "Q";
    }

    std::mt19937 random_;
    std::deque<std::string> pending_;
    int keysThisGame_ = 0;
    int* ending_ = nullptr;
    std::int64_t lastScreen_ = 1;
    std::int64_t lastItems_ = 0;
    bool lastQuitGraphics_ = false;
    double lastClock_ = 0;
    int days_ = 0;
};

// The chart a run leaves is one a later game reads, every name as long as the
// line editor lets a player type.
void expectChartReadsBack(const WorkingDirectory& dir) {
    registerFailureHandlers();
    resetState();
    putInForce(FailureRule::gameErrorHandler);
    try {
        loadHighScores();
    } catch (const ProgramEnd& end) {
        ADD_FAILURE() << end.message << "\n" << dir.read("highscr.dat");
    }
    for (const HighScoreEntry& entry : state.highScores)
        EXPECT_LE(entry.name.size(), LineEditor::maxLength);
}

// How many games the soak plays: a thousand, or GARVOLK_SOAK_GAMES (the ctest
// "soak" gives fewer under the sanitizers).
int soakGames() {
    const char* games = std::getenv("GARVOLK_SOAK_GAMES");
    return games ? std::atoi(games) : 1000;
}

// Which of the runs this program plays: with GARVOLK_SOAK_SHARD "K/N" the
// runs K, K + N, K + 2N, ... of the one seeded sequence, until it has played
// its Nth of the games, so N programs side by side play the soak between them;
// without it, every run.
struct Share {
    int index = 0;
    int of = 1;
};

Share soakShare() {
    const char* given = std::getenv("GARVOLK_SOAK_SHARD");
    if (!given) return {};
    int k = 0;
    int n = 0;
    char rest = 0;
    if (std::sscanf(given, "%d/%d%c", &k, &n, &rest) != 2 || n < 1 || k < 1 || k > n) {
        ADD_FAILURE() << "GARVOLK_SOAK_SHARD is \"" << given << "\", not K/N with 1 <= K <= N";
        return {};
    }
    return {k - 1, n};
}

TEST(Soak, WholeGamesKeepTheRulesAfterEveryKey) {
    WorkingDirectory dir;
    shipped().writeInto(dir);
    std::mt19937 seeds(20261218);
    const Share share = soakShare();
    const int games = (soakGames() + share.of - 1) / share.of;
    int played = 0;
    int runs = 0;
    int run = 0;
    std::uint64_t keys = 0;
    std::size_t recordedBytes = 0;
    RandomPlayer::Tally tally;
    auto began = std::chrono::steady_clock::now();
    while (played < games) {
        // Runs start at any time of the day, so some play across midnight.
        const double startClock = std::uniform_real_distribution<double>(0, secondsPerDay)(seeds);
        const std::uint32_t seed = seeds();
        if (run++ % share.of != share.index) continue;
        ++runs;
        // Every run begins with the shipped chart, so most runs have a score
        // that earns a name.
        dir.write("highscr.dat", shipped().chart());
        RandomPlayer player(seed, startClock);
        // Every run is recorded, and replayed below.
        std::string recorded;
        recording::Writer writer([&](std::string_view more) { recorded += more; });
        const recording::Ending ending = session::record(player, writer, {});
        const int status = ending.status;
        recordedBytes += recorded.size();
        if (!player.saidNo) player.quitted();
        keys += player.keysChecked;
        played += player.gamesAsked + (player.saidNo ? 0 : 1);
        const RandomPlayer::Tally& t = player.tally;
        tally.dog += t.dog;
        tally.tooSlow += t.tooSlow;
        tally.completed += t.completed;
        tally.quit += t.quit;
        tally.screensCleared += t.screensCleared;
        tally.spills += t.spills;
        tally.graphicsGames += t.graphicsGames;
        tally.names += t.names;
        ASSERT_EQ(player.broken, "") << "run " << run << ", after key " << player.keysChecked;
        // Every counter is a checked 16-bit number: one that left its range
        // would have ended the run in error 6 rather than wrapped.
        ASSERT_EQ(status, 0) << "run " << run << " ended in an error: " << ending.message;
        const std::int64_t score = state.totalScore;
        const std::int64_t screen = state.screenNumber;
        expectChartReadsBack(dir);

        const recording::Recording rec = recording::readRecording(recorded);
        const session::Replayed replayed = session::replay(rec);
        ASSERT_EQ(replayed.refused, "") << "run " << run;
        ASSERT_EQ(replayed.diverged, "") << "run " << run;
        EXPECT_FALSE(replayed.cutShort) << "run " << run;
        EXPECT_EQ(replayed.ending.status, status) << "run " << run;
        EXPECT_EQ(state.totalScore, score) << "run " << run;
        EXPECT_EQ(state.screenNumber, screen) << "run " << run;
    }
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    RecordProperty("games", played);
    RecordProperty("keys", int(keys));
    std::printf(
        "soak: %d games in %d runs, %llu keys checked, %.1f s, each run recorded and "
        "replayed (%.1f KiB a run)\n",
        played, runs, static_cast<unsigned long long>(keys), seconds,
        double(recordedBytes) / 1024.0 / runs);
    if (share.of > 1)
        std::printf("soak: the runs %d, %d, %d, ... of the sequence\n", share.index + 1,
                    share.index + 1 + share.of, share.index + 1 + 2 * share.of);
    std::printf(
        "soak: endings: %d dog, %d too slow, %d completed, %d quit; %d in graphics; %d screens "
        "cleared, %d items spilled, %d names typed\n",
        tally.dog, tally.tooSlow, tally.completed, tally.quit, tally.graphicsGames,
        tally.screensCleared, tally.spills, tally.names);
    EXPECT_EQ(tally.dog + tally.tooSlow + tally.completed + tally.quit, played);
}

// A screen started at 86,390 s, ten seconds before midnight, played slowly to
// its end: the clock starts the new day while it is in play, the rules hold
// after every key, the time penalty goes on counting the seconds really spent
// and never jumps back, and a screen whose deadline lay beyond midnight is
// never too slow, however long it takes.
TEST(Soak, AScreenPlaysAcrossMidnight) {
    WorkingDirectory dir;
    shipped().writeInto(dir);
    const double started = 86390;
    RandomPlayer player(7, started);
    player.careful = true;
    player.pace = 3.0;
    installDevices(player);
    resetState();
    state.screenNumber = 1;
    playScreen();

    const double elapsed = player.unwrappedClock() - started;
    EXPECT_EQ(player.broken, "");
    EXPECT_GT(player.keysChecked, 100u);
    EXPECT_EQ(state.screenStart, 86390);
    EXPECT_LT(timer(), started);
    EXPECT_GT(elapsed, double(state.header.timeLimit));
    EXPECT_EQ(state.screenNumber, 2);
    EXPECT_EQ(state.timePenalty, 5 * std::int64_t(std::floor(elapsed / 10)));
    EXPECT_TRUE(std::is_sorted(player.penalties.begin(), player.penalties.end()));
    EXPECT_EQ(state.totalScore, state.screenScore);
    std::printf("midnight: %llu keys over %.1f s of play, time penalty %lld\n",
                static_cast<unsigned long long>(player.keysChecked), elapsed,
                static_cast<long long>(state.timePenalty));
}

}  // namespace
