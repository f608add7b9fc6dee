// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "device/backend/scripted/png.h"
#include "device/files.h"
#include "file_trials.h"
#include "screens/screen_parser.h"
#include "support.h"

namespace {

struct ToolRun {
    int status;
    std::string output;
};

// Runs a built tool in the working directory, standard error included, after
// the shell commands of before.
ToolRun run(const std::string& program, const std::string& arguments,
            const std::string& before = "") {
    std::string command =
        before + "'" + GARVOLK_BINARY_DIR + "/" + program + "' " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return {-1, "cannot start the tool"};
    std::string output;
    char buffer[4096];
    while (std::size_t got = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, got);
    int status = pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

// Runs the screen tool.
ToolRun tool(const std::string& arguments, const std::string& before = "") {
    return run("garvolk-screen", arguments, before);
}

const std::string blankRow(40, ' ');

// A screen of blank rows with glyphs placed at (row, column), and line 1 as
// given (the tool signs it); shortRow, if any, loses its 40th character.
std::string screenFile(const std::string& line1, const std::string& line2,
                       const std::vector<std::tuple<int, int, char>>& glyphs, int shortRow = 0) {
    std::vector<std::string> rows(33, blankRow);
    for (auto [r, c, g] : glyphs) rows[std::size_t(r)][std::size_t(c)] = g;
    if (shortRow) rows[std::size_t(shortRow)].pop_back();
    std::string text = line1 + "\r\n" + line2 + "\r\n";
    for (int r = 1; r <= 32; ++r) text += rows[std::size_t(r)] + "\r\n";
    return text;
}

std::vector<std::tuple<int, int, char>> binsInARow(int count) {
    std::vector<std::tuple<int, int, char>> g;
    for (int i = 1; i <= count; ++i) g.push_back({5, 20 + i, char(153)});
    return g;
}

TEST(ScreenTool, SignWritesOnlyTheFirstLine) {
    WorkingDirectory dir;
    std::string unsignedFile = screenFile("0", "5,20,100", binsInARow(6));
    dir.write("six.asc", unsignedFile);
    ToolRun signing = tool("sign six.asc");
    EXPECT_EQ(signing.status, 0) << signing.output;
    std::string signedFile = dir.read("six.asc");
    std::size_t lineEnd = signedFile.find("\r\n");
    ASSERT_NE(lineEnd, std::string::npos);
    EXPECT_EQ(signedFile.substr(lineEnd), unsignedFile.substr(1));
    ScreenText s = parseScreen(signedFile);
    EXPECT_EQ(std::to_string(mapSum(s)), signedFile.substr(0, lineEnd));
    EXPECT_EQ(signing.output, "six.asc: signed: checksum " + signedFile.substr(0, lineEnd) + "\n");

    // A file whose rows do not load is left as it was.
    std::string shortFile = "0\r\n5,20,100\r\n" + blankRow + "\r\n";
    dir.write("short.asc", shortFile);
    ToolRun refused = tool("sign short.asc");
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.output,
              "short.asc: not signed: error 62 (Input past end of file) at line 4, column 1: "
              "the file ends before row 2\n");
    EXPECT_EQ(dir.read("short.asc"), shortFile);
}

// A failed write leaves the file as it was: the signature is written to a new
// file renamed over the old one, here under a file-size limit smaller than
// the screen.
TEST(ScreenTool, ASignThatCannotBeWrittenLeavesTheFileWhole) {
    WorkingDirectory dir;
    const std::string unsignedFile = screenFile("0", "5,20,100", binsInARow(6));
    ASSERT_GT(unsignedFile.size(), 1024u);
    dir.write("six.asc", unsignedFile);
    ToolRun limited = tool("sign six.asc", "ulimit -f 1; ");
    EXPECT_EQ(limited.status, 1);
    EXPECT_EQ(limited.output,
              "six.asc: not signed: the file cannot be written: error 61 (Disk full)\n");
    EXPECT_EQ(dir.read("six.asc"), unsignedFile);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."),
                            std::filesystem::directory_iterator()),
              1)
        << "a new file was left behind";
}

// The tools read a file as the game does, through the same bound: check
// looks no further than row 32, sign needs every byte and refuses, by name, a
// file larger than the bound; a huge empty file ends at the bound at once.
TEST(ScreenTool, AFileLargerThanTheGameReadsIsRefusedByName) {
    WorkingDirectory dir;
    const std::string tail(fileByteBound, 'x');
    dir.write("tail.asc", screenFile("0", "5,20,100", binsInARow(6)) + tail);
    makeSparseFile("empty.asc", std::uintmax_t(4) << 30);
    const std::string refused = "error 7 (Out of memory): the file holds more than the " +
                                std::to_string(fileByteBound) + " bytes the game reads of a file\n";

    ToolRun sign = tool("sign tail.asc empty.asc");
    EXPECT_EQ(sign.status, 1);
    EXPECT_EQ(sign.output,
              "tail.asc: not signed: " + refused + "empty.asc: not signed: " + refused);
    EXPECT_EQ(dir.read("tail.asc").substr(0, 3), "0\r\n");

    ToolRun check = tool("check tail.asc empty.asc");
    EXPECT_EQ(check.status, 1);
    EXPECT_EQ(check.output, "tail.asc: checksum 0 in the file, the map sums to " +
                                std::to_string(mapSum(parseScreen(dir.read("tail.asc")))) +
                                "\nempty.asc: " + refused);
}

// The compilers of the game's pictures read their sources through the same
// bound, and write nothing from a source they refuse.
TEST(ScreenTool, TheCompilersRefuseASourceLargerThanTheGameReads) {
    WorkingDirectory dir;
    makeSparseFile("huge", std::uintmax_t(4) << 30);
    for (const char* program : {"garvolk-sprites", "garvolk-title", "garvolk-icon"}) {
        SCOPED_TRACE(program);
        ToolRun refused = run(program, "huge out");
        EXPECT_EQ(refused.status, 1);
        EXPECT_EQ(refused.output, "huge: cannot be read: Out of memory\n");
        EXPECT_FALSE(std::filesystem::exists("out"));
    }
}

// The web page's larger icons are the desktop icon, each pixel a square block;
// a size that is no multiple of 64 is refused.
TEST(ScreenTool, TheIconIsDrawnLargerInWholeBlocks) {
    WorkingDirectory dir;
    const std::string sheet = std::string(GARVOLK_BINARY_DIR) + "/play/sprite.grf";
    ASSERT_EQ(run("garvolk-icon", "'" + sheet + "' small.png").status, 0);
    ASSERT_EQ(run("garvolk-icon", "'" + sheet + "' large.png 192").status, 0);
    Picture small = readPng("small.png");
    Picture large = readPng("large.png");
    ASSERT_EQ(small.width, 64);
    ASSERT_EQ(large.width, 192);
    ASSERT_EQ(large.height, 192);
    int differ = 0;
    for (int y = 0; y < 192; ++y)
        for (int x = 0; x < 192; ++x) differ += large.at(x, y) != small.at(x / 3, y / 3);
    EXPECT_EQ(differ, 0);
    EXPECT_NE(small.colours, std::vector<std::uint8_t>(small.colours.size(), 0));
    for (const char* size : {"100", "0", "x", "''", "640000"}) {
        SCOPED_TRACE(size);
        EXPECT_EQ(run("garvolk-icon", "'" + sheet + "' bad.png " + size).status, 2);
        EXPECT_FALSE(std::filesystem::exists("bad.png"));
    }
}

TEST(ScreenTool, CheckReportsEachFileAndItsWarnings) {
    WorkingDirectory dir;
    dir.write("good.asc", screenFile("0", "5,20,100", binsInARow(6)));
    // A dog on the dump point, a liner shut in by obstacles, a row of 39.
    std::string warned = screenFile("0", "1,0,50",
                                    {{1, 0, char(1)},
                                     {10, 10, char(154)},
                                     {9, 10, '#'},
                                     {11, 10, char(219)},
                                     {10, 9, '('},
                                     {10, 11, ')'}},
                                    3);
    dir.write("warned.asc", warned);
    ASSERT_EQ(tool("sign good.asc warned.asc").status, 0);
    dir.write("corrupt.asc", screenFile("123", "5,20,100", {}));

    ToolRun run = tool("check good.asc warned.asc corrupt.asc missing.asc");
    EXPECT_EQ(run.status, 1);
    std::string blankSum = std::to_string(1248 * (32 + checksumAddend));
    EXPECT_EQ(run.output,
              "good.asc: ok: dump 5,20, 100 s, 6 items\n"
              "warned.asc: ok: dump 1,0, 50 s, 1 items\n"
              "warned.asc: warning: row 3 has 39 characters; it fails with error 5 when drawn\n"
              "warned.asc: warning: the dump point is on a dog\n"
              "warned.asc: warning: the item at row 10, column 10 cannot be reached from the dump "
              "point\n"
              "corrupt.asc: checksum 123 in the file, the map sums to " +
                  blankSum +
                  "\n"
                  "missing.asc: error 53 (File not found)\n");
    EXPECT_EQ(tool("check good.asc warned.asc").status, 0);
    // A file's name is the player's to choose, but a folder of screens from
    // elsewhere may name one to talk to the terminal: its control bytes are
    // shown as hex.
    EXPECT_EQ(tool("check \"$(printf 'x\\033]0;t\\007.asc')\"").output,
              "x\\x1b]0;t\\x07.asc: error 53 (File not found)\n");
}

TEST(ScreenTool, SolveFollowsTheLoadLimitAndTheWalkOverRule) {
    WorkingDirectory dir;
    // Six bins in a row beside the dump point: the walk to the sixth picks up
    // the first five on the way, so two trips, 5 + 5 and 6 + 6 steps.
    dir.write("six.asc", screenFile("0", "5,20,8", binsInARow(6)));
    dir.write("tight.asc", screenFile("0", "5,20,7", binsInARow(6)));
    dir.write("shut.asc", screenFile("0", "5,20,100",
                                     {{20, 3, char(153)},
                                      {19, 3, char(240)},
                                      {21, 3, char(17)},
                                      {20, 2, char(21)},
                                      {20, 4, '$'},
                                      {30, 30, char(154)}}));
    ASSERT_EQ(tool("sign six.asc tight.asc shut.asc").status, 0);

    ToolRun six = tool("solve six.asc");
    EXPECT_EQ(six.status, 0);
    EXPECT_EQ(six.output,
              "six.asc: route of 22 steps for 6 items, 7.3 s at 3 steps a second: fits the time "
              "limit of 8 s\n"
              "six.asc: moves: R5 L5 R6 L6\n");
    ToolRun tight = tool("solve tight.asc");
    EXPECT_EQ(tight.status, 1);
    EXPECT_NE(tight.output.find("does not fit the time limit of 7 s"), std::string::npos);
    ToolRun shut = tool("solve shut.asc");
    EXPECT_EQ(shut.status, 1);
    EXPECT_EQ(shut.output,
              "shut.asc: no route: the item at row 20, column 3 cannot be reached from the dump "
              "point\n");
}

// A demo is written where nothing is, kept where something is, and replaced
// only with --force, which asks for --record.
TEST(ScreenTool, SolveRecordsADemoAndReplacesOneOnlyWithForce) {
    WorkingDirectory dir;
    dir.write("six.asc", screenFile("0", "5,20,8", binsInARow(6)));
    ASSERT_EQ(tool("sign six.asc").status, 0);
    const std::string kept = "not a demo yet";
    dir.write("kept.rec", kept);
    struct Case {
        const char* arguments;
        int status;
        const char* said;
        bool demoInKept;
    };
    const Case cases[] = {
        {"solve six.asc --record new.rec", 0, "new.rec: demo recorded", false},
        {"solve six.asc --record kept.rec", 1, "it exists already (--force replaces it)", false},
        {"solve six.asc --force", 2, "--force goes with --record", false},
        {"solve six.asc --record kept.rec --force", 0, "kept.rec: demo recorded", true},
        {"solve --force six.asc --record kept.rec", 0, "kept.rec: demo recorded", true},
    };
    for (const Case& c : cases) {
        ToolRun run = tool(c.arguments);
        EXPECT_EQ(run.status, c.status) << c.arguments << ": " << run.output;
        EXPECT_NE(run.output.find(c.said), std::string::npos) << c.arguments << ": " << run.output;
        if (c.demoInKept)
            EXPECT_EQ(dir.read("kept.rec").rfind("GARVOLK recording\n", 0), 0u) << c.arguments;
        else
            EXPECT_EQ(dir.read("kept.rec"), kept) << c.arguments;
    }
    EXPECT_EQ(dir.read("new.rec").rfind("GARVOLK recording\n", 0), 0u);
    EXPECT_NE(tool("solve --help").output.find("unless --force is given too"), std::string::npos);
}

TEST(ScreenTool, ArgumentsAndHelp) {
    WorkingDirectory dir;
    EXPECT_EQ(tool("").status, 2);
    EXPECT_EQ(tool("frobnicate x.asc").status, 2);
    EXPECT_EQ(tool("check").status, 2);
    EXPECT_EQ(tool("check --fast x.asc").status, 2);
    EXPECT_EQ(tool("solve a.asc b.asc").status, 2);
    // An empty OUT is no file to write, never a solve without its demo.
    ToolRun noOut = tool("solve a.asc --record ''");
    EXPECT_EQ(noOut.status, 2);
    EXPECT_NE(noOut.output.find("--record needs the file to write"), std::string::npos);
    ToolRun help = tool("solve --help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.output.find("not necessarily the shortest"), std::string::npos);
    EXPECT_EQ(tool("--help").status, 0);
}

// Every screen the game ships: 32 rows of exactly 40 glyphs with CR LF, numbered
// from 1 without gaps, loading with no warning and solvable with time to spare.
TEST(ShippedScreens, LoadCleanAndLeaveTimeToSpare) {
    std::filesystem::path folder = std::filesystem::path(GARVOLK_SOURCE_DIR) / "data" / "screens";
    int count = 0;
    while (std::filesystem::exists(folder / ("screen" + std::to_string(count + 1) + ".asc")))
        ++count;
    EXPECT_GE(count, 10);
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        files += entry.path().extension() == ".asc";
    EXPECT_EQ(files, std::size_t(count)) << "a gap in the numbering";

    const std::regex okLine(R"(: ok: dump (\d+),(\d+), (\d+) s, (\d+) items\n)");
    const std::regex routeLine(R"(: route of (\d+) steps)");
    for (int n = 1; n <= count; ++n) {
        std::string name = "screen" + std::to_string(n) + ".asc";
        SCOPED_TRACE(name);
        std::string path = (folder / name).string();
        std::ifstream in(path, std::ios::binary);
        std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        ScreenText s = parseScreen(bytes);
        for (int r = 1; r <= 32; ++r) EXPECT_EQ(s.map[std::size_t(r)].size(), 40u) << "row " << r;
        std::size_t lines = 0;
        for (std::size_t i = 0; i < bytes.size(); ++i)
            if (bytes[i] == '\n') {
                ++lines;
                EXPECT_TRUE(i > 0 && bytes[i - 1] == '\r') << "a bare LF";
            }
        EXPECT_EQ(lines, 34u);
        EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");

        ToolRun check = tool("check '" + path + "'");
        EXPECT_EQ(check.status, 0) << check.output;
        EXPECT_EQ(check.output.find("warning"), std::string::npos) << check.output;
        std::smatch ok;
        ASSERT_TRUE(std::regex_search(check.output, ok, okLine)) << check.output;
        EXPECT_GT(std::stoi(ok[4]), 0);

        ToolRun solve = tool("solve '" + path + "'");
        EXPECT_EQ(solve.status, 0) << solve.output;
        std::smatch route;
        ASSERT_TRUE(std::regex_search(solve.output, route, routeLine)) << solve.output;
        double seconds = std::stod(route[1]) / 3;
        double limit = std::stod(ok[3]);
        EXPECT_GE(limit, 1.3 * seconds) << solve.output;
        EXPECT_LE(limit, 2.0 * seconds) << solve.output;
    }
}

}  // namespace
