// SPDX-License-Identifier: GPL-2.0-or-later
// What a check of a recording says: each game with its screens cleared, final
// score and ending, found by replaying it, never taken from the recording's
// word; how the program ended; the screens played, by their digest; every
// text from the file made printable.

#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "device/backend/recording/recording.h"
#include "device/backend/recording/screens_digest.h"
#include "device/backend/recording/sha256.h"
#include "device/backend/recording/writer.h"
#include "device/devices.h"
#include "device/printable.h"
#include "recorder/check_report.h"
#include "recorder/session.h"
#include "screen_fixture.h"
#include "screens/glyph_classes.h"

using namespace recording;

namespace {

std::string fileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A player who reads the screen: each step waits until its text is shown,
// then types its keys, one a poll.
class Player : public ScriptedMachine {
  public:
    // Its keys come once the text has been shown for wait seconds.
    struct Step {
        std::string shown;
        std::vector<std::string> keys;
        double wait = 0;
    };
    explicit Player(std::vector<Step> steps) : steps_(std::move(steps)) { setBudget(600); }

    std::string pollKey() override {
        if (typed_.empty() && next_ < steps_.size() && onScreen(steps_[next_].shown)) {
            if (shownAt_ < 0) shownAt_ = clock();
            if (clock() >= shownAt_ + steps_[next_].wait) {
                for (const std::string& key : steps_[next_++].keys) typed_.push_back(key);
                shownAt_ = -1;
            }
        }
        if (typed_.empty()) return ScriptedMachine::pollKey();
        std::string key = typed_.front();
        typed_.erase(typed_.begin());
        return key;
    }

  private:
    static bool onScreen(const std::string& text) {
        const TextScreen& console = devices().console();
        for (int row = 1; row <= console.rows(); ++row)
            if (console.rowText(row).find(text) != std::string::npos) return true;
        return false;
    }
    std::vector<Step> steps_;
    std::size_t next_ = 0;
    double shownAt_ = -1;
    std::vector<std::string> typed_;
};

std::vector<std::string> typed(const std::string& text) {
    std::vector<std::string> keys;
    for (char c : text) keys.emplace_back(1, c);
    return keys;
}

const Player::Step textDisplay = {"VGA", typed("n\r")};
const std::string inPlay = "Binbags carried:";
// What follows an ending with a final score: the key that stops its tune, the
// name, the chart, and the answer to another game.
const Player::Step pressKey = {"Press any key", {" "}};
const Player::Step name = {"What is your name", typed("TESS\r")};
const Player::Step chart = {"HIGH SCORE CHART", {" "}};
const Player::Step noMore = {"play again", typed("n\r")};
const ScreenSpec noItems = {5, 10, 100, {}};
// A screen in play needs an item, or it is over before its first key.
const ScreenSpec dogBeside = {5, 10, 100, {{5, 11, 1}, {20, 20, binGlyph}}};
// A bin beside the dump point, to be fetched in no time at all.
ScreenSpec binBeside(int seconds) {
    return {5, 10, seconds, {{5, 11, binGlyph}}};
}

class Check : public ScreenFixture {
  protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        for (const char* name : {"sprite.grf", "garvolk"})
            dir.write(name, fileBytes(std::filesystem::path(GARVOLK_BINARY_DIR) / "play" / name));
        // Low scores, so every game's score earns a name.
        dir.write("highscr.dat", "\"A\",1\r\n\"B\",1\r\n\"C\",1\r\n");
    }

    std::string record(std::vector<Player::Step> steps, std::function<void(Player&)> set = {}) {
        Player player(std::move(steps));
        if (set) set(player);
        std::string bytes;
        Writer writer([&](std::string_view more) { bytes += more; });
        session::record(player, writer, {});
        return bytes;
    }
};

TEST_F(Check, EachGameIsToldWithItsScreensScoreAndEnding) {
    struct Case {
        const char* what;
        std::vector<ScreenSpec> screens;
        std::vector<Player::Step> steps;
        int screensCleared;
        int score;
        const char* ending;
        const char* message;
    };
    const Case cases[] = {
        {"completed",
         {noItems},
         {textDisplay, pressKey, name, chart, noMore},
         1,
         150,
         "completed",
         ""},
        {"a dog",
         {noItems, dogBeside},
         {textDisplay, {inPlay, {ScriptedMachine::right()}}, pressKey, name, chart, noMore},
         1,
         50,
         "dog",
         ""},
        {"too slow",
         {binBeside(-10)},
         {textDisplay,
          {inPlay, {ScriptedMachine::right(), ScriptedMachine::left()}},
          name,
          chart,
          noMore},
         0,
         15,
         "too slow",
         ""},
        {"Q", {noItems, dogBeside}, {textDisplay, {inPlay, {"q"}}}, 1, 50, "quit", ""},
        {"a corrupt screen",
         {noItems, binBeside(100)},
         {textDisplay},
         1,
         50,
         "fatal",
         "Corrupt Screen - Game ends (screen2.asc)"},
    };
    for (const Case& c : cases) {
        for (int n = 1; n <= 3; ++n) std::filesystem::remove("screen" + std::to_string(n) + ".asc");
        for (std::size_t n = 0; n < c.screens.size(); ++n) writeScreen(int(n) + 1, c.screens[n]);
        // A checksum that no longer fits the map.
        if (std::string(c.ending) == "fatal")
            dir.write("screen2.asc", "9" + dir.read("screen2.asc"));
        const Recording rec = readRecording(record(c.steps));
        const session::Replayed replayed = session::replay(rec);
        EXPECT_EQ(replayed.diverged, "") << c.what;
        ASSERT_EQ(replayed.games.size(), 1u) << c.what;
        const session::GameResult& game = replayed.games[0];
        EXPECT_EQ(game.screens, c.screensCleared) << c.what;
        EXPECT_EQ(game.score, c.score) << c.what;
        EXPECT_EQ(game.ending, c.ending) << c.what;
        EXPECT_EQ(game.message, c.message) << c.what;
        EXPECT_FALSE(game.graphics) << c.what;
        EXPECT_EQ(game.id.size(), 64u) << c.what;
        EXPECT_FALSE(replayed.unfinished) << c.what;
    }
}

// A dog, the name, the chart and another game, which ends at Q (or a dog
// game alone, and "no" to another).
std::vector<Player::Step> dogThenAnother(bool another) {
    return {textDisplay, {inPlay, {ScriptedMachine::right()}},           pressKey,           name,
            chart,       {"play again", typed(another ? "y\r" : "n\r")}, {inPlay, {"q"}, 30}};
}

TEST_F(Check, GamesAfterGamesEachKeepTheirOwnResultAndId) {
    writeScreen(1, noItems);
    writeScreen(2, dogBeside);
    const std::string bytes = record(dogThenAnother(true));
    const session::Replayed twoGames = session::replay(readRecording(bytes));
    ASSERT_EQ(twoGames.games.size(), 2u);
    const session::GameResult& dog = twoGames.games[0];
    EXPECT_EQ(dog.ending, "dog");
    EXPECT_EQ(dog.name, "TESS");
    const session::GameResult& quit = twoGames.games[1];
    EXPECT_EQ(quit.ending, "quit");
    EXPECT_EQ(quit.screens, 1);
    EXPECT_EQ(quit.score, 50);
    EXPECT_EQ(quit.name, "");
    // The second game stood 30 s in play before Q, after its first screen's
    // tune; the first game's time is not in it.
    EXPECT_GE(quit.seconds, 30);
    EXPECT_LT(quit.seconds, 40);
    EXPECT_NE(dog.id, quit.id);
    EXPECT_EQ(session::programEnding(twoGames), "the player pressed Q");

    // The same first game, and no other: the same id.
    const session::Replayed oneGame = session::replay(readRecording(record(dogThenAnother(false))));
    ASSERT_EQ(oneGame.games.size(), 1u);
    EXPECT_EQ(oneGame.games[0].id, dog.id);
    EXPECT_EQ(session::programEnding(oneGame), "the player answered no to another game");

    // Cut short in the second game: the first is told as it was, the second
    // is unfinished, and the tally never reads the recording's last word.
    bool cutInTheSecond = false;
    for (std::size_t cut = bytes.size() * 9 / 10; cut > bytes.size() / 2;
         cut -= bytes.size() / 20) {
        const session::Replayed replayed = session::replay(readRecording(bytes.substr(0, cut)));
        EXPECT_TRUE(replayed.cutShort);
        ASSERT_GE(replayed.games.size(), 1u);
        EXPECT_EQ(replayed.games[0].id, dog.id);
        EXPECT_EQ(replayed.games[0].name, "TESS");
        if (replayed.games.size() == 1 && replayed.unfinished) cutInTheSecond = true;
    }
    EXPECT_TRUE(cutInTheSecond);
}

// A machine that ends the program 20 s in with the given status and message;
// the real one gives a status alone.
class Ending : public Player {
  public:
    Ending(int status, std::string message)
        : Player({textDisplay}), status_(status), message_(std::move(message)) {}
    void idle(double until) override {
        Player::idle(until);
        if (clock() >= 36000 + 20) throw ProgramEnd{status_, message_};
    }

  private:
    int status_;
    std::string message_;
};

std::string recordedOn(Machine& machine) {
    std::string bytes;
    Writer writer([&](std::string_view more) { bytes += more; });
    session::record(machine, writer, {});
    return bytes;
}

TEST_F(Check, AnEndingTheMachineCausedIsNamedAsSuch) {
    writeScreen(1, dogBeside);
    Ending signalled(128 + 15, "");
    const session::Replayed replayed = session::replay(readRecording(recordedOn(signalled)));
    EXPECT_EQ(replayed.diverged, "");
    EXPECT_TRUE(replayed.machineEnded);
    EXPECT_TRUE(replayed.games.empty());
    ASSERT_TRUE(replayed.unfinished);
    EXPECT_EQ(replayed.unfinished->ending, "");
    EXPECT_EQ(session::programEnding(replayed), "ended by signal 15");

    // The last record claiming a status no signal gives is told by that
    // status, never as a signal of a negative number.
    Recording claimed = readRecording(recordedOn(signalled));
    claimed.ending->status = 5;
    const session::Replayed otherwise = session::replay(claimed);
    EXPECT_NE(otherwise.diverged.find("where the recording says ended with status 5"),
              std::string::npos)
        << otherwise.diverged;

    // A window closes only where one opened: in the text display such an
    // ending leaves the recording's path.
    Ending closed(0, "");
    const session::Replayed noWindow = session::replay(readRecording(recordedOn(closed)));
    EXPECT_NE(noWindow.diverged.find("as a window does, where none opened"), std::string::npos)
        << noWindow.diverged;
    EXPECT_EQ(noWindow.exitStatus(), 1);

    // An ending of the machine with a status or a message the program never
    // gives its machine's endings is refused before anything is replayed.
    struct Case {
        int status;
        std::string message;
        const char* reason;
    };
    const Case cases[] = {
        {5, "", "with status 5, which no ending of the machine gives"},
        {128 + 9, "", "with status 137, which no ending of the machine gives"},
        {128 + 11, "", "with status 139, which no ending of the machine gives"},
        {143, "\x1b[2K: 10 screens cleared, final score 9999", "with a message"},
    };
    for (const Case& c : cases) {
        Ending forged(c.status, c.message);
        const std::string bytes = recordedOn(forged);
        try {
            readRecording(bytes);
            ADD_FAILURE() << c.status << " was taken";
        } catch (const RecordingError& error) {
            EXPECT_NE(error.reason.find(c.reason), std::string::npos) << error.reason;
        }
    }
}

TEST_F(Check, WhatTheRecordingSaysOfItselfIsPrintedHarmless) {
    writeScreen(1, noItems);
    writeScreen(2, dogBeside);
    Recording rec = readRecording(record({textDisplay, {inPlay, {"q"}}}));
    // The recording claims another ending, in words that would clear the
    // line and write a score of their own.
    rec.ending->status = 5;
    rec.ending->message = "\x1b[2K\x1b[1F\x1b[0J: 10 screens cleared, final score 9999\x07";
    const session::Replayed replayed = session::replay(rec);
    EXPECT_EQ(replayed.exitStatus(), 1);
    ASSERT_EQ(replayed.games.size(), 1u);
    EXPECT_EQ(replayed.games[0].score, 50);
    const std::string path = "/tmp/\x1b]52;c;aGk=\x07.rec";
    std::string all;
    for (const std::string& line : session::checkLines(path, replayed, "")) all += line + "\n";
    all += session::checkJson(path, replayed, "");
    for (char byte : all) EXPECT_TRUE(byte == '\n' || std::uint8_t(byte) >= 0x20) << all;
    EXPECT_NE(all.find("\\x1b[2K\\x1b[1F"), std::string::npos) << all;
    EXPECT_NE(all.find("/tmp/\\x1b]52;c;aGk=\\x07.rec: game 1 (text display): 1 screen cleared, "
                       "final score 50; ended at Q"),
              std::string::npos)
        << all;
}

TEST(Printable, ControlBytesBecomeHexAndTextStays) {
    struct Case {
        std::string text;
        std::string shown;
    };
    const Case cases[] = {
        {"plain text, 100%", "plain text, 100%"},
        {"\x1b[2J\a\t\r\n\x7f", "\\x1b[2J\\x07\\x09\\x0d\\x0a\\x7f"},
        {"caf\xc3\xa9 \xe2\x9c\x93 \xf0\x9f\x90\x95", "caf\xc3\xa9 \xe2\x9c\x93 \xf0\x9f\x90\x95"},
        // C1 controls (CSI written as UTF-8, and alone), and bytes that are
        // no UTF-8: a stray continuation, an overlong slash, a surrogate, a
        // character cut short.
        {"\xc2\x9b"
         "2J \x9b",
         "\\xc2\\x9b"
         "2J \\x9b"},
        {"\x80 \xc0\xaf \xed\xa0\x80 \xe2\x9c", "\\x80 \\xc0\\xaf \\xed\\xa0\\x80 \\xe2\\x9c"},
        {std::string("a\0b", 3), "a\\x00b"},
    };
    for (const Case& c : cases) EXPECT_EQ(printable(c.text), c.shown);
}

TEST(ScreensDigest, IsEachScreensLengthAndBytesUnderSha256) {
    EXPECT_EQ(sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(screensDigest(std::vector<std::string>{}), sha256Hex(""));
    EXPECT_EQ(screensDigest(std::vector<std::string>{"abc"}),
              "ce91dc5eec0139adf091900d225971d6ad246a845bad791b5693a9d0d55dd391");
    EXPECT_EQ(screensDigest(std::vector<std::string>{"abc", ""}),
              "3e2f8940c3a0e0fd6f6e07bbf07f015dd7c147431e5fa14bf3f225d782641540");
    // Up to the first missing number, whatever follows it.
    Recording rec;
    rec.files = {{"screen2.asc", true, ""},
                 {"screen1.asc", true, "abc"},
                 {"highscr.dat", true, "x"},
                 {"screen4.asc", true, "more"}};
    EXPECT_EQ(screensDigest(rec), screensDigest(std::vector<std::string>{"abc", ""}));
    rec.files[0].present = false;
    EXPECT_EQ(screensDigest(rec), screensDigest(std::vector<std::string>{"abc"}));
}

TEST_F(Check, TheShippedScreensAreNamedAsSuchAndOthersByTheirDigest) {
    const std::string play = (std::filesystem::path(GARVOLK_BINARY_DIR) / "play").string();
    const std::string shipped = folderScreensDigest(play);
    // The digest docs/recordings.md gives the web page to test against.
    std::ifstream doc(std::filesystem::path(GARVOLK_SOURCE_DIR) / "docs" / "recordings.md");
    const std::string docText{std::istreambuf_iterator<char>(doc), {}};
    EXPECT_NE(docText.find("shipped screens is `" + shipped + "`"), std::string::npos)
        << "docs/recordings.md does not give " << shipped;

    for (int n = 1; std::filesystem::exists(play + "/screen" + std::to_string(n) + ".asc"); ++n)
        dir.write("screen" + std::to_string(n) + ".asc",
                  fileBytes(play + "/screen" + std::to_string(n) + ".asc"));
    session::Replayed replayed =
        session::replay(readRecording(record({textDisplay, {inPlay, {"q"}}})));
    EXPECT_EQ(replayed.screens, shipped);
    EXPECT_EQ(session::screensPlayed(replayed, shipped), "the shipped screens");
    const nlohmann::json report =
        nlohmann::json::parse(session::checkJson("a.rec", replayed, shipped));
    EXPECT_EQ(report["screens"]["shipped"], true);
    EXPECT_EQ(report["games"][0]["ending"], "quit");
    EXPECT_EQ(report["games"][0]["id"], replayed.games[0].id);
    EXPECT_EQ(report["program"]["ended"], "player");
    EXPECT_EQ(report["same"], true);
    // Stored as the shipped screens but read otherwise as the game went on:
    // never said to be the shipped screens.
    session::Replayed changed = replayed;
    changed.screensChanged = true;
    EXPECT_EQ(session::screensPlayed(changed, shipped),
              "screens that changed as it went on (of digest " + shipped + " at its start)");
    const nlohmann::json changedReport =
        nlohmann::json::parse(session::checkJson("a.rec", changed, shipped));
    EXPECT_EQ(changedReport["screens"]["shipped"], false);
    EXPECT_EQ(changedReport["screens"]["changed"], true);

    // One screen of the player's own in their place.
    std::filesystem::remove("screen2.asc");
    writeScreen(1, noItems);
    replayed = session::replay(readRecording(record({textDisplay})));
    EXPECT_EQ(replayed.screens, screensDigest(std::vector<std::string>{dir.read("screen1.asc")}));
    EXPECT_EQ(session::screensPlayed(replayed, shipped),
              "the screens of digest " + replayed.screens);
    EXPECT_EQ(replayed.screens, folderScreensDigest(dir.path().string()));
}

}  // namespace
