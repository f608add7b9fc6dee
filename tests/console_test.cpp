// SPDX-License-Identifier: GPL-2.0-or-later
#include "device/console.h"

#include <gtest/gtest.h>

#include "device/backend/scripted/scripted_machine.h"
#include "device/devices.h"
#include "device/error.h"
#include "device/key_buffer.h"
#include "device/keys.h"

namespace {

struct Console : ::testing::Test {
    ScriptedMachine machine;
    Console() { installDevices(machine); }
    std::string row(int r, int from, int length) {
        return devices().text.rowText(r).substr(std::size_t(from - 1), std::size_t(length));
    }
    int bells() const {
        int rung = 0;
        for (const ScriptedMachine::Sound& s : machine.sounds()) rung += s.hz == 800;
        return rung;
    }
};

TEST_F(Console, APromptWithAndWithoutTheMark) {
    machine.type("yes\r");
    EXPECT_EQ(lineInput("Again", true), "yes");
    EXPECT_EQ(row(1, 1, 10), "Again? yes");
    EXPECT_EQ(devices().text.cursorRow(), 2);
    machine.type("  \"a,b\"  \r");
    EXPECT_EQ(lineInput("Name:", false), "a,b");
    EXPECT_EQ(row(2, 1, 14), "Name:  \"a,b\"  ");
}

TEST_F(Console, ARejectedEntryIsAskedAgain) {
    machine.type("no, thanks\rno\r");
    EXPECT_EQ(lineInput("Play", true), "no");
    EXPECT_EQ(row(1, 1, 16), "Play? no, thanks");
    EXPECT_EQ(row(2, 1, 15), "Redo from start");
    EXPECT_EQ(row(3, 1, 8), "Play? no");
    EXPECT_EQ(devices().text.cursorRow(), 4);
}

// A line whose last glyph stands in column 80 leaves the cursor pending there,
// and Enter gives one line end: a refused entry's "Redo from start" stands on
// the very next row, at the bottom of the screen as in the middle.
TEST_F(Console, ALineEndingInColumn80GetsOneLineEnd) {
    // As the dog ending asks, with no mark: the answer fills columns 27 to 80.
    const std::string typed = "a," + std::string(52, 'x');
    for (int top : {10, 24}) {
        SCOPED_TRACE(top);
        cls();
        devices().text.locate(top, 1);
        machine.type(typed + "\rno\r");
        EXPECT_EQ(lineInput("Do you wish to play again?", false), "no");
        // At the bottom the line end moves the screen up, once for each line.
        const int shown = top == 24 ? 21 : top;
        EXPECT_EQ(row(shown, 1, 80), "Do you wish to play again?" + typed);
        EXPECT_EQ(row(shown + 1, 1, 16), "Redo from start ");
        EXPECT_EQ(row(shown + 2, 1, 29), "Do you wish to play again?no ");
        EXPECT_EQ(devices().text.cursorRow(), shown + 3);
        EXPECT_EQ(devices().text.cursorCol(), 1);
    }
}

TEST_F(Console, EditingShowsOnTheScreenAndRefusedKeysRing) {
    const std::string bs(1, '\b');
    machine.keys(
        {"a", "b", "c", ScriptedMachine::left(), bs, ScriptedMachine::extended(scanF1), "\r"});
    EXPECT_EQ(lineInput("", false), "ac");
    EXPECT_EQ(row(1, 1, 4), "ac  ");
    EXPECT_EQ(bells(), 1);  // F1 was refused
    EXPECT_FALSE(devices().caret.visible);
}

// Bells asked for one after another each ring, queued behind the one before
// while the game goes on.
TEST_F(Console, EveryBellRings) {
    const std::string f1 = ScriptedMachine::extended(scanF1);
    machine.keys({f1, f1, f1, "y", "\r"});
    const double began = machine.clock();
    EXPECT_EQ(lineInput("Again", true), "y");
    EXPECT_EQ(bells(), 3);
    EXPECT_LT(machine.clock() - began, 0.25);  // no bell made the game wait
    machine.advance(1);
    print("\a\a\a\a\a");  // five cells of glyph 7
    EXPECT_EQ(bells(), 8);
}

// A paste far past the 255 characters an entry holds: the refused keys ring
// no queue of bells, so Enter is taken at once.
TEST_F(Console, APastePastTheLimitRingsNoQueueOfBells) {
    machine.type(std::string(10000, 'x') + "\r");
    double began = machine.clock();
    EXPECT_EQ(lineInput("", false).size(), 255u);
    EXPECT_LT(machine.clock() - began, 1.0);
    EXPECT_LE(bells(), 5);
}

// Keys pasted all at once reach a keyboard that holds fifteen; while a line is
// read it holds a whole line and its Enter, and what the paste held past the
// line is cut to fifteen once the line is read.
TEST_F(Console, APastedLineReachesTheLineInputWhole) {
    const std::string name = "Bartholomew Binsworth";
    machine.paste(name + "\r" + std::string(40, 'x'));
    machine.setBudget(30);
    EXPECT_EQ(lineInput("What is your name", true), name);
    int after = 0;
    while (inkey() == "x") ++after;
    EXPECT_EQ(after, 15);

    struct Case {
        const char* what;
        std::size_t characters;
        std::size_t answer;
        int bells;
    } cases[] = {{"the longest line", 255, 255, 0}, {"a 256th character", 256, 255, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int before = bells();
        // Past 256 keys the paste is dropped, its Enter too: the player's own
        // Enter ends the line.
        machine.paste(std::string(c.characters, 'n') + "\r");
        if (c.characters + 1 > KeyBuffer::duringLine) machine.type("\r");
        EXPECT_EQ(lineInput("", false).size(), c.answer);
        EXPECT_EQ(bells() - before, c.bells);
    }

    // Outside a line read the usual fifteen hold.
    machine.paste(std::string(40, 'y'));
    int kept = 0;
    while (inkey() == "y") ++kept;
    EXPECT_EQ(kept, 15);
}

TEST_F(Console, ALongLineAtTheBottomScrollsWithTheScreen) {
    devices().text.locate(24, 1);
    machine.type(std::string(100, 'x') + "\r");
    EXPECT_EQ(lineInput("? ", false).size(), 100u);
    // The line wraps onto a new bottom row, and Enter's line end moves it up once more.
    EXPECT_EQ(row(22, 1, 4), "? xx");
    EXPECT_EQ(row(23, 1, 23), std::string(22, 'x') + " ");
    EXPECT_EQ(devices().text.cursorRow(), 24);
}

TEST_F(Console, SelectingTheDisplays) {
    devices().text.print("kept");
    screenText();  // already on: nothing changes
    EXPECT_EQ(row(1, 1, 4), "kept");
    EXPECT_THROW(screenGraphics(), GameError);
    machine.setWindowAvailable(true);
    color(14, 2);
    screenGraphics();
    EXPECT_TRUE(graphicsSelected());
    EXPECT_EQ(devices().grid.foreground(), 15);
    screenText();
    EXPECT_EQ(row(1, 1, 4), "    ");
    EXPECT_EQ(devices().text.foreground(), 7);
    EXPECT_EQ(devices().text.background(), 0);
}

TEST(RoundSeconds, NearestWithHalvesToEven) {
    EXPECT_EQ(roundSeconds(101.05), 101);
    EXPECT_EQ(roundSeconds(101.55), 102);
    EXPECT_EQ(roundSeconds(100.5), 100);
    EXPECT_EQ(roundSeconds(101.5), 102);
    EXPECT_EQ(roundSeconds(-0.5), 0);
    EXPECT_EQ(roundSeconds(-1.5), -2);
}

}  // namespace
