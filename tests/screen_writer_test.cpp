// SPDX-License-Identifier: GPL-2.0-or-later
#include "device/backend/terminal/screen_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// Readable stand-ins for the terminal's sequences.
TerminalCodes codes() {
    TerminalCodes c;
    c.clear = "<clear>";
    c.normal = "<normal>";
    c.bold = "<bold>";
    c.blink = "<blink>";
    c.reverse = "<rev>";
    c.left = "\b";
    c.showCursor = "<show>";
    c.hideCursor = "<hide>";
    c.moveTo = [](int row, int col) {
        return "<" + std::to_string(row) + "," + std::to_string(col) + ">";
    };
    c.foreground = [](int colour) { return "<fg" + std::to_string(colour) + ">"; };
    c.background = [](int colour) { return "<bg" + std::to_string(colour) + ">"; };
    c.clearsInColour = true;
    return c;
}

class WriterOnAColourTerminal : public ::testing::Test {
  protected:
    WriterOnAColourTerminal() { writer.setSize(25, 80); }
    std::string update() { return writer.update(text, caret); }

    ScreenWriter writer{codes(), Palette::sixteen};
    TextScreen text{25, false};
    Caret caret;
};

TEST_F(WriterOnAColourTerminal, TheFirstUpdateClearsInGreyOnBlackAndDrawsWhatIsNotBlank) {
    text.setColor(14, 0);
    text.locate(3, 5);
    text.print("AB");
    // Pair 0 is grey on black, set before the clear; yellow is curses colour 11.
    EXPECT_EQ(update(), "<normal><fg7><bg0><clear><2,4><fg11>AB<hide>");
    EXPECT_EQ(update(), "");  // nothing changed, nothing sent
}

TEST_F(WriterOnAColourTerminal, ATickingClockCostsItsChangedDigitsAndAShortStepBack) {
    text.setColor(14, 0);
    text.locate(22, 60);
    text.printNumber(116);
    update();
    struct Tick {
        double shown;
        std::string bytes;
    };
    const Tick ticks[] = {
        {115, "\b\b5"},  // the cursor stands after the blank behind the 6
        {114, "\b4"},      {109, "\b\b09"}, {109, ""},  // the same digits printed again
        {99, "\b\b\b99 "},
    };
    for (const Tick& t : ticks) {
        text.locate(22, 60);
        text.printNumber(t.shown);
        EXPECT_EQ(update(), t.bytes) << t.shown;
    }
}

TEST_F(WriterOnAColourTerminal, ColoursAndAttributesChangeOnlyWhenACellNeedsIt) {
    update();
    text.locate(1, 1);
    text.setColor(12, 1);
    text.print("a");
    text.setColor(28, 1);  // blinking 12
    text.print("b");
    text.setColor(7, 0);
    text.print("c");
    // Light red on blue are curses colours 9 and 4. Blink goes only with every
    // attribute: normal, then the colours again.
    EXPECT_EQ(update(), "<fg9><bg4>a<blink>b<normal><fg7><bg0>c");
}

TEST_F(WriterOnAColourTerminal, ACellAFewColumnsOnIsReachedByWritingTheCellsBetween) {
    update();
    text.locate(5, 1);
    text.print("abcdef");
    update();
    text.locate(5, 1);
    text.print("Xbc");  // the cursor stands after f
    text.locate(5, 10);
    text.print("Y");
    EXPECT_EQ(update(), "<4,0>X<4,9>Y");
    text.locate(5, 12);
    text.print("Z");  // one blank between Y and Z, in the same colours
    EXPECT_EQ(update(), " Z");
}

TEST_F(WriterOnAColourTerminal, TheCaretShowsTheCursorWhereItStands) {
    update();
    caret = {true, 10, 7};
    EXPECT_EQ(update(), "<9,6><show>");
    caret.col = 8;
    EXPECT_EQ(update(), " ");  // one column on: the blank between is written
    caret.visible = false;
    EXPECT_EQ(update(), "<hide>");
}

TEST_F(WriterOnAColourTerminal, AForgottenScreenIsClearedAndDrawnWhole) {
    text.locate(2, 2);
    text.print("q");
    update();
    writer.forget();
    EXPECT_EQ(update(), "<normal><fg7><bg0><clear><1,1>q<hide>");
    EXPECT_EQ(writer.farewell(), "<normal><show><24,0>");
}

TEST(WriterOnAnOddTerminal, ATerminalThatClearsInItsOwnColoursHasEveryCellDrawn) {
    TerminalCodes plain = codes();
    plain.clearsInColour = false;
    ScreenWriter writer(plain, Palette::sixteen);
    writer.setSize(25, 80);
    TextScreen text(25, false);
    std::string bytes = writer.update(text, Caret{});
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), ' '), 80 * 25);
    for (int row = 1; row < 25; ++row)
        EXPECT_NE(bytes.find("<" + std::to_string(row) + ",0>"), std::string::npos) << row;
}

TEST(WriterOnAnOddTerminal, ATerminalThatScrollsOnItsLastCellNeverWritesIt) {
    TerminalCodes scrolling = codes();
    scrolling.lastCellScrolls = true;
    ScreenWriter writer(scrolling, Palette::mono);
    writer.setSize(25, 80);
    TextScreen text(25, false);
    text.locate(25, 79);
    text.printPlain("yz");
    EXPECT_EQ(writer.update(text, Caret{}), "<normal><clear><24,78>y<hide>");
}

}  // namespace
