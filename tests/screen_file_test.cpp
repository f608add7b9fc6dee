// SPDX-License-Identifier: GPL-2.0-or-later
#include "screens/screen_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <string>

#include "device/backend/scripted/scripted_machine.h"
#include "device/console.h"
#include "device/devices.h"
#include "device/error.h"
#include "file_trials.h"
#include "game_fixture.h"
#include "screens/screen_parser.h"
#include "state/state.h"

namespace {

const std::string blankRow(40, ' ');

std::string rows(int count, const std::string& row = blankRow) {
    std::string text;
    for (int i = 0; i < count; ++i) text += row + "\r\n";
    return text;
}

std::string rowWith(std::initializer_list<std::pair<int, char>> glyphs) {
    std::string row = blankRow;
    for (auto [col, g] : glyphs) row[static_cast<std::size_t>(col)] = g;
    return row;
}

std::string screenRowText(int row, int from, int to) {
    std::string t;
    for (int c = from; c <= to; ++c) t += char(devices().text.cell(row, c).glyph);
    return t;
}

class LoadScreen : public GameFixture {
  protected:
    // A good screen file with the given row 1 and 31 blank rows.
    static std::string goodFile(const std::string& row1, const std::string& dump = "5,20,100") {
        std::string body = row1 + "\r\n" + rows(31);
        ScreenText s = parseScreen("0\r\n1,0,0\r\n" + body);
        return std::to_string(mapSum(s)) + "\r\n" + dump + "\r\n" + body;
    }
};

TEST(ScreenFileName, NumberWithoutSignOrBlanks) {
    EXPECT_EQ(screenFileName(1), "screen1.asc");
    EXPECT_EQ(screenFileName(10), "screen10.asc");
    EXPECT_EQ(screenFileName(12), "screen12.asc");
}

TEST_F(LoadScreen, AGoodFileFillsTheHeaderAndTheMap) {
    std::string row1 = rowWith({{0, char(153)}, {39, char(154)}}) + "extra";
    dir.write("screen12.asc", goodFile(row1));
    state.screenNumber = 12;
    loadScreen();
    countItems();
    EXPECT_EQ(state.header.dumpRow, 5);
    EXPECT_EQ(state.header.dumpCol, 20);
    EXPECT_EQ(state.header.timeLimit, 100);
    EXPECT_EQ(state.map[1], row1);
    EXPECT_EQ(state.map[32], blankRow);
    EXPECT_EQ(state.itemsOnScreen, 2);
}

TEST_F(LoadScreen, FailuresAreNumberedErrors) {
    auto errorOf = [] {
        try {
            loadScreen();
            return 0;
        } catch (const GameError& e) {
            return e.number;
        }
    };
    EXPECT_EQ(errorOf(), error::fileNotFound);  // no screen1.asc: the game is complete
    dir.write("screen1.asc", goodFile(blankRow, "33,0,100"));
    EXPECT_EQ(errorOf(), error::illegalFunctionCall);  // the dump point lies below the map
    dir.write("screen1.asc", goodFile(blankRow, "32,39,100"));
    EXPECT_EQ(errorOf(), 0);
    dir.write("screen1.asc", "0\r\n5,20,100\r\n" + rows(1, blankRow.substr(2)) + rows(31));
    EXPECT_EQ(errorOf(),
              error::illegalFunctionCall);  // a row too short for the sum, whatever the checksum
    std::filesystem::remove(dir.path() / "screen1.asc");
    std::filesystem::create_directory(dir.path() / "screen1.asc");
    EXPECT_EQ(errorOf(), error::pathFileAccessError);
    dir.write("screen2.asc", goodFile(blankRow));
    chmod((dir.path() / "screen2.asc").c_str(), 0);
    state.screenNumber = 2;
    AsOrdinaryPlayer player;
    if (player.able()) {
        EXPECT_EQ(errorOf(), error::permissionDenied);
    }
}

TEST_F(LoadScreen, ADogOnTheDumpPointIsLegal) {
    dir.write("screen1.asc", goodFile(rowWith({{20, char(1)}}), "1,20,100"));
    EXPECT_NO_THROW(loadScreen());
}

TEST_F(LoadScreen, ACorruptScreenEndsTheProgramWhereTheCursorStands) {
    std::string file = goodFile(blankRow);
    file[0] = file[0] == '9' ? '8' : char(file[0] + 1);
    dir.write("screen1.asc", file);
    put(1, 0, 'x');
    const ScreenMap inPlay = state.map;
    locate(7, 3);
    try {
        loadScreen();
        FAIL() << "loaded";
    } catch (const ProgramEnd& end) {
        EXPECT_EQ(end.status, 1);
    }
    EXPECT_EQ(screenRowText(7, 3, 28), "Corrupt Screen - Game ends");
    EXPECT_EQ(cursorRow(), 8);
    EXPECT_EQ(state.map, inPlay);  // the map in play is left as it was
}

// Only a regular file is a screen. Anything else in its place is refused at
// once: nothing the game opens can keep it waiting or feed it without end.
TEST_F(LoadScreen, OnlyARegularFileIsRead) {
    struct Case {
        const char* what;
        std::function<void()> place;
    } cases[] = {
        {"a device", [] { std::filesystem::create_symlink("/dev/null", "screen1.asc"); }},
        {"a folder", [] { std::filesystem::create_directory("screen1.asc"); }},
        {"a FIFO", [] { ASSERT_EQ(mkfifo("screen1.asc", 0600), 0); }},
        {"an endless device", [] { std::filesystem::create_symlink("/dev/zero", "screen1.asc"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all("screen1.asc");
        c.place();
        ASSERT_EQ(errorOf(loadScreen), error::pathFileAccessError);
    }
}

// However much a file holds, reading it costs a block of memory at a time: the
// NULs of a huge empty file are dropped as they come, until the file's bound
// ends the read.
TEST_F(LoadScreen, AHugeFileIsReadInBoundedMemory) {
    makeSparseFile("screen1.asc", std::uintmax_t(64) << 20);
    const long before = peakMemoryKb();
    EXPECT_EQ(errorOf(loadScreen), error::outOfMemory);
    EXPECT_LT(peakMemoryKb() - before, 16 * 1024);
}

// A header number is read whole, however it is written; what a file may hold
// is bounded instead, counting only the bytes the reader needs.
TEST_F(LoadScreen, ItemsOfAnyLengthInAFileOfBoundedSize) {
    const std::string good = goodFile(blankRow);
    const std::string checksum = good.substr(0, good.find('\r'));
    const std::string body = good.substr(good.find('\r'));
    struct Case {
        const char* what;
        std::string file;
        int error;  // 0: it loads
    } cases[] = {
        {"a checksum with 300 leading zeros", std::string(300, '0') + checksum + body, 0},
        {"a time limit with 300 leading zeros",
         checksum + "\r\n5,20," + std::string(300, '0') + "100" + body.substr(body.find("\r\n", 2)),
         0},
        {"a tail past row 32 longer than the bound", good + std::string(fileByteBound, 'x'), 0},
        {"a file of exactly the bound", good + std::string(fileByteBound - good.size(), 'x'), 0},
        {"a last row that runs to the bound",
         good.substr(0, good.size() - 2) + std::string(fileByteBound - good.size() + 2, 'x'), 0},
        {"a last row that runs past the bound",
         good.substr(0, good.size() - 2) + std::string(fileByteBound - good.size() + 3, 'x'),
         error::outOfMemory},
        {"a checksum that runs past the bound", std::string(fileByteBound + 1, '0'),
         error::outOfMemory},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dir.write("screen1.asc", c.file);
        EXPECT_EQ(errorOf(loadScreen), c.error);
        if (c.error == 0) {
            EXPECT_EQ(state.header.timeLimit, 100);
        }
    }
}

// A row keeps only its first characters; the game looks at 40 of them.
TEST_F(LoadScreen, ALongRowKeepsItsFirstCharacters) {
    const std::string row1 = rowWith({{0, char(153)}}) + std::string(std::size_t(512) << 10, 'x');
    dir.write("screen1.asc", goodFile(row1));
    loadScreen();
    countItems();
    ASSERT_EQ(state.map[1].size(), keptRowLength);
    EXPECT_EQ(state.map[1], row1.substr(0, keptRowLength));
    EXPECT_EQ(state.map[2], blankRow);
    EXPECT_EQ(state.itemsOnScreen, 1);
}

// A long read stops when the program is asked to end, as every wait does.
TEST_F(LoadScreen, ALongReadAnswersTheEndingSignals) {
    makeSparseFile("screen1.asc", std::uintmax_t(64) << 20);
    AskedToEnd<ScriptedMachine> ending;
    installDevices(ending);
    try {
        loadScreen();
        FAIL() << "the file was read to its end";
    } catch (const ProgramEnd& end) {
        EXPECT_EQ(end.status, 128 + SIGTERM);
    }
}

}  // namespace
