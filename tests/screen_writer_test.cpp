// SPDX-License-Identifier: GPL-2.0-or-later
// The writer's bytes are read by a model of an xterm: each case checks the
// screen a player would see, and how few bytes it took to get there.
#include "device/backend/terminal/screen_writer.h"

#include <gtest/gtest.h>

#include <string>

#include "device/cp437.h"
#include "vterm_screen.h"

namespace {

using Seen = VtermScreen::Seen;

const Seen greyOnBlack{U' ', 7, 0};

// Every cell of the terminal as the model holds it: its glyph's picture and
// its colours as a sixteen-colour terminal shows them.
void expectShowsTheModel(const VtermScreen& terminal, const TextScreen& text) {
    int wrong = 0;
    for (int row = 1; row <= 25; ++row)
        for (int col = 1; col <= 80; ++col) {
            const Cell& cell = text.cell(row, col);
            Look look = lookOf(cell, Palette::sixteen);
            PairColours colours = pairColours(look.pair);
            Seen want{cp437ToUnicode(cell.glyph),
                      colours.fg,
                      colours.bg,
                      look.bold,
                      look.blink,
                      look.reverse};
            Seen got = terminal.at(row, col);
            if (got != want && ++wrong <= 5)
                ADD_FAILURE() << "row " << row << ", column " << col << " shows U+" << std::hex
                              << unsigned(got.ch) << " in " << std::dec << got.fg << " on "
                              << got.bg << ", not U+" << std::hex << unsigned(want.ch) << " in "
                              << std::dec << want.fg << " on " << want.bg;
        }
    EXPECT_EQ(wrong, 0) << "cells wrong";
}

// Another program's leavings: text in colours the game never uses.
const char* const leftovers = "\x1b[31;45;1m\x1b[3;1Hleft by the shell\x1b[25;70Hpress a key";

class WriterOnAnXterm : public ::testing::Test {
  protected:
    WriterOnAnXterm() { writer.setSize(25, 80); }
    // The bytes of one update, as the terminal receives them.
    std::string update() {
        std::string bytes = writer.update(text, caret);
        terminal.feed(bytes);
        return bytes;
    }

    ScreenWriter writer{xtermCodes(), Palette::sixteen};
    TextScreen text{25, false};
    Caret caret;
    VtermScreen terminal{25, 80};
};

TEST_F(WriterOnAnXterm, TheFirstUpdateShowsTheScreenOnGreyAndBlackAndTheNextSendsNothing) {
    terminal.feed(leftovers);
    text.setColor(14, 0);
    text.locate(3, 5);
    text.print("AB");
    std::string bytes = update();
    expectShowsTheModel(terminal, text);
    // Yellow is the terminal's colour 11; whatever the shell left is gone.
    EXPECT_EQ(terminal.at(3, 5), (Seen{U'A', 11, 0}));
    EXPECT_EQ(terminal.at(3, 7), greyOnBlack);
    EXPECT_EQ(terminal.at(25, 70), greyOnBlack);
    EXPECT_FALSE(terminal.cursorVisible());
    // The default colours, a clear, one move, one colour, two letters and the
    // cursor hidden.
    EXPECT_LE(bytes.size(), 48u) << bytes;
    EXPECT_EQ(update(), "");
}

TEST_F(WriterOnAnXterm, ATickingClockCostsItsChangedDigitsAndAShortStepBack) {
    text.setColor(14, 0);
    text.locate(22, 60);
    text.printNumber(116);
    update();
    struct Tick {
        double shown;
        std::size_t budget;  // bytes at most
    };
    const Tick ticks[] = {
        {115, 3},                      // two steps back over the blank after the 6, and the 5
        {114, 2}, {109, 4}, {109, 0},  // the same digits printed again
        {99, 6},                       // three digits become two and a blank
    };
    for (const Tick& t : ticks) {
        SCOPED_TRACE(t.shown);
        text.locate(22, 60);
        text.printNumber(t.shown);
        EXPECT_LE(update().size(), t.budget);
        expectShowsTheModel(terminal, text);
    }
}

TEST_F(WriterOnAnXterm, ColoursAndAttributesChangeOnlyWhenACellNeedsIt) {
    update();
    text.locate(1, 1);
    text.setColor(12, 1);
    text.print("a");
    text.setColor(28, 1);  // blinking 12
    text.print("b");
    text.setColor(7, 0);
    text.print("c");
    std::string bytes = update();
    expectShowsTheModel(terminal, text);
    // Light red on blue are the terminal's 9 and 4; blink goes only with every
    // attribute, so grey on black is set again after it.
    EXPECT_EQ(terminal.at(1, 1), (Seen{U'a', 9, 4}));
    EXPECT_EQ(terminal.at(1, 2), (Seen{U'b', 9, 4, false, true}));
    EXPECT_EQ(terminal.at(1, 3), (Seen{U'c', 7, 0}));
    EXPECT_EQ(terminal.at(1, 4), greyOnBlack);
    // A move, two colours, blink, the reset and two colours again: no colour
    // is sent twice.
    EXPECT_LE(bytes.size(), 40u) << bytes;
}

TEST_F(WriterOnAnXterm, ACellAFewColumnsOnIsReachedByWritingTheCellsBetween) {
    update();
    text.locate(5, 1);
    text.print("abcdef");
    update();
    text.locate(5, 1);
    text.print("Xbc");  // the cursor stands after f
    text.locate(5, 10);
    text.print("Y");
    // Two moves and two letters: the unchanged cells between are not sent.
    EXPECT_LE(update().size(), 16u);
    text.locate(5, 12);
    text.print("Z");  // one blank between Y and Z, in the same colours
    EXPECT_LE(update().size(), 2u);
    expectShowsTheModel(terminal, text);
    EXPECT_EQ(terminal.text(5, 1, 13), "Xbcdef   Y Z ");
}

TEST_F(WriterOnAnXterm, TheCaretShowsTheCursorWhereItStands) {
    update();
    caret = {true, 10, 7};
    update();
    EXPECT_TRUE(terminal.cursorVisible());
    EXPECT_EQ(terminal.cursorRow(), 10);
    EXPECT_EQ(terminal.cursorCol(), 7);
    caret.col = 8;
    EXPECT_LE(update().size(), 1u);  // one column on: the blank between is written
    EXPECT_EQ(terminal.cursorCol(), 8);
    caret.visible = false;
    update();
    EXPECT_FALSE(terminal.cursorVisible());
    expectShowsTheModel(terminal, text);
}

TEST_F(WriterOnAnXterm, AForgottenScreenIsDrawnWholeOverWhateverAnotherProgramLeft) {
    text.locate(2, 2);
    text.print("q");
    update();
    terminal.feed(leftovers);
    writer.forget();
    update();
    expectShowsTheModel(terminal, text);

    // The farewell leaves the shell its own colours and the cursor on the
    // bottom line.
    terminal.feed(writer.farewell());
    EXPECT_TRUE(terminal.cursorVisible());
    EXPECT_EQ(terminal.cursorRow(), 25);
    EXPECT_EQ(terminal.cursorCol(), 1);
    terminal.feed("$");
    EXPECT_EQ(terminal.at(25, 1), (Seen{U'$', -1, -1}));
}

TEST(WriterOnAnOddTerminal, ATerminalThatClearsInItsOwnColoursHasEveryCellDrawn) {
    TerminalCodes codes = xtermCodes();
    // Cleared in the terminal's own colours, with the colours set kept
    // (saved and restored around a clear in the default ones).
    codes.clear =
        "\x1b[H\x1b"
        "7\x1b[m\x1b[2J\x1b"
        "8";
    codes.clearsInColour = false;
    ScreenWriter writer(codes, Palette::sixteen);
    writer.setSize(25, 80);
    TextScreen text(25, false);
    VtermScreen terminal(25, 80);
    terminal.feed(leftovers);
    std::string bytes = writer.update(text, Caret{});
    terminal.feed(bytes);
    expectShowsTheModel(terminal, text);
    // Every cell once, and a move to each row.
    EXPECT_LE(bytes.size(), 80u * 25 + 25 * 8 + 64);
}

// The program's own words (a replay's speed) go to the terminal's title and,
// in a terminal taller than the screen, to the row below it, never over the
// screen; changed, they cost their own bytes alone; the title set aside is
// put back at the end.
TEST(WriterOnAnXtermTaller, TheTitleAndTheRowBelowTellTheProgramsWords) {
    ScreenWriter writer{xtermCodes(), Palette::sixteen};
    writer.setSize(27, 90);
    VtermScreen terminal(27, 90);
    TextScreen text(25, false);
    text.locate(25, 1);
    text.printPlain("the game's last row");
    writer.setTitle("GARVOLK: replay ×1");
    writer.setBelow("replay ×1");
    terminal.feed(writer.update(text, Caret{}));
    EXPECT_EQ(terminal.title(), "GARVOLK: replay ×1");
    // The screen stands at rows 2 to 26, columns 6 to 85; the words below it.
    EXPECT_EQ(terminal.text(26, 6, 19), "the game's last row");
    EXPECT_EQ(terminal.text(27, 6, 10), "replay ×1 ");
    EXPECT_EQ(terminal.at(27, 6), (Seen{U'r', 7, 0}));
    writer.setTitle("GARVOLK: replay ×¼, paused");
    writer.setBelow("replay ×¼, paused");
    std::string bytes = writer.update(text, Caret{});
    terminal.feed(bytes);
    EXPECT_EQ(terminal.title(), "GARVOLK: replay ×¼, paused");
    EXPECT_EQ(terminal.text(27, 6, 18), "replay ×¼, paused ");
    EXPECT_EQ(terminal.text(26, 6, 19), "the game's last row");
    EXPECT_LE(bytes.size(), 40u + 80u + 16u) << bytes;
    EXPECT_EQ(writer.update(text, Caret{}), "");
    EXPECT_NE(writer.farewell().find("\x1b[23;0t"), std::string::npos);

    // A terminal of the screen's own height has no row below: the screen's
    // last row keeps what the game wrote there.
    ScreenWriter fitting{xtermCodes(), Palette::sixteen};
    fitting.setSize(25, 80);
    VtermScreen exact(25, 80);
    fitting.setBelow("replay ×2");
    exact.feed(fitting.update(text, Caret{}));
    EXPECT_EQ(exact.text(25, 1, 19), "the game's last row");
}

TEST(WriterOnAnOddTerminal, ATerminalThatScrollsOnItsLastCellNeverHasItWritten) {
    TerminalCodes codes = xtermCodes();
    codes.lastCellScrolls = true;
    ScreenWriter writer(codes, Palette::mono);
    writer.setSize(25, 80);
    TextScreen text(25, false);
    text.locate(1, 1);
    text.printPlain("top");
    text.locate(25, 79);
    text.printPlain("yz");
    VtermScreen terminal(25, 80);
    terminal.feed(writer.update(text, Caret{}));
    EXPECT_EQ(terminal.text(1, 1, 3), "top");
    EXPECT_EQ(terminal.text(25, 79, 2), "y ");
    // Without colours the terminal's own stay.
    EXPECT_EQ(terminal.at(25, 79), (Seen{U'y', -1, -1}));
}

}  // namespace
