// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "device/error.h"
#include "screens/screen_parser.h"

namespace {

const std::string crlf = "\r\n";
// A row is 40 characters, but the checksum takes only the first 39, so 32 blank rows add 32 * 39 =
// 1,248 characters to the sum.
const std::string blankRow(40, ' ');
// The sum of a map of 32 rows of blanks: 1,248 characters of code 32.
const std::string blankSum = std::to_string(1248 * (32 + checksumAddend));

// Every row, the last included, gets the line end, so rows(32) is a complete map. A case that must
// end inside a row appends blankRow itself.
std::string rows(int count, const std::string& row = blankRow, const std::string& end = crlf) {
    std::string text;
    for (int i = 0; i < count; ++i) text += row + end;
    return text;
}

// What reading the bytes comes to: the error number, -1 for a checksum that
// does not match the map, 0 when the screen is good.
struct Outcome {
    int error = 0;
    // Set for errors 0 and -1; empty when a GameError was thrown, so a case must check it before
    // looking inside.
    std::optional<ScreenHeader> header;
};

// The format must hold one integer conversion along with its prefix: "&H%X" writes the sum in
// hexadecimal, "&O%o" in octal. Output beyond 31 characters would be cut.
std::string inBase(const std::string& decimal, const char* format) {
    char text[32];
    std::snprintf(text, sizeof text, format, std::stoi(decimal));
    return text;
}

// Either call can throw. parseScreen accepts a row that is too short, and mapSum then refuses it,
// so the 38-character case reports its error from the sum and not from the reading.
Outcome read(const std::string& bytes) {
    try {
        ScreenText s = parseScreen(bytes);
        if (mapSum(s) != s.header.checksum) return {-1, s.header};
        return {0, s.header};
    } catch (const GameError& e) {
        return {e.number, std::nullopt};
    }
}

struct HeaderCase {
    const char* what;
    std::string bytes;
    int error;
    // Left at 0 in the cases that expect a positive error, where no header is compared.
    int dumpRow = 0, dumpCol = 0, timeLimit = 0;
};

TEST(ScreenReading, HeaderAndRowRules) {
    const std::string map = rows(32);
    // Expected numbers come from the item rules: 2.5 and 3.5 round to 2 and 4, &24 is octal for
    // 20, and 2D+1 is 2 * 10 = 20. The limits are 16 bits for the three small numbers and 32 bits
    // for the checksum, so 40000 overflows in the time limit while 2147483648 is the first
    // checksum too large. A bare LF ends neither an item nor a row, so a file with only those runs
    // out early.
    const std::vector<HeaderCase> cases = {
        {"one line, commas", blankSum + ",5,20,100" + crlf + map, 0, 5, 20, 100},
        {"two lines, blanks", blankSum + crlf + "5 20 100" + crlf + map, 0, 5, 20, 100},
        {"comma and blank", blankSum + crlf + "5, 20, 100" + crlf + map, 0, 5, 20, 100},
        {"blank and comma", blankSum + crlf + "5 ,20 ,  100   " + crlf + map, 0, 5, 20, 100},
        {"each number on its own line",
         blankSum + crlf + "5" + crlf + "20" + crlf + "100" + crlf + map, 0, 5, 20, 100},
        {"leading blanks", "   " + blankSum + crlf + "  5,  20,100" + crlf + map, 0, 5, 20, 100},
        {"halves go to the even neighbour", blankSum + crlf + "2.5,3.5,100" + crlf + map, 0, 2, 4,
         100},
        {"letters give 0", blankSum + crlf + "abc,20,100" + crlf + map, 0, 0, 20, 100},
        {"an empty item gives 0", blankSum + crlf + ",20,100" + crlf + map, 0, 0, 20, 100},
        {"reading stops at a stray character", blankSum + "x9" + crlf + "5,20,100q" + crlf + map, 0,
         5, 20, 100},
        {"hexadecimal", inBase(blankSum, "&H%X") + crlf + "&h5,&H14,&H64" + crlf + map, 0, 5, 20,
         100},
        {"octal both ways", inBase(blankSum, "&O%o") + crlf + "&5,&24,&o144" + crlf + map, 0, 5, 20,
         100},
        {"exponents E and D", blankSum + crlf + "0.5E1,2D+1,1e2" + crlf + map, 0, 5, 20, 100},
        {"a LF inside an item is ignored, and a CR after it dropped",
         blankSum.substr(0, 2) + "\n\r" + blankSum.substr(2) + crlf + "5,2\n0,100" + crlf + map, 0,
         5, 20, 100},
        {"NUL and tab dropped",
         blankSum.substr(0, 1) + '\0' + blankSum.substr(1) + crlf + "5,2\t0,100" + crlf + map, 0, 5,
         20, 100},
        {"40000 in the time limit", blankSum + crlf + "5,20,40000" + crlf + map, error::overflow},
        {"-32769 in the dump row", blankSum + crlf + "-32769,20,100" + crlf + map, error::overflow},
        {"a checksum beyond 32 bits", "2147483648" + crlf + "5,20,100" + crlf + map,
         error::overflow},
        {"a comma behind the fourth number", blankSum + crlf + "5,20,100," + crlf + map,
         error::illegalFunctionCall},
        {"an empty file", "", error::inputPastEnd},
        {"blanks only", "     ", error::inputPastEnd},
        {"the file ends before the fourth number", blankSum + crlf + "5,20,   ",
         error::inputPastEnd},
        {"ends after row 31 with its line end", blankSum + crlf + "5,20,100" + crlf + rows(31),
         error::inputPastEnd},
        {"ends after row 31 without its line end",
         blankSum + crlf + "5,20,100" + crlf + rows(30) + blankRow, error::inputPastEnd},
        {"row 32 without a line end", blankSum + crlf + "5,20,100" + crlf + rows(31) + blankRow, 0,
         5, 20, 100},
        {"anything after row 32 is not read",
         blankSum + crlf + "5,20,100" + crlf + map + "junk" + crlf, 0, 5, 20, 100},
        {"byte 26 inside row 20",
         blankSum + crlf + "5,20,100" + crlf + rows(19) + "    \x1a" + blankRow + crlf + rows(12),
         error::inputPastEnd},
        {"a row of 41 characters", blankSum + crlf + "5,20,100" + crlf + rows(31) + blankRow + "X",
         0, 5, 20, 100},
        {"a row of 38 characters",
         blankSum + crlf + "5,20,100" + crlf + rows(31, blankRow.substr(2)) + blankRow,
         error::illegalFunctionCall},
        {"bare LF line ends", blankSum + "\n5,20,100\n" + rows(32, blankRow, "\n"),
         error::inputPastEnd},
        {"a different checksum", "1" + crlf + "5,20,100" + crlf + map, -1, 5, 20, 100},
    };
    for (const HeaderCase& c : cases) {
        SCOPED_TRACE(c.what);
        Outcome o = read(c.bytes);
        EXPECT_EQ(o.error, c.error);
        // A checksum mismatch (-1) still delivers a parsed header, so its numbers are compared
        // too.
        if (c.error <= 0) {
            ASSERT_TRUE(o.header);
            EXPECT_EQ(o.header->dumpRow, c.dumpRow);
            EXPECT_EQ(o.header->dumpCol, c.dumpCol);
            EXPECT_EQ(o.header->timeLimit, c.timeLimit);
        }
    }
}

TEST(ScreenReading, NumberItems) {
    // Reading keeps the longest start that makes a number: "1.5.5" is 1.5 and rounds to 2, "&18"
    // stops at the 8 and gives octal 1, and "1E+" drops its unfinished exponent. Halves go to the
    // even neighbour, so "25E-1" is 2. The values are doubles because no range is applied at this
    // stage: "1E999" comes back as HUGE_VAL.
    const std::vector<std::pair<std::string, double>> cases = {
        {"2.5", 2},     {"3.5", 4},     {"-2.5", -2},  {"-3.5", -4},
        {"0.5", 0},     {".51", 1},     {"abc", 0},    {"", 0},
        {"+7", 7},      {"1.5.5", 2},   {"12a3", 12},  {"1E2", 100},
        {"1d2", 100},   {"1E", 1},      {"1E+", 1},    {"25E-1", 2},
        {"E5", 0},      {"&H1F", 31},   {"&hff", 255}, {"&H", 0},
        {"&O17", 15},   {"&17", 15},    {"&18", 1},    {"&x1", 0},
        {"\n1\t2", 12}, {"1\n\r2", 12}, {"--1", 0},    {"1E999", HUGE_VAL},
    };
    for (const auto& [text, value] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(itemValue(text), value);
    }
}

// A map row with the given glyphs at the given columns.
std::string rowWith(std::initializer_list<std::pair<int, char>> glyphs, std::size_t length = 40) {
    std::string row(length, ' ');
    // Columns count from 0 and must lie below length, as nothing checks them here.
    for (auto [col, g] : glyphs) row[static_cast<std::size_t>(col)] = g;
    return row;
}

// The checksum of 0 does no harm, because parseScreen does not compare it with the map. Rows 2 to
// 32 stay blank, so a change in the sum comes from row1 alone.
ScreenText screenOf(const std::string& row1) {
    return parseScreen("0" + crlf + "1,0,9" + crlf + row1 + crlf + rows(31));
}

TEST(ScreenReading, SumTakesCharacters1To39WithTheAddend) {
    std::int32_t blank = mapSum(screenOf(blankRow));
    EXPECT_EQ(std::to_string(blank), blankSum);
    // Column 39 is the 40th character, which the sum leaves out.
    EXPECT_EQ(mapSum(screenOf(rowWith({{39, 'X'}}))), blank);
    // The addend counts once per character whatever the glyph, so only the codes differ: 88 - 32 =
    // 56.
    EXPECT_EQ(mapSum(screenOf(rowWith({{0, 'X'}}))), blank + ('X' - ' '));
    // The glyph must count as an unsigned byte: 255 adds 223 over a blank, where a signed char of
    // -1 would take 33 away.
    EXPECT_EQ(mapSum(screenOf(rowWith({{38, char(255)}}))), blank + (255 - ' '));
    // Exactly 39 characters pass the sum (the row fails only when drawn).
    EXPECT_EQ(mapSum(screenOf(blankRow.substr(1))), blank);
}

TEST(ScreenReading, ErrorsTellWhereReadingStopped) {
    std::string bytes = blankSum + crlf + "5,20,100" + crlf + rows(19) + "  \x1a" + crlf;
    try {
        parseScreen(bytes);
        FAIL() << "loaded";
    } catch (const ScreenFileError& e) {
        EXPECT_EQ(e.number, error::inputPastEnd);
        EXPECT_EQ(e.place.line, 22);  // row 20 is line 22; the file ends inside it
        // Two blanks stand before byte 26, which ends the file at the third column.
        EXPECT_EQ(e.place.column, 3);
        // The two blanks already count as row 20, so the first row missing is 21.
        EXPECT_EQ(e.reason, "the file ends before row 21");
    }
    // The short row passes the parser; only the sum below refuses it.
    ScreenText s = parseScreen("0" + crlf + "1,0,9" + crlf + rows(6) + "short" + crlf + rows(25));
    try {
        mapSum(s);
        FAIL() << "summed";
    } catch (const ScreenFileError& e) {
        EXPECT_EQ(e.number, error::illegalFunctionCall);
        EXPECT_EQ(e.place.line, 9);
        EXPECT_EQ(e.place.column, 6);
    }
}

TEST(ScreenReading, RowsKeepWhatTheFileHolds) {
    // The NUL is added as a char because a string literal would end at it. It is dropped from the
    // row, while a LF and the CR right after it are kept; a CR on its own ends row 2.
    ScreenText s = parseScreen("0" + crlf + "1,0,9" + crlf + "ab\ncd\n\ref" + '\0' + "g\r\n" +
                               "\x01\r" + "second\r\n" + rows(30));
    EXPECT_EQ(s.map[1], "ab\ncd\n\refg");
    EXPECT_EQ(s.map[2], "\x01");
    EXPECT_EQ(s.map[3], "second");
    EXPECT_EQ(s.map[32], blankRow);
}

TEST(ScreenReading, ItemsCountOverAll40Columns) {
    ScreenMap map;
    for (auto& row : map) row = blankRow;
    EXPECT_EQ(itemCount(map), 0);
    // Column 39 counts here although the checksum skips it.
    map[1][39] = char(153);
    map[32][39] = char(154);
    map[7][0] = char(153);
    map[7] += char(154);  // the 41st character is never used
    map[9] = "\x99";      // a short row counts what it has
    // One item each in rows 1, 7, 9 and 32.
    EXPECT_EQ(itemCount(map), 4);
}

TEST(ScreenReading, DumpPointMustLieInTheMap) {
    const std::vector<std::pair<std::string, bool>> cases = {
        {"1,0", true},   {"32,39", true}, {"0,5", false},
        {"33,5", false}, {"5,-1", false}, {"5,40", false},
    };
    for (const auto& [dump, good] : cases) {
        SCOPED_TRACE(dump);
        // Parsing stays outside the expectations below: a point off the map is read without
        // complaint, and only checkDumpPoint refuses it.
        ScreenText s = parseScreen("0" + crlf + dump + ",9" + crlf + rows(32));
        if (good)
            EXPECT_NO_THROW(checkDumpPoint(s));
        else
            EXPECT_THROW(checkDumpPoint(s), GameError);
    }
}

}  // namespace
