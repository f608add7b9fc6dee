#include "scores/high_scores.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "device/backend/scripted/scripted_machine.h"
#include "device/console.h"
#include "device/devices.h"
#include "device/error.h"
#include "game/state.h"
#include "game_fixture.h"
#include "golden.h"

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
    struct Case {
        const char* what;
        const char* file;  // nullptr: no file
        Table fallback;    // what the first game of a run has after the load
        int laterError;    // what a later game meets (0: it loads as the first one)
    } cases[] = {
        {"the file as written",
         "\"Ann\",300\r\n\"Bea\",-20\r\n\"\",0\r\n",
         {{"Ann", 300}, {"Bea", -20}, {"", 0}},
         0},
        {"a missing file", nullptr, before, 0},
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
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove("highscr.dat");
        if (c.file) dir.write("highscr.dat", c.file);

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
        {"the disk is full", [] { std::filesystem::create_symlink("/dev/full", "highscr.tmp"); }, 0,
         error::diskFull},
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
            saveHighScores();
        } catch (const GameError& error) {
            number = error.number;
        }
        EXPECT_EQ(number, c.number);
        EXPECT_EQ(dir.read("highscr.dat"), old);
        std::error_code ignored;
        EXPECT_FALSE(std::filesystem::is_regular_file("highscr.tmp", ignored));
    }
}

// From an ending the failure goes to the game's handler, which reports it.
TEST_F(Chart, AFailedSaveEndsTheGameWithItsMessage) {
    std::filesystem::create_symlink("/dev/full", "highscr.tmp");
    state.screenNumber = 2;
    state.totalScore = 50;
    machine.type("Dot\r ");
    try {
        enterHighScore();
        ADD_FAILURE() << "the game went on";
    } catch (const ProgramEnd& end) {
        EXPECT_EQ(end.status, 1);
    }
    EXPECT_EQ(devices().text.rowText(12).substr(0, 4), " 61 ");
    EXPECT_EQ(devices().text.rowText(14).substr(0, 9), "Disk full");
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
    saveHighScores();
    std::ifstream shipped(std::filesystem::path(GARVOLK_SOURCE_DIR) / "data" / "highscr.dat",
                          std::ios::binary);
    EXPECT_EQ(dir.read("highscr.dat"), std::string(std::istreambuf_iterator<char>(shipped), {}));
}

}  // namespace
