// SPDX-License-Identifier: GPL-2.0-or-later
// What the replay of a recording proves: the runs of real games, names as the
// board shows them, and tampered recordings refused with their reasons.

#include "chart/verdict.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

#include "../support.h"
#include "chart/names.h"
#include "device/backend/recording/bytes.h"
#include "device/backend/recording/recording.h"
#include "device/backend/recording/screens_digest.h"
#include "device/backend/recording/sha256.h"
#include "played_games.h"
#include "state/state.h"
#include "tamper.h"

namespace {

using played::Game;

// boardName() mends a typed name and never refuses it. The limit of 32 counts characters and not
// bytes: forty bytes of 0x81 become 32 letters, which are 64 bytes in UTF-8.
TEST(BoardNames, TypedNamesAreShownAsTextWithTheirPictures) {
    struct Case {
        std::string typed, shown;
    } cases[] = {
        {"Ann", "Ann"},
        {"", "anonymous"},
        {"\x01\x1b[2J\x7f", "[2J"},  // control bytes dropped, the rest kept as text
        {"\x81\xe1\xdb", "\xc3\xbc\xc3\x9f\xe2\x96\x88"},  // code page 437 pictures
        {std::string(40, 'x'), std::string(32, 'x')},
        {std::string(40, '\x81'),
         [] {
             std::string s;
             for (int i = 0; i < 32; ++i) s += "\xc3\xbc";
             return s;
         }()},
        {"<script>", "<script>"},  // stored as typed; the page escapes it
    };
    for (const Case& c : cases) EXPECT_EQ(chart::boardName(c.typed), c.shown) << c.typed;
}

TEST(BoardNames, ANameAskedForIsOneToThirtyTwoPrintableCharacters) {
    // Unlike a typed name, a name asked for is refused and not shortened: 33 letters fail where
    // boardName() would cut them to 32. One literal is split before "evil" because the hexadecimal
    // escape would otherwise take its first letter as a digit.
    struct Case {
        std::string name;
        bool accepted;
    } cases[] = {
        {"Ann", true},
        {"Zoë Ünal", true},
        {std::string(32, 'x'), true},
        {std::string(33, 'x'), false},
        {"", false},
        {"tab\there", false},
        {"bell\x07", false},
        {"\xc2\x85next line", false},  // a C1 control
        {"\xc3", false},               // cut inside a character
        {"\xc0\xaf", false},           // an overlong slash
        {"\xed\xa0\x80", false},       // a surrogate
        {"\xe2\x80\xae"
         "evil",
         false},  // the text after it turned right to left
        {"\xe2\x81\xa6"
         "isolate",
         false},
        {"<script>", true},
    };
    for (const Case& c : cases) EXPECT_EQ(chart::acceptableName(c.name), c.accepted) << c.name;
}

// Each test has its own folder with the small screen in it, both for playing the games and for
// replaying them.
class Verdicts : public ::testing::Test {
  protected:
    void SetUp() override { played::smallScreenHere(); }
    // Games are played and replayed inside the test process, so the state they leave is cleared
    // before the next test.
    void TearDown() override { resetState(); }
    WorkingDirectory dir;
};

// The keys of two ways through the small screen: the first completes it when played in time, the
// second ends at the dog.
const char* const toTheBin = "RRLL";
const char* const toTheDog = "LL";

TEST_F(Verdicts, EveryGameThatBanksAScoreIsARun) {
    // Four games go in and three runs come out: the last one, given up after one key, banks
    // nothing. Cy plays the same keys as Ann but far slower, and so ends as too slow.
    const std::string bytes =
        played::record({Game{{toTheBin}, 1.0 / 3, "Ann"}, Game{{toTheDog}, 1.0 / 3, "Bob"},
                        Game{{toTheBin}, 20.0, "Cy"}, Game{{"R"}, 1.0 / 3, "Dee", true}});
    const chart::Verdict verdict = chart::verdictOf(bytes);
    ASSERT_EQ(verdict.refusal, "");
    // Asserted, not expected, since the loop below indexes three runs.
    ASSERT_EQ(verdict.runs.size(), 3u);
    // Worked out from the screens stored in the recording, so it does not depend on what the
    // folder holds now.
    const std::string board = recording::screensDigest(recording::readRecording(bytes));
    const struct {
        const char* name;
        const char* ending;
        int screens;
    } expected[] = {
        {"Ann", "completed", 1},
        // Scores too low for the chart ask no name.
        {"anonymous", "dog", 0},
        {"anonymous", "too slow", 0},
    };
    for (std::size_t i = 0; i < 3; ++i) {
        const chart::Run& run = verdict.runs[i];
        EXPECT_EQ(run.name, expected[i].name);
        EXPECT_EQ(run.ending, expected[i].ending) << run.name;
        EXPECT_EQ(run.screens, expected[i].screens) << run.name;
        EXPECT_EQ(run.board, board);
        EXPECT_TRUE(chart::isDigest(run.id));
        EXPECT_FALSE(run.graphics);
    }
    EXPECT_GT(verdict.runs[0].score, 0);
    EXPECT_GT(verdict.runs[0].seconds, 1.0);
    EXPECT_GT(verdict.runs[2].seconds, 60.0) << "too slow on a screen of 60 s";
    // The same keys at another pace make another run, so the id depends on more than the keys.
    EXPECT_NE(verdict.runs[0].id, verdict.runs[2].id);
    // The answer goes through the prisoner's JSON unchanged.
    EXPECT_EQ(chart::verdictFromJson(chart::verdictJson(verdict)), verdict);
}

TEST_F(Verdicts, TheSameGameInALongerRecordingIsTheSameRun) {
    const Game ann{{toTheBin}, 1.0 / 3, "Ann"};
    const chart::Verdict alone = chart::verdictOf(played::record({ann}));
    const chart::Verdict longer =
        chart::verdictOf(played::record({ann, Game{{toTheDog}, 1.0 / 3, "Bob"}}));
    ASSERT_EQ(alone.runs.size(), 1u);
    ASSERT_EQ(longer.runs.size(), 2u);
    // The id does not depend on which recording carries the game or on what follows it, which lets
    // a store recognise a run sent twice.
    EXPECT_EQ(longer.runs[0].id, alone.runs[0].id);
    // Played at another moment of the day, it is another run.
    const chart::Verdict later = chart::verdictOf(played::record({ann}, 40000.0));
    ASSERT_EQ(later.runs.size(), 1u);
    EXPECT_NE(later.runs[0].id, alone.runs[0].id);
}

TEST_F(Verdicts, AGameInTheWindowIsARunInTheGraphicsDisplay) {
    Game ann{{toTheBin}, 1.0 / 3, "Ann"};
    ann.graphics = true;
    const chart::Verdict verdict = chart::verdictOf(played::record({ann}));
    ASSERT_EQ(verdict.runs.size(), 1u) << verdict.refusal;
    EXPECT_TRUE(verdict.runs[0].graphics);
    EXPECT_EQ(chart::runJson(verdict.runs[0])["display"], "graphics");
    EXPECT_EQ(verdict.runs[0].ending, "completed");
}

TEST_F(Verdicts, ARecordingWithNoBankedGameIsRefused) {
    // The same abandoned game that is passed over in silence beside banked ones; alone, it leaves
    // nothing to rank, and the recording is refused.
    const std::string quit = played::record({Game{{"R"}, 1.0 / 3, "", true}});
    EXPECT_NE(chart::verdictOf(quit).refusal, "");
    EXPECT_TRUE(chart::verdictOf(quit).runs.empty());
}

// A real game, and the same game altered as a cheat would alter it.
TEST_F(Verdicts, TamperedRecordingsAreRefusedWithTheirReasons) {
    const std::string honest = played::record({Game{{toTheBin}, 1.0 / 3, "Ann"}});
    const recording::Recording rec = recording::readRecording(honest);
    // Read and written again without a change, the recording must still give its run. Otherwise
    // the refusals below could come from the encoder and not from the tampering.
    ASSERT_EQ(chart::verdictOf(tamper::encode(rec)).runs.size(), 1u) << "the encoder is faithful";

    auto changed = [&](const std::function<void(recording::Recording&)>& change) {
        return tamper::changed(rec, change);
    };
    struct Case {
        const char* what;
        std::string bytes;
        // Only part of the message is compared, so its wording can change around these words; a
        // recording refused for another reason still fails.
        const char* reason;  // a part of the refusal
    } cases[] = {
        {"a key changed", changed([](recording::Recording& r) {
             // Both keys begin with a zero byte, so their length has to be given.
             tamper::firstKeyBecomes(r, std::string("\0M", 2), std::string("\0K", 2));
         }),
         "left the recording"},
        {"the clock set back to win time", changed([](recording::Recording& r) {
             // Every entry from a quarter of the way on is lowered by the same 150. With eight
             // entries these are the third to the eighth: the clock jumps back once, and the steps
             // after that keep their length.
             for (std::size_t i = r.clocks.size() / 4; i < r.clocks.size(); ++i)
                 r.clocks[i].value -= 150;
         }),
         "left the recording"},
        {"a screen changed", changed([](recording::Recording& r) {
             // Only the first byte of this value is blanked, and reads marked as from the start
             // follow the stored file, so the replay meets the altered screen everywhere.
             for (auto& file : r.files)
                 if (file.name == "screen1.asc") file.bytes[file.bytes.find('\x99')] = ' ';
         }),
         "left the recording"},
        // The shipped screen stored to name the board, the game's own read
        // as the game went on.
        {"a screen read other than the one stored", changed([](recording::Recording& r) {
             // Keeps the screen that was really played while "another" takes its place as the
             // stored file.
             std::string played;
             for (auto& file : r.files)
                 if (file.name == "screen1.asc") played = std::exchange(file.bytes, "another");
             for (auto& call : r.fileCalls)
                 if (call.name == "screen1.asc" && call.fromStart) {
                     // Left as it was, this read would be written with the stored file's new
                     // bytes. With bytes of its own it still gives the played screen, and only the
                     // stored one differs.
                     call.fromStart = false;
                     call.bytes = {played.size(), recording::pack(played)};
                 }
         }),
         "its screens changed as it went on"},
        {"the score's counter changed", changed([](recording::Recording& r) {
             // The last checkpoint and the ending are raised by the same 1000, so they agree with
             // each other and only the replay can show that the score was not earned.
             r.checkpoints.back().counters[1] += 1000;
             r.ending->last.counters[1] += 1000;
         }),
         "left the recording"},
        {"cut short", changed([](recording::Recording& r) {
             // Keys and clocks both lose their second half and the ending goes too, like a
             // recording whose writing stopped midway.
             r.keys.resize(r.keys.size() / 2);
             r.clocks.resize(r.clocks.size() / 2);
             r.ending.reset();
         }),
         "cut short"},
        {"2 MiB of noise", std::string(2 << 20, '\x5a'), "not"},
    };
    for (const Case& c : cases) {
        const chart::Verdict verdict = chart::verdictOf(c.bytes);
        // A refused recording must give no runs at all, not even those of games before the altered
        // place.
        EXPECT_TRUE(verdict.runs.empty()) << c.what;
        EXPECT_NE(verdict.refusal.find(c.reason), std::string::npos)
            << c.what << ": " << verdict.refusal;
    }
}

}  // namespace
