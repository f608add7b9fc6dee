// SPDX-License-Identifier: GPL-2.0-or-later
#include "recorder/game_tally.h"

#include <cmath>

#include "device/error.h"
#include "recorder/witness.h"

namespace session {

namespace {

// 24 * 60 * 60 * 100: the clock's readings start again from 0 at midnight.
constexpr std::int32_t hundredthsPerDay = 8640000;
// Answers are handed to the hasher a few kilobytes at a time.
constexpr std::size_t hashBlock = 4096;

}  // namespace

// A ProgramEnd that passes through here was thrown during a call to the inner machine, not by the
// game's own code. The flag lets programEnded tell the two apart; the exception still travels on
// to end the run.
template <class F>
auto GameTally::fromInner(F call) {
    try {
        return call();
    } catch (const ProgramEnd&) {
        machineEnded_ = true;
        throw;
    }
}

// Block borders don't affect the digest, but whoever takes it must first add what is left in
// pending_.
void GameTally::answer(char kind, std::string_view bytes) {
    pending_ += kind;
    pending_ += bytes;
    if (pending_.size() < hashBlock) return;
    answers_.add(pending_);
    pending_.clear();
}

std::string GameTally::pollKey() {
    std::string key = fromInner([&] { return inner_.pollKey(); });
    // The length byte keeps neighbouring answers from running together. A poll that finds no key
    // counts too, as 'k' and a 0.
    answer('k', std::string(1, char(key.size())) + key);
    return key;
}

void GameTally::idle(double until) {
    fromInner([&] { inner_.idle(until); });
}

double GameTally::clock() {
    const double now = fromInner([&] { return inner_.clock(); });
    // Rounded, not truncated: 0.29 * 100 comes out just below 29 in floating point.
    const auto reading = std::int32_t(std::llround(now * 100.0));
    std::string bytes(4, '\0');
    // Shifting fixes the byte order whatever the host's, so ids agree between platforms.
    for (int i = 0; i < 4; ++i) bytes[i] = char(std::uint32_t(reading) >> (8 * i));
    answer('c', bytes);
    if (inPlay_) {
        // At -1 there is no earlier reading in this game, so the first one only sets the starting
        // point.
        if (lastClock_ >= 0) {
            std::int32_t gap = reading - lastClock_;
            // From 8639900 to 100 the gap is -8639800, which becomes 200, two seconds across
            // midnight. A clock set back an hour gives 8280000 instead, over half a day, and is
            // not counted.
            if (gap < 0) gap += hundredthsPerDay;
            if (gap < hundredthsPerDay / 2) hundredths_ += gap;
        }
        lastClock_ = reading;
    }
    return now;
}

bool GameTally::openWindow() {
    const bool opened = fromInner([&] { return inner_.openWindow(); });
    answer('w', std::string(1, char(opened ? 1 : 0)));
    windowOpened_ = windowOpened_ || opened;
    return opened;
}

void GameTally::animationStep() {
    fromInner([&] { inner_.animationStep(); });
}

void GameTally::beforeFileBlock() {
    fromInner([&] { inner_.beforeFileBlock(); });
}

// The files are the recording's own answers, handed on as they are; an end
// of the program met on the way is the machine's as anywhere else.
FileAnswer GameTally::readFile(const std::string& name, FileWay way) {
    return fromInner([&] { return inner_.readFile(name, way); });
}

void GameTally::writeFile(const std::string& name, const std::string& newName,
                          std::string_view bytes) {
    fromInner([&] { inner_.writeFile(name, newName, bytes); });
}

std::unique_ptr<FileHold> GameTally::holdFile(const std::string& name, double patience,
                                              const std::function<bool()>& endingAsked) {
    return fromInner([&] { return inner_.holdFile(name, patience, endingAsked); });
}

// Reads the counters as they are at the call, so it must run before the game resets them. The id
// is left for the caller to fill in.
GameResult GameTally::standing(const std::string& ending) const {
    GameResult game;
    game.screens = witness::screensCleared();
    game.score = witness::totalScore();
    game.graphics = witness::graphics();
    game.ending = ending;
    game.seconds = double(hundredths_) / 100.0;
    return game;
}

std::optional<GameResult> GameTally::inPlay() const {
    if (!inPlay_) return std::nullopt;
    return standing("");
}

void GameTally::gameNews(GameNews news) {
    if (news == GameNews::begins) {
        // The first game's answers are all the program took before it: the
        // display question and the title lead to it.
        if (begun_) {
            // The digest is dropped: the call is made to start the hasher afresh, so answers taken
            // between games stay out of the next id.
            answers_.hex();
            pending_.clear();
        }
        begun_ = inPlay_ = true;
        lastClock_ = -1;
        hundredths_ = 0;
        return;
    }
    // An ending with no game in play is ignored, so no game is listed twice.
    if (!inPlay_) return;
    // News not named here is taken as "quit", so a new kind of ending needs its own case.
    const char* ending = news == GameNews::completed ? "completed"
                         : news == GameNews::tooSlow ? "too slow"
                         : news == GameNews::dog     ? "dog"
                                                     : "quit";
    GameResult game = standing(ending);
    answers_.add(pending_);
    pending_.clear();
    game.id = answers_.hex();
    games_.push_back(std::move(game));
    inPlay_ = false;
}

void GameTally::nameTaken(const std::string& name) {
    // The name comes after the game has ended, so it goes to the last one listed, and only the
    // first non-empty name is kept.
    if (!inPlay_ && !games_.empty() && games_.back().name.empty()) games_.back().name = name;
}

void GameTally::programEnded(int status, const std::string& message) {
    // When the machine ended the program, the game stays in play and inPlay() reports it as
    // unfinished.
    if (!inPlay_ || machineEnded_) return;
    GameResult game = standing(status == 0 ? "quit" : "fatal");
    if (status != 0) game.message = message;
    answers_.add(pending_);
    pending_.clear();
    game.id = answers_.hex();
    games_.push_back(std::move(game));
    inPlay_ = false;
}

}  // namespace session
