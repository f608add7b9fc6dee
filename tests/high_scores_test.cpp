// SPDX-License-Identifier: GPL-2.0-or-later
#include "scores/high_scores.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "device/backend/scripted/scripted_machine.h"
#include "device/console.h"
#include "device/devices.h"
#include "device/error.h"
#include "file_trials.h"
#include "game_fixture.h"
#include "golden.h"
#include "saves_ahead.h"
#include "scores/chart_format.h"
#include "state/state.h"

namespace {

struct Row {
    std::string name;
    int score;
    bool operator==(const Row&) const = default;
};
using Table = std::vector<Row>;

void setTable(const Table& rows) {
    for (std::size_t i = 0; i < 3; ++i) state.highScores[i] = {rows[i].name, rows[i].score};
}

Table table() {
    Table rows;
    for (const HighScoreEntry& e : state.highScores) rows.push_back({e.name, int(e.score)});
    return rows;
}

std::string textAndColours(const TextScreen& s) {
    return textSnapshot(s) + "-- colours\n" + colourSnapshot(s);
}

// The chart as the endings meet it, with the game's handler in force.
class Chart : public GameFixture {
  protected:
    void SetUp() override {
        GameFixture::SetUp();
        playHasBegun();
    }
};

// The name question of a score whose save cannot go on: the program ends
// with the status and the message.
void expectTheProgramEnds(int status, const std::string& message) {
    try {
        enterHighScore();
        ADD_FAILURE() << "the program went on";
    } catch (const ProgramEnd& end) {
        EXPECT_EQ(end.status, status);
        EXPECT_EQ(end.message, message);
    }
}

// The rank rule, the shift of rows, the name question and what is stored.
TEST_F(Chart, EnterHighScore) {
    const Table listed = {{"Ann", 300}, {"Bea", 200}, {"Cy", 100}};
    struct Case {
        const char* what;
        Table before;
        int total;
        const char* typed;  // nullptr: no name may be asked
        Table after;
        const char* file;  // nullptr: the old file stays untouched
    } cases[] = {
        {"equal to rank 3 stays out", listed, 100, nullptr, listed, nullptr},
        {"equal to rank 1 goes below it",
         listed,
         300,
         "Dee\r",
         {{"Ann", 300}, {"Dee", 300}, {"Bea", 200}},
         "\"Ann\",300\r\n\"Dee\",300\r\n\"Bea\",200\r\n"},
        {"a new best pushes the others down",
         listed,
         301,
         "Eve\r",
         {{"Eve", 301}, {"Ann", 300}, {"Bea", 200}},
         "\"Eve\",301\r\n\"Ann\",300\r\n\"Bea\",200\r\n"},
        {"0 into a table of zeros",
         {{"", 0}, {"", 0}, {"", 0}},
         0,
         nullptr,
         {{"", 0}, {"", 0}, {"", 0}},
         nullptr},
        {"an empty name",
         {{"", 0}, {"", 0}, {"", 0}},
         5,
         "\r",
         {{"", 5}, {"", 0}, {"", 0}},
         "\"\",5\r\n\"\",0\r\n\"\",0\r\n"},
        {"a negative score keeps its sign",
         {{"Ann", 10}, {"Bea", -20}, {"Cy", -30}},
         -7,
         "Fay\r",
         {{"Ann", 10}, {"Fay", -7}, {"Bea", -20}},
         "\"Ann\",10\r\n\"Fay\",-7\r\n\"Bea\",-20\r\n"},
    };
    const std::string old = "old chart\r\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dir.write("highscr.dat", old);
        setTable(c.before);
        state.totalScore = c.total;
        if (c.typed) machine.type(c.typed);
        machine.type(" ");  // the key the chart waits for
        enterHighScore();
        EXPECT_FALSE(machine.keysLeft());
        EXPECT_EQ(table(), c.after);
        EXPECT_EQ(dir.read("highscr.dat"), c.file ? c.file : old);
    }
}

// The chart as the player sees it after the too-slow ending, which leaves the
// status panel's yellow on green.
TEST_F(Chart, GoldenScreenInTheCallersColours) {
    color(14, 2);
    setTable({{"Nell Dustpan", 420}, {"Wilf", 275}, {"", 0}});
    machine.type(" ");
    showHighScoreChart();
    EXPECT_FALSE(machine.keysLeft());
    EXPECT_EQ(devices().text.cursorRow(), 12);
    EXPECT_EQ(devices().text.cursorCol(), 1);
    std::string seen = textAndColours(devices().text);
    EXPECT_TRUE(matchesGolden(goldenPath("chart_too_slow.txt"), seen));
}

TEST_F(Chart, LeavingTheGraphicsDisplayDrawsItInGreyOnBlack) {
    machine.setWindowAvailable(true);
    screenGraphics();
    color(12);
    machine.type(" ");
    showHighScoreChart();
    EXPECT_FALSE(graphicsSelected());
    EXPECT_EQ(devices().text.cell(3, 40).fg, 7);
    EXPECT_EQ(devices().text.cell(3, 40).bg, 0);
    EXPECT_EQ(devices().text.rowText(3).substr(39, 16), "HIGH SCORE CHART");
}

// What a load leaves under each failure rule: the start-up fallback skips
// every failed read; the game's handler ends the program on a bad file.
TEST_F(Chart, LoadingUnderBothRules) {
    const Table before = {{"keep1", 1}, {"keep2", 2}, {"keep3", 3}};
    const std::string longName(300, 'n');
    const std::string records = "\"Ann\",300\r\n\"Bea\",200\r\n\"Cy\",100\r\n";
    struct Case {
        const char* what;
        std::optional<std::string> file;  // nothing: no file
        Table fallback;                   // what the first game of a run has after the load
        int laterError;                   // what a later game meets (0: it loads as the first one)
    } cases[] = {
        {"the file as written",
         "\"Ann\",300\r\n\"Bea\",-20\r\n\"\",0\r\n",
         {{"Ann", 300}, {"Bea", -20}, {"", 0}},
         0},
        {"a missing file", std::nullopt, before, 0},
        {"a file ending after rank 2",
         "\"Ann\",300\r\n\"Bea\",200\r\n",
         {{"Ann", 300}, {"Bea", 200}, {"keep3", 3}},
         error::inputPastEnd},
        {"a score outside 16 bits",
         "\"Ann\",300\r\n\"Bea\",40000\r\n\"Cy\",100\r\n",
         {{"Ann", 300}, {"Bea", 2}, {"Cy", 100}},
         error::overflow},
        {"an exponent beyond any number",
         "\"Ann\",1E999\r\n\"Bea\",5E-999\r\n\"Cy\",1\r\n",
         {{"Ann", 1}, {"Bea", 0}, {"Cy", 1}},
         error::overflow},
        {"quoted names with commas, blanks before items, a bare name",
         "  \"Smith, Jo\",  120\r\n\"a,b,c\",7\r\nPlain Pat  ,3\r\n",
         {{"Smith, Jo", 120}, {"a,b,c", 7}, {"Plain Pat", 3}},
         0},
        {"a fraction rounds to even, a byte 26 ends the file",
         "\"Ann\",2.5\r\n\"Bea\",3.5\r\n\x1a\"Cy\",100\r\n",
         {{"Ann", 2}, {"Bea", 4}, {"keep3", 3}},
         error::inputPastEnd},
        {"items of any length",
         "\"" + longName + "\"," + std::string(300, '0') + "900\r\n" + longName + ",7\r\n" +
             "\"Cy\",    " + std::string(300, '0') + "1\r\n",
         {{longName, 900}, {longName, 7}, {"Cy", 1}},
         0},
        {"what lies past the third record is never read",
         records + std::string(fileByteBound + 1, 'x'),
         {{"Ann", 300}, {"Bea", 200}, {"Cy", 100}},
         0},
        {"a name that runs past the file's bound",
         "\"Ann\",300\r\n\"" + std::string(fileByteBound, 'n'),
         {{"Ann", 300}, {"keep2", 2}, {"keep3", 3}},
         error::outOfMemory},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove("highscr.dat");
        if (c.file) dir.write("highscr.dat", *c.file);

        // The first game: graphics were chosen, a failure falls back to text.
        resetState();
        state.graphicsMode = true;
        setTable(before);
        loadHighScores();
        EXPECT_EQ(table(), c.fallback);
        bool failed = !c.file || c.laterError != 0;
        EXPECT_EQ(state.graphicsMode, !failed);

        inALaterGame();
        state.graphicsMode = true;
        setTable(before);
        cls();
        if (c.laterError == 0) {
            loadHighScores();
            EXPECT_EQ(table(), c.file ? c.fallback : before);
            EXPECT_TRUE(state.graphicsMode);
            continue;
        }
        try {
            loadHighScores();
            ADD_FAILURE() << "the load went on";
        } catch (const ProgramEnd& end) {
            EXPECT_EQ(end.status, 1);
            EXPECT_EQ(end.message, "error " + std::to_string(c.laterError) + ": " +
                                       errorMessage(c.laterError) + " in highscr.dat");
        }
        std::string number = numberForm(c.laterError);
        EXPECT_EQ(devices().text.rowText(1).substr(0, number.size()), number);
        std::string message = errorMessage(c.laterError);
        EXPECT_EQ(devices().text.rowText(3).substr(0, message.size()), message);
    }
}

// A double quote cannot stand inside a stored name: it becomes an apostrophe,
// in the chart and in the file alike, and the file loads back to the same name.
TEST_F(Chart, AQuoteInANameRoundTripsAsAnApostrophe) {
    setTable({{"", 0}, {"", 0}, {"", 0}});
    state.totalScore = 80;
    machine.type("Bob \"the bin\" Smith\r ");
    enterHighScore();
    EXPECT_EQ(state.highScores[0].name, "Bob 'the bin' Smith");
    EXPECT_EQ(devices().text.rowText(6).substr(44, 19), "Bob 'the bin' Smith");
    EXPECT_EQ(dir.read("highscr.dat"), "\"Bob 'the bin' Smith\",80\r\n\"\",0\r\n\"\",0\r\n");
    resetState();
    loadHighScores();
    EXPECT_EQ(table(), (Table{{"Bob 'the bin' Smith", 80}, {"", 0}, {"", 0}}));
}

// Keeps file writes of this process below a few bytes while it lives, so a
// write stops half-way as on a full disk.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_);
    }

  private:
    rlimit saved_{};
    void (*previous_)(int) = nullptr;
};

// A save that fails leaves the old chart byte for byte and reports the failure
// by its number.
TEST_F(Chart, AFailedSaveKeepsTheOldChart) {
    const std::string old = "\"Ann\",300\r\n\"Bea\",200\r\n\"Cy\",100\r\n";
    struct Case {
        const char* what;
        std::function<void()> arrange;
        rlim_t writeLimit;  // bytes a file may grow to; 0 for no limit
        int number;
    } cases[] = {
        {"the new chart stops half-way", [] {}, 20, error::diskFull},
        {"the new chart's name is taken by a folder",
         [] { std::filesystem::create_directory("highscr.tmp"); }, 0, error::pathFileAccessError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all("highscr.tmp");
        dir.write("highscr.dat", old);
        setTable({{"A much longer name than before", 9999}, {"Bo", 20}, {"Cy", 10}});
        c.arrange();
        int number = 0;
        try {
            std::optional<FileSizeLimit> limit;
            if (c.writeLimit) limit.emplace(c.writeLimit);
            saveHighScores(state.highScores[0]);
        } catch (const GameError& error) {
            number = error.number;
        }
        EXPECT_EQ(number, c.number);
        EXPECT_EQ(dir.read("highscr.dat"), old);
        std::error_code ignored;
        EXPECT_FALSE(std::filesystem::is_regular_file("highscr.tmp", ignored));
    }
}

// From an ending the failure goes to the game's handler, which reports it
// under the chart's own name: the screen in play has nothing to do with it.
TEST_F(Chart, AFailedSaveEndsTheGameWithItsMessage) {
    std::filesystem::create_directory("highscr.tmp");
    state.screenNumber = 2;
    state.totalScore = 50;
    machine.type("Dot\r ");
    expectTheProgramEnds(1, "error 75: Path/File access error in highscr.dat");
    EXPECT_EQ(devices().text.rowText(12).substr(0, 4), " 75 ");
    EXPECT_EQ(devices().text.rowText(14).substr(0, 37), "Path/File access error in highscr.dat");
}

// The new chart is made afresh under its own name: a link left there, to a
// file or to nowhere, is removed and never written through.
TEST_F(Chart, TheNewChartIsNeverWrittenThroughALink) {
    for (const char* target : {"victim", "nowhere"}) {
        SCOPED_TRACE(target);
        std::filesystem::remove("highscr.tmp");
        std::filesystem::remove("highscr.dat");
        std::filesystem::remove("victim");
        dir.write("victim", "someone's file\n");
        std::filesystem::create_symlink(target, "highscr.tmp");
        setTable({{"Ann", 3}, {"Bea", 2}, {"Cy", 1}});
        saveHighScores(state.highScores[0]);
        EXPECT_EQ(dir.read("victim"), "someone's file\n");
        EXPECT_FALSE(std::filesystem::exists("nowhere"));
        EXPECT_FALSE(std::filesystem::is_symlink("highscr.dat"));
        EXPECT_EQ(dir.read("highscr.dat"), "\"Ann\",3\r\n\"Bea\",2\r\n\"Cy\",1\r\n");
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status("highscr.tmp")));
    }
}

// Other players of a shared folder read the chart as well as they could
// before; a first chart is made as the player's umask says.
TEST_F(Chart, TheNewChartKeepsTheOldOnesPermissions) {
    struct Case {
        int oldMode;  // -1: no chart yet
        mode_t umask;
        int newMode;
    } cases[] = {
        {0644, 077, 0644}, {0600, 0, 0600}, {0664, 022, 0664}, {-1, 027, 0640}, {-1, 022, 0644},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.oldMode);
        SCOPED_TRACE(c.umask);
        std::filesystem::remove("highscr.dat");
        if (c.oldMode >= 0) {
            dir.write("highscr.dat", "old");
            chmod("highscr.dat", mode_t(c.oldMode));
        }
        const mode_t previous = umask(c.umask);
        saveHighScores(state.highScores[0]);
        umask(previous);
        struct stat saved {};
        ASSERT_EQ(stat("highscr.dat", &saved), 0);
        EXPECT_EQ(int(saved.st_mode & 0777), c.newMode);
    }
}

// A chart this player cannot read holds entries nobody has seen: the run that
// meets it plays on, but its save fails and the file stays byte for byte.
TEST_F(Chart, AChartThatCannotBeReadIsNeverReplaced) {
    const std::string old = "\"Ann\",300\r\n\"Bea\",200\r\n\"Cy\",100\r\n";
    dir.write("highscr.dat", old);
    chmod("highscr.dat", 0);
    {
        AsOrdinaryPlayer player;
        if (!player.able()) GTEST_SKIP() << "the superuser cannot give up reading every file here";
        // The first game's load, under the start-up fallback.
        putInForce(FailureRule::fallbackHandler);
        state.graphicsMode = true;
        loadHighScores();
        EXPECT_FALSE(state.graphicsMode);
        EXPECT_EQ(table(), (Table{{"", 0}, {"", 0}, {"", 0}}));

        playHasBegun();
        state.totalScore = 50;
        machine.type("Dot\r ");
        expectTheProgramEnds(1, "error 70: Permission denied in highscr.dat");
    }
    EXPECT_EQ(dir.read("highscr.dat"), old);
    EXPECT_FALSE(std::filesystem::exists("highscr.tmp"));
}

// Only a regular file is a chart. Anything else in its place is refused at once
// when it is loaded, and left as it is when the chart is saved.
TEST_F(Chart, AChartThatIsNotARegularFileIsRefusedAndKept) {
    inALaterGame();
    for (const char* what : {"a device", "a FIFO"}) {
        SCOPED_TRACE(what);
        std::filesystem::remove("highscr.dat");
        if (std::string(what) == "a FIFO")
            ASSERT_EQ(mkfifo("highscr.dat", 0600), 0);
        else
            std::filesystem::create_symlink("/dev/null", "highscr.dat");
        cls();
        try {
            loadHighScores();
            ADD_FAILURE() << "the load went on";
        } catch (const ProgramEnd& end) {
            ASSERT_EQ(end.message, "error 75: Path/File access error in highscr.dat");
        }
        EXPECT_EQ(errorOf([] { saveHighScores({"Dot", 50}); }), error::pathFileAccessError);
        EXPECT_FALSE(std::filesystem::is_regular_file("highscr.dat"));
    }
}

// Two games that loaded the same chart end one after the other: the second
// entry goes into the chart as the first game left it, so neither is lost while
// both have a place.
TEST_F(Chart, TwoGamesOnOneChartKeepBothEntries) {
    const Table listed = {{"Ann", 300}, {"Bea", 200}, {"Cy", 100}};
    const Table zeros = {{"", 0}, {"", 0}, {"", 0}};
    struct Case {
        const char* what;
        const char* file;  // the chart both games loaded; nullptr: none
        Table loaded;
        int first;
        int second;
        Table after;
    } cases[] = {
        {"both have a place",
         "\"Ann\",300\r\n\"Bea\",200\r\n\"Cy\",100\r\n",
         listed,
         250,
         260,
         {{"Ann", 300}, {"BBBB", 260}, {"AAAA", 250}}},
        {"an equal score goes below the one stored first",
         "\"Ann\",300\r\n\"Bea\",200\r\n\"Cy\",100\r\n",
         listed,
         250,
         250,
         {{"Ann", 300}, {"AAAA", 250}, {"BBBB", 250}}},
        {"the second has no place any more",
         "\"Ann\",300\r\n\"Bea\",200\r\n\"Cy\",100\r\n",
         listed,
         350,
         150,
         {{"AAAA", 350}, {"Ann", 300}, {"Bea", 200}}},
        {"the first made the chart", nullptr, zeros, 50, 40, {{"AAAA", 50}, {"BBBB", 40}, {"", 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove("highscr.dat");
        if (c.file) dir.write("highscr.dat", c.file);
        for (auto [score, name] : {std::pair(c.first, "AAAA"), std::pair(c.second, "BBBB")}) {
            setTable(c.loaded);
            state.totalScore = Int16(score);
            machine.type(std::string(name) + "\r ");
            enterHighScore();
            EXPECT_FALSE(machine.keysLeft());
        }
        EXPECT_EQ(table(), c.after);
        EXPECT_EQ(dir.read("highscr.dat"), chartRecords(state.highScores));
    }
}

int waitChecks = 0;

// A save that may not go on leaves the chart byte for byte and ends the game
// with the name of the file at fault: a chart that says it is not to be
// changed (even to the superuser), or one another game keeps for longer than a
// save may wait or past the moment the program is asked to end; or a lock file
// that is no regular file, which nothing is made through.
TEST_F(Chart, ASaveThatMayNotGoOnKeepsTheChart) {
    const std::string old = "\"Ann\",300\r\n\"Bea\",200\r\n\"Cy\",100\r\n";
    struct Case {
        const char* what;
        bool writeProtected;
        bool heldByAnother;
        bool lockFileALink;
        const char* report;
    } cases[] = {
        {"a write-protected chart", true, false, false,
         "error 70: Permission denied in highscr.dat"},
        {"a chart another game holds", false, true, false,
         "error 70: Permission denied in highscr.dat"},
        {"a lock file that is a link", false, false, true,
         "error 75: Path/File access error in highscr.dat.lock"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dir.write("highscr.dat", old);
        ::chmod("highscr.dat", c.writeProtected ? 0444 : 0644);
        std::filesystem::remove("highscr.dat.lock");
        if (c.lockFileALink) std::filesystem::create_symlink("nowhere", "highscr.dat.lock");
        std::optional<FileLock> other;
        if (c.heldByAnother) other.emplace("highscr.dat");
        // The program is asked to end once the save waits.
        waitChecks = 0;
        machine.askToEndWhen([] { return ++waitChecks > 1; });
        setTable({{"Ann", 300}, {"Bea", 200}, {"Cy", 100}});
        state.totalScore = 400;
        machine.type("Dot\r ");
        expectTheProgramEnds(1, c.report);
        EXPECT_EQ(dir.read("highscr.dat"), old);
        EXPECT_FALSE(std::filesystem::exists("highscr.tmp"));
        EXPECT_FALSE(std::filesystem::exists("nowhere"));
    }
}

// A chart reached through a link is never read, whatever the link reaches, and
// never replaced: the first game plays on without it and its save is refused
// under the chart's name; a later game ends at once, as for a chart that cannot
// be read.
TEST_F(Chart, ALinkedChartIsNeitherReadNorReplaced) {
    for (const char* target : {"private", "nowhere"}) {
        SCOPED_TRACE(target);
        std::filesystem::remove("highscr.dat");
        dir.write("private", "\"Secret\",999\r\n\"\",0\r\n\"\",0\r\n");
        std::filesystem::create_symlink(target, "highscr.dat");

        resetState();
        state.graphicsMode = true;
        loadHighScores();
        EXPECT_FALSE(state.graphicsMode);
        EXPECT_EQ(table(), (Table{{"", 0}, {"", 0}, {"", 0}}));
        playHasBegun();
        state.totalScore = 50;
        machine.type("Dot\r ");
        expectTheProgramEnds(1, "error 75: Path/File access error in highscr.dat");

        inALaterGame();
        try {
            loadHighScores();
            ADD_FAILURE() << "the load went on";
        } catch (const ProgramEnd& end) {
            EXPECT_EQ(end.message, "error 75: Path/File access error in highscr.dat");
        }
        EXPECT_TRUE(std::filesystem::is_symlink("highscr.dat"));
        EXPECT_EQ(dir.read("private"), "\"Secret\",999\r\n\"\",0\r\n\"\",0\r\n");
        EXPECT_FALSE(std::filesystem::exists("nowhere"));
        EXPECT_FALSE(std::filesystem::exists("highscr.tmp"));
    }
}

// However much the file holds, reading it costs a block of memory at a time:
// the NULs of a huge empty file are dropped as they come, until the file's
// bound ends the read, and every item is left as it was.
TEST_F(Chart, AHugeChartIsReadInBoundedMemory) {
    makeSparseFile("highscr.dat", std::uintmax_t(64) << 20);
    putInForce(FailureRule::fallbackHandler);
    setTable({{"keep", 1}, {"keep", 1}, {"keep", 1}});
    const long before = peakMemoryKb();
    loadHighScores();
    EXPECT_LT(peakMemoryKb() - before, 16 * 1024);
    EXPECT_EQ(table(), (Table{{"keep", 1}, {"keep", 1}, {"keep", 1}}));

    // The save reads it no further, and never replaces what it could not read.
    playHasBegun();
    state.totalScore = 50;
    machine.type("Dot\r ");
    expectTheProgramEnds(1, "error 7: Out of memory in highscr.dat");
    EXPECT_LT(peakMemoryKb() - before, 16 * 1024);
    EXPECT_EQ(std::filesystem::file_size("highscr.dat"), std::uintmax_t(64) << 20);
}

// The machine of a player whose program is ended (a signal, a closed terminal)
// once the keys typed run out.
class EndedWhenKeysRunOut : public AskedToEnd<ScriptedMachine> {
  public:
    std::string pollKey() override {
        if (!keysLeft()) throw ProgramEnd{128 + SIGTERM};
        return ScriptedMachine::pollKey();
    }
};

// A name typed is kept even when the program is ended while the chart that
// follows it waits for its key; the ending keeps its own status. The ending
// signal stays pending while the entry is saved.
TEST_F(Chart, ANameTypedIsSavedWhenTheProgramEndsAtTheChart) {
    EndedWhenKeysRunOut ended;
    installDevices(ended);
    struct Case {
        const char* what;
        bool folderInTheWay;
        const char* file;
        const char* message;
    } cases[] = {
        {"the save goes through", false, "\"Dot\",50\r\n\"\",0\r\n\"\",0\r\n", ""},
        {"the save fails", true, "old", "error 75: Path/File access error in highscr.dat"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all("highscr.tmp");
        dir.write("highscr.dat", "old");
        if (c.folderInTheWay) std::filesystem::create_directory("highscr.tmp");
        setTable({{"", 0}, {"", 0}, {"", 0}});
        state.totalScore = 50;
        ended.type("Dot\r");
        expectTheProgramEnds(128 + SIGTERM, c.message);
        EXPECT_EQ(devices().text.rowText(3).substr(39, 16), "HIGH SCORE CHART");
        EXPECT_EQ(dir.read("highscr.dat"), c.file);
    }
}

// The chart shipped with the game loads cleanly in the first game, so the
// display the player chose is kept.
TEST_F(Chart, TheStartingChartLoads) {
    std::filesystem::copy_file(std::filesystem::path(GARVOLK_SOURCE_DIR) / "data" / "highscr.dat",
                               "highscr.dat");
    resetState();  // the first game of a run
    state.graphicsMode = true;
    loadHighScores();
    EXPECT_TRUE(state.graphicsMode);
    Table rows = table();
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_FALSE(rows[i].name.empty());
        if (i > 0) {
            EXPECT_GT(rows[i - 1].score, rows[i].score);
        }
    }
    // It is written as the game writes a chart.
    EXPECT_EQ(chartRecords(state.highScores), dir.read("highscr.dat"));
}

}  // namespace

// What the chart file holds once the chart is shown, on a machine that saves
// ahead.
class ChartSeen : public SavesAhead<ScriptedMachine> {
  public:
    std::string pollKey() override {
        if (!atChart && devices().text.rowText(3).find("HIGH SCORE CHART") != std::string::npos) {
            std::ifstream in("highscr.dat", std::ios::binary);
            atChart = std::string(std::istreambuf_iterator<char>(in), {});
        }
        return ScriptedMachine::pollKey();
    }
    std::optional<std::string> atChart;
};

// An entry saved ahead is in the file by the time the chart is shown, placed
// among the entries the file holds then (another game's since this one
// loaded it), once; the chart shows the game's own table all the same.
TEST_F(Chart, AnEntrySavedAheadIsInTheFileWhileTheChartShowsTheGamesOwn) {
    ChartSeen ahead;
    installDevices(ahead);
    dir.write("highscr.dat", "\"Ann\",300\r\n\"\",0\r\n\"\",0\r\n");
    setTable({{"", 0}, {"", 0}, {"", 0}});
    state.totalScore = 50;
    ahead.type("Dot\r ");
    enterHighScore();
    EXPECT_FALSE(ahead.keysLeft());
    const std::string saved = "\"Ann\",300\r\n\"Dot\",50\r\n\"\",0\r\n";
    EXPECT_EQ(ahead.atChart, saved);
    EXPECT_EQ(dir.read("highscr.dat"), saved);
    EXPECT_NE(devices().text.rowText(6).find("Dot"), std::string::npos);
    EXPECT_EQ(devices().text.rowText(6).find("Ann"), std::string::npos);
}
