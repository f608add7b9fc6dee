// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "device/backend/recording/sha256.h"
#include "device/machine.h"
#include "recorder/game_result.h"

namespace session {

// A machine between the game and the one that answers it (a replay), that
// keeps the result of each game the program plays from the game's own news
// of its course and from what the game is answered; the game cannot tell it
// is there. When a game ends, its screens cleared, score and display are read
// from the game. Its play time is the time its clock readings cover, from the
// first after it begins to the last before it ends (across midnight; a clock
// set back adds nothing). Its id is the SHA-256 of the answers it took: the
// first game's from the first answer of the program, each later game's from
// its beginning, up to its ending, each answer as
//   a key poll:     'k', the key's length (0, 1 or 2), the key's bytes
//   a clock reading 'c', the reading in hundredths as 4 bytes, little-endian
//   a window answer 'w', 1 opened or 0 not
class GameTally : public Machine {
  public:
    explicit GameTally(Machine& inner) : inner_(inner) {}
    GameTally(const GameTally&) = delete;
    GameTally& operator=(const GameTally&) = delete;

    void attach(const Displays& displays) override { inner_.attach(displays); }
    std::string pollKey() override;
    void readingLine(bool reading) override { inner_.readingLine(reading); }
    void idle(double until) override;
    double clock() override;
    bool openWindow() override;
    void sound(int hz, double seconds) override { inner_.sound(hz, seconds); }
    void animationStep() override;
    void beforeFileBlock() override;
    bool endingAsked() override { return inner_.endingAsked(); }
    FileAnswer readFile(const std::string& name, FileWay way) override;
    void writeFile(const std::string& name, const std::string& newName,
                   std::string_view bytes) override;
    std::unique_ptr<FileHold> holdFile(const std::string& name, double patience,
                                       const std::function<bool()>& endingAsked) override;
    void saveAhead(const std::string& name, const std::function<void()>& save) override {
        inner_.saveAhead(name, save);
    }
    void gameNews(GameNews news) override;
    void nameTaken(const std::string& name) override;

    // The games that have ended, in order.
    const std::vector<GameResult>& games() const { return games_; }
    // The game in play now, as it stands (its ending ""), if one is.
    std::optional<GameResult> inPlay() const;
    // Whether the end of the program came from the machine (a signal, the
    // window closed), not from the game.
    bool machineEnded() const { return machineEnded_; }
    // Whether a window has opened.
    bool windowOpened() const { return windowOpened_; }
    // Whether the last game ended at Q.
    bool quit() const { return !inPlay_ && !games_.empty() && games_.back().ending == "quit"; }
    // The game itself ended the program with status and message: a game in
    // play then ends with a fatal error.
    void programEnded(int status, const std::string& message);

  private:
    template <class F>
    auto fromInner(F call);
    void answer(char kind, std::string_view bytes);
    GameResult standing(const std::string& ending) const;

    Machine& inner_;
    recording::Sha256 answers_;
    std::string pending_;  // answers not yet handed to the hasher
    std::vector<GameResult> games_;
    bool begun_ = false, inPlay_ = false;
    bool machineEnded_ = false, windowOpened_ = false;
    std::int32_t lastClock_ = -1;
    std::int64_t hundredths_ = 0;
};

}  // namespace session
