// SPDX-License-Identifier: GPL-2.0-or-later
#include "played_games.h"

#include <cmath>
#include <deque>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "../screen_fixture.h"
#include "device/backend/recording/writer.h"
#include "device/devices.h"
#include "editor/demo.h"
#include "editor/route.h"
#include "recorder/session.h"
#include "state/state.h"

namespace fs = std::filesystem;

namespace played {

namespace {

// The longest a recorded program may take on its virtual clock.
constexpr double longestPlay = 4 * 3600.0;

// True when text stands anywhere in the row, so a question is known by a piece of its wording.
bool shows(const TextScreen& screen, int row, const char* text) {
    return screen.rowText(row).find(text) != std::string::npos;
}

// A player who knows the way: answers each question as the plan says, walks
// each screen's route at the plan's pace, and waits otherwise.
class Player : public Machine {
  public:
    // Keeps a reference to the caller's games, not a copy: they must outlive the player. An empty
    // list is refused because games_.front() and games_[0] are read without a check later.
    Player(const std::vector<Game>& games, double start) : games_(games), now_(start) {
        if (games_.empty()) throw std::invalid_argument("no game to play");
    }

    void attach(const Displays& displays) override { displays_ = &displays; }

    // Keys already typed go first, before the screen is looked at: for "y" one poll gives "y" and
    // the next the return key. Then comes an open question, then a message waiting for a key, and
    // last the route.
    std::string pollKey() override {
        if (!typed_.empty()) return next(typed_);
        const bool asking = devices().caret.visible;
        // A visible caret means a question. It is answered once; answered_ falls back only when a
        // poll finds the caret hidden, so a question still on screen is not answered twice.
        if (asking && !answered_) {
            answered_ = true;
            answer();
            return typed_.empty() ? "" : next(typed_);
        }
        if (!asking) answered_ = false;
        // The endings' messages and the chart wait for a key, and are gone
        // once it is taken.
        if (!asking && showsAnywhere("Press any key to continue")) return "\r";
        const bool inPlay = !asking && !state.underGlyph.empty();
        if (!inPlay || now_ < nextKeyAt_) return "";
        // A new screen number loads that screen's route and drops what was left of the old one.
        // Screens count from 1 and routes from 0, hence the minus one.
        if (screen_ != state.screenNumber) {
            screen_ = state.screenNumber;
            const Game& game = games_[game_];
            const std::size_t i = std::size_t(screen_ - 1);
            route_.clear();
            if (i < game.routes.size())
                for (char move : game.routes[i]) route_.push_back(demo::keyOfMove(move));
            // With two routes and quit set, screen 1 gives 1 >= 2 and no Q; screen 2 gives 2 >= 2,
            // and Q follows its last move.
            if (i + 1 >= game.routes.size() && game.quit) route_.push_back("q");
        }
        if (route_.empty()) return "";
        nextKeyAt_ = now_ + games_[game_].keyEvery;
        return next(route_);
    }

    // Jumps the virtual clock to the earlier of until and the next route key: at 10.0, with until
    // 10.5 and a key due at 10.33, it becomes 10.33. It moves on by at least 0.01 s, so a time
    // already past cannot stall the game, and longestPlay is reached in the end.
    void idle(double until) override {
        double wake = until;
        if (!route_.empty() && nextKeyAt_ > now_) wake = std::min(wake, nextKeyAt_);
        now_ = std::max(wake, now_ + 0.01);
        if (now_ > start_ + longestPlay) throw std::runtime_error("the game never ended");
    }
    // Whole hundredths of a second. The small addition undoes binary rounding: 0.29 * 100 comes
    // out just under 29 and would be cut to 0.28.
    double clock() override { return std::floor(now_ * 100.0 + 1e-6) / 100.0; }
    bool openWindow() override { return games_.front().graphics; }
    void sound(int, double) override {}

  private:
    static std::string next(std::deque<std::string>& keys) {
        std::string key = keys.front();
        keys.pop_front();
        return key;
    }
    void type(const std::string& text) {
        for (char c : text) typed_.push_back(std::string(1, c));
        typed_.push_back("\r");
    }
    bool showsAnywhere(const char* text) const {
        const TextScreen& screen = displays_->console();
        for (int row = 1; row <= screen.rows(); ++row)
            if (shows(screen, row, text)) return true;
        return false;
    }
    // The row the cursor stands in tells which question is asked; one that is neither "play again"
    // nor the name is taken for the display question.
    void answer() {
        const TextScreen& screen = displays_->console();
        const int row = screen.cursorRow();
        if (shows(screen, row, "play again")) {
            // Moves on before answering: with two games the first "play again" makes game_ 1 and
            // gets "y", the second makes it 2 and gets "n". screen_ goes back to 0 so that screen
            // 1 of the next game counts as new.
            ++game_;
            screen_ = 0;
            route_.clear();
            type(game_ < games_.size() ? "y" : "n");
        } else if (shows(screen, row, "name")) {
            type(games_[game_].name);
        } else {
            type(games_.front().graphics ? "y" : "n");
        }
    }

    const std::vector<Game>& games_;
    const Displays* displays_ = nullptr;
    double now_;
    // Must stay declared after now_, from which it is initialised.
    double start_ = now_;
    double nextKeyAt_ = 0;
    std::size_t game_ = 0;
    int screen_ = 0;
    bool answered_ = false;
    // typed_ is handed out as fast as it is polled, route_ only in play and at the game's
    // keyEvery.
    std::deque<std::string> typed_, route_;
};

// A file that cannot be opened gives an empty string, not an error.
std::string fileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Makes writeScreen public so that it can be called outside a test; TestBody is there only to
// complete the fixture.
struct ScreenWriter : ScreenFixture {
    using ScreenFixture::writeScreen;
    void TestBody() override {}
};

}  // namespace

std::string record(const std::vector<Game>& games, double startClock) {
    Player player(games, startClock);
    std::string bytes;
    // The callback appends to bytes by reference, so bytes is declared before the writer and
    // outlives it.
    recording::Writer writer([&](std::string_view more) { bytes += more; });
    const recording::Ending ending = session::record(player, writer, {});
    if (ending.status != 0 || ending.stopped)
        throw std::runtime_error("the recorded program ended with status " +
                                 std::to_string(ending.status) + ": " + ending.message);
    return bytes;
}

// Entry 0 is screen 1's route, the order Game::routes expects. A screen without a route throws
// instead of leaving a gap.
std::vector<std::string> shippedRoutes(int screens) {
    std::vector<std::string> routes;
    for (int n = 1; n <= screens; ++n) {
        route::Route found =
            route::findRoute(parseScreen(fileBytes("screen" + std::to_string(n) + ".asc")));
        if (!found.found) throw std::runtime_error("no route on screen " + std::to_string(n));
        routes.push_back(found.moves);
    }
    return routes;
}

// Overwrites, so it can be called again in the same folder; without that option a file already
// there would throw.
void shippedFolderHere() {
    for (const auto& entry : fs::directory_iterator(fs::path(GARVOLK_BINARY_DIR) / "play"))
        if (entry.path().filename() != "garvolk.bin")
            fs::copy_file(entry.path(), entry.path().filename(),
                          fs::copy_options::overwrite_existing);
}

void smallScreenHere() {
    shippedFolderHere();
    // Stops at the first number missing, so it relies on the screens being numbered without a gap.
    for (int n = 1; fs::exists("screen" + std::to_string(n) + ".asc"); ++n)
        fs::remove("screen" + std::to_string(n) + ".asc");
    // The dump point is in column 10, the bin in 12 and the dog in 8, so "RRLL" walks to the bin
    // and back.
    ScreenWriter::writeScreen(1, ScreenSpec{4, 10, 60, {{4, 12, 153}, {4, 8, 1}}});
}

}  // namespace played
