// SPDX-License-Identifier: GPL-2.0-or-later
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "device/backend/terminal/entry_codes.h"
#include "device/backend/terminal/keys.h"
#include "device/backend/terminal/palette.h"
#include "device/backend/terminal/terminal_size.h"
#include "device/backend/terminal/terminal_type.h"
#include "device/cp437.h"

// The key codes curses reports, without its macros that would rename
// functions of the standard library.
#define NCURSES_NOMACROS
#include <curses.h>
#include <term.h>

namespace {

// Checks the translations between a terminal and the PC screen and keyboard: curses keys and typed
// characters to key strings, cells to colour pairs and attributes, terminal types to a verdict and
// control strings, and a cursor report to a size. Many tests walk a table of inputs and expected
// results through one function. Two change state of the whole process, the limit on open files and
// curses' current terminal, and put it back before they end. An extended key is a zero byte and a
// scan code, built from a character list because a C string would end at the zero.
std::string scan(int code) {
    return std::string{'\0', char(code)};
}

TEST(TerminalKeys, KeyCodesBecomeTheirPcScanCodes) {
    const std::vector<std::pair<int, std::string>> cases = {
        {KEY_UP, scan(72)},    {KEY_LEFT, scan(75)},  {KEY_RIGHT, scan(77)}, {KEY_DOWN, scan(80)},
        {KEY_HOME, scan(71)},  {KEY_END, scan(79)},   {KEY_IC, scan(82)},    {KEY_DC, scan(83)},
        {KEY_PPAGE, scan(73)}, {KEY_NPAGE, scan(81)}, {KEY_F(1), scan(59)},  {KEY_F(10), scan(68)},
        {KEY_ENTER, "\r"},     {KEY_BACKSPACE, "\b"},
    };
    for (const auto& [code, key] : cases) EXPECT_EQ(keyFromKeyCode(code), key) << code;
    // The function keys run without a break, F1 as 58 + 1 = 59 up to F10 as 68, so a loop covers
    // those the table leaves out.
    for (int f = 1; f <= 10; ++f) EXPECT_EQ(keyFromKeyCode(KEY_F(f)), scan(58 + f)) << "F" << f;
}

TEST(TerminalKeys, OtherKeysAreExtendedKeysTheGameDoesNotKnow) {
    // These are the scan codes the test above expects for known keys. A key outside that set must
    // not be mistaken for one of them.
    const std::set<int> meaningful = {59, 60, 61, 62, 63, 64, 65, 66, 67, 68,
                                      71, 72, 73, 75, 77, 79, 80, 81, 82, 83};
    // KEY_MAX + 40 lies beyond the codes curses names, so a code of no known key is covered too.
    for (int code : {KEY_F(11), KEY_F(30), KEY_SLEFT, KEY_SRIGHT, KEY_MOUSE, KEY_A1, KEY_BTAB,
                     KEY_SHOME, KEY_MAX + 40}) {
        std::string key = keyFromKeyCode(code);
        // This has to stop the test on failure, since key[1] is read below.
        ASSERT_EQ(key.size(), 2u) << code;
        EXPECT_EQ(key[0], '\0') << code;
        // The byte is compared unsigned: as a signed char, a scan code above 127 would turn
        // negative.
        EXPECT_FALSE(meaningful.count(std::uint8_t(key[1]))) << code;
    }
}

TEST(TerminalKeys, TypedCharactersBecomeBytes) {
    // Both 127 and 8 count as backspace, and a line feed as Enter. The pictures ☺ and ⌂ stand in
    // code page 437 at 1 and 127, outside the upper half, and 中 has no place there, so these three
    // type nothing.
    const std::vector<std::pair<char32_t, std::string>> cases = {
        {U'a', "a"},    {U'~', "~"},         {U'\r', "\r"}, {U'\n', "\r"}, {127, "\b"},
        {8, "\b"},      {27, "\x1b"},        {9, "\t"},     {0, scan(3)},  {U'é', "\x82"},
        {U'▒', "\xb1"}, {U'\u00a0', "\xff"}, {U'☺', ""},    {U'⌂', ""},    {U'中', ""},
    };
    for (const auto& [character, key] : cases)
        EXPECT_EQ(keyFromCharacter(character), key) << std::uint32_t(character);
}

// Goes through the upper half of the code page and back, which fails if two bytes share a
// character or one has no way back.
TEST(TerminalKeys, EveryUpperPictureTypesItsOwnByte) {
    for (int byte = 128; byte < 256; ++byte)
        EXPECT_EQ(keyFromCharacter(cp437ToUnicode(std::uint8_t(byte))), std::string(1, char(byte)))
            << byte;
}

TEST(TerminalPalette, PcColoursInCursesOrder) {
    // black blue green cyan red magenta brown grey, then the bright ones
    const std::vector<int> curses = {
        COLOR_BLACK,     COLOR_BLUE,        COLOR_GREEN,      COLOR_CYAN,
        COLOR_RED,       COLOR_MAGENTA,     COLOR_YELLOW,     COLOR_WHITE,
        COLOR_BLACK + 8, COLOR_BLUE + 8,    COLOR_GREEN + 8,  COLOR_CYAN + 8,
        COLOR_RED + 8,   COLOR_MAGENTA + 8, COLOR_YELLOW + 8, COLOR_WHITE + 8};
    // The two orders swap the bits for red and blue: PC blue is 1 and curses blue 4, while PC red
    // is 4 and curses red 1. Green is 2 in both, and bright adds 8 in both.
    for (int pc = 0; pc < 16; ++pc) EXPECT_EQ(cursesColour(pc), curses[std::size_t(pc)]) << pc;
}

TEST(TerminalPalette, EveryCellGetsAPairOfItsOwnColours) {
    for (Palette palette : {Palette::sixteen, Palette::eight}) {
        std::set<std::pair<int, int>> seen;
        for (int fg = 0; fg < 16; ++fg) {
            for (int bg = 0; bg < 8; ++bg) {
                for (bool blink : {false, true}) {
                    Cell cell{65, std::uint8_t(fg), std::uint8_t(bg), blink};
                    Look look = lookOf(cell, palette);
                    // A negative pair must not reach pairColours, so the test stops here.
                    ASSERT_GE(look.pair, 0);
                    PairColours colours = pairColours(look.pair);
                    // With eight colours a bright foreground is its dark one in bold: 12 is shown
                    // as 4 with bold set.
                    int shownFg = palette == Palette::sixteen ? fg : fg & 7;
                    EXPECT_EQ(colours.fg, cursesColour(shownFg)) << fg << " on " << bg;
                    EXPECT_EQ(colours.bg, cursesColour(bg)) << fg << " on " << bg;
                    EXPECT_EQ(look.bold, palette == Palette::eight && fg >= 8);
                    EXPECT_EQ(look.blink, blink);
                    EXPECT_FALSE(look.reverse);
                    // Blink is left out of the key, so both blink values add the same entry. That
                    // leaves 16 * 8 = 128, made of 128 pairs with sixteen colours, or 64 pairs
                    // with and without bold with eight.
                    seen.insert({look.pair, look.bold});
                }
            }
        }
        EXPECT_EQ(seen.size(), 128u);  // no two colour combinations look alike
    }
    // Curses keeps pair 0 for white on black, so the PC's grey on black has to land there.
    EXPECT_EQ(lookOf(Cell{65, 7, 0, false}, Palette::eight).pair, 0);
}

// The cells are grey on black, bright white on black and blinking, and black on grey. The last has
// a background but no bright foreground, so it is reversed and not bold.
TEST(TerminalPalette, WithoutColoursBrightIsBoldAndABackgroundIsReverse) {
    Look plain = lookOf(Cell{65, 7, 0, false}, Palette::mono);
    Look bright = lookOf(Cell{65, 15, 0, true}, Palette::mono);
    Look backed = lookOf(Cell{65, 0, 7, false}, Palette::mono);
    EXPECT_TRUE(!plain.bold && !plain.reverse && plain.pair == 0);
    EXPECT_TRUE(bright.bold && bright.blink && !bright.reverse);
    EXPECT_TRUE(backed.reverse && !backed.bold);
}

// A terminal that cannot place the cursor, or one of no known type, is no
// terminal to play on.
TEST(TerminalType, OnlyATerminalThatPlacesTheCursorCanShowTheGame) {
    for (const char* type : {"xterm", "xterm-256color", "screen", "linux", "vt100"})
        EXPECT_TRUE(typeTrouble(type).empty()) << type;
    // An unset TERM arrives as a null pointer. The cast gives the list one element type, which a
    // bare nullptr would break.
    for (const char* type : {"dumb", "no-such-terminal", "", static_cast<const char*>(nullptr)})
        EXPECT_FALSE(typeTrouble(type).empty()) << (type ? type : "(none)");
}

// With no file left to open, the description cannot be read: the player is
// told that, not that the terminal cannot place the cursor.
TEST(TerminalType, ADescriptionThatCannotBeReadForWantOfFilesSaysSo) {
    rlimit before = {};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &before), 0);
    // open returns the lowest free descriptor, so all below it are taken. If 0 to 2 are in use it
    // returns 3, and a limit of 3 leaves no number for another file.
    int lowestFree = open("/dev/null", O_RDONLY);
    ASSERT_GE(lowestFree, 0);
    close(lowestFree);
    rlimit none = before;
    // Only the soft limit is lowered, because an ordinary process may raise that again up to the
    // hard one.
    none.rlim_cur = rlim_t(lowestFree);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &none), 0);
    std::string trouble = typeTrouble("xterm");
    // The limit goes back before the result is checked, so a failed check cannot leave later tests
    // without files.
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &before), 0);
    EXPECT_EQ(trouble,
              "a terminal whose description cannot be read (TERM=xterm): too many open files");
    // The failure must not be remembered once files can be opened again.
    EXPECT_EQ(typeTrouble("xterm"), "");
}

TEST(TerminalEntry, PaddingMarksAreTakenOutAndNothingElse) {
    // A mark needs a number, which may have a decimal part and be followed by * or /. Parameters
    // such as %p1%d stay for the later cursor move.
    const std::pair<const char*, const char*> cases[] = {
        {"\033[H\033[J$<50>", "\033[H\033[J"},
        {"\033[1m$<2>", "\033[1m"},
        {"$<5*/>\033[m$<2.5>x", "\033[mx"},
        {"\033[%i%p1%d;%p2%dH$<5>", "\033[%i%p1%d;%p2%dH"},
        // No mark: kept as it is.
        {"$5", "$5"},
        {"$<>", "$<>"},
        {"$<x>", "$<x>"},
        {"$<5", "$<5"},
        {"a$", "a$"},
    };
    for (auto [raw, sent] : cases) EXPECT_EQ(withoutPadding(raw), sent) << raw;
}

// A VT100's entry pads nearly every string; none of it reaches the screen.
TEST(TerminalEntry, AVt100sStringsAreSentWithoutTheirPadding) {
    TERMINAL* before = cur_term;
    int found = 0;
    int fd = open("/dev/null", O_WRONLY);
    // With a place for the error code, setupterm returns on failure; with a null pointer there it
    // would end the whole test program.
    ASSERT_EQ(setupterm("vt100", fd, &found), OK);
    TerminalCodes codes = entryCodes();
    Palette palette = entryPalette();
    std::string farewell = entryString("sgr0");
    // set_curterm returns the terminal it replaces, here the VT100, which is then freed. The
    // strings have to be fetched before this, while that entry is current.
    del_curterm(set_curterm(before));
    close(fd);
    for (const std::string& sent : {codes.clear, codes.normal, codes.bold, codes.blink,
                                    codes.reverse, codes.moveTo(4, 9), farewell})
        EXPECT_EQ(sent.find("$<"), std::string::npos) << sent;
    EXPECT_EQ(codes.clear, "\033[H\033[J");
    // Rows and columns are counted from 0 here and from 1 in the sequence, so 4 and 9 are sent as
    // 5 and 10.
    EXPECT_EQ(codes.moveTo(4, 9), "\033[5;10H");
    EXPECT_EQ(palette, Palette::mono);
}

TEST(TerminalSize, ACursorReportGivesTheSize) {
    // A report is escape, [, rows, ;, columns, R. Zero, missing or overlong numbers and a report
    // cut short give no size, while bytes ahead of a whole report are skipped.
    const std::pair<const char*, std::optional<TerminalSize>> cases[] = {
        {"\033[25;80R", TerminalSize{25, 80}},
        {"\033[50;132R", TerminalSize{50, 132}},
        // Keys typed before the answer, and half a sequence.
        {"yy\033[A\033[40;100R", TerminalSize{40, 100}},
        {"\033[\033[30;90R", TerminalSize{30, 90}},
        {"", std::nullopt},
        {"\033[25;80", std::nullopt},
        {"\033[25R", std::nullopt},
        {"\033[0;80R", std::nullopt},
        {"\033[;80R", std::nullopt},
        {"\033[99999999999;80R", std::nullopt},
    };
    for (auto [bytes, size] : cases) EXPECT_EQ(sizeFromCursorReport(bytes), size) << bytes + 1;
}

}  // namespace
