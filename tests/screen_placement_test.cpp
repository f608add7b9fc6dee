// SPDX-License-Identifier: GPL-2.0-or-later
// Where the writer puts the 80-column screen in a terminal of another size:
// the bytes it sends are played on a model terminal and the cells read back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device/backend/terminal/screen_writer.h"
#include "device/cp437.h"

namespace {

// Readable stand-ins for the terminal's sequences, as the model reads them.
TerminalCodes codes() {
    TerminalCodes c;
    c.clear = "<clear>";
    c.normal = "<normal>";
    c.left = "<left>";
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

// A terminal of lines x cols that plays the stand-ins: what each cell shows,
// where the cursor is, and whether anything was written past an edge.
struct ModelTerminal {
    ModelTerminal(int lines, int cols) : lines(lines), cols(cols) { clear(); }

    void clear() { cells.assign(std::size_t(lines * cols), " "); }
    std::string& at(int row, int col) { return cells[std::size_t(row * cols + col)]; }

    void play(const std::string& bytes) {
        for (std::size_t i = 0; i < bytes.size();) {
            if (bytes[i] == '<') {
                std::size_t end = bytes.find('>', i);
                std::string code = bytes.substr(i + 1, end - i - 1);
                i = end + 1;
                if (code == "clear") {
                    clear();
                    row = col = 0;
                } else if (code == "left") {
                    --col;
                } else if (code == "show" || code == "hide") {
                    cursorShown = code == "show";
                } else if (std::size_t comma = code.find(','); comma != std::string::npos) {
                    row = std::stoi(code.substr(0, comma));
                    col = std::stoi(code.substr(comma + 1));
                    if (row >= lines || col >= cols) pastEdge = true;
                }
                continue;
            }
            std::size_t length = 1;
            auto lead = static_cast<unsigned char>(bytes[i]);
            if (lead >= 0xF0)
                length = 4;
            else if (lead >= 0xE0)
                length = 3;
            else if (lead >= 0xC0)
                length = 2;
            if (row >= lines || col >= cols) {
                pastEdge = true;
            } else {
                at(row, col) = bytes.substr(i, length);
            }
            ++col;
            i += length;
        }
    }

    // The terminal's row from column col (both from 0), n cells of it.
    std::string text(int r, int c, int n) {
        std::string out;
        for (int k = c; k < c + n && k < cols; ++k) out += at(r, k);
        return out;
    }
    // Cells that show anything but a blank.
    int marked() const {
        int count = 0;
        for (const std::string& cell : cells) count += cell != " ";
        return count;
    }

    int lines, cols;
    std::vector<std::string> cells;
    int row = 0, col = 0;
    bool cursorShown = false;
    bool pastEdge = false;
};

// The screen's four corners marked, and a word in its middle.
TextScreen markedScreen(int rows) {
    TextScreen text(rows, false);
    for (auto [r, c] : {std::pair{1, 1}, {1, 80}, {rows, 1}, {rows, 80}}) {
        text.locate(r, c);
        text.printPlain("#");
    }
    text.locate(10, 20);
    text.printPlain("middle");
    return text;
}

TEST(ScreenPlacement, TheScreenStandsInTheMiddleOfALargerTerminalAndStaysThereOnResize) {
    struct Case {
        int lines, cols;  // the terminal
        int rows;         // the screen
        int top, left;    // where its first cell lands, from 0
    };
    const Case cases[] = {
        {25, 80, 25, 0, 0}, {31, 100, 25, 3, 10}, {27, 120, 25, 1, 20},
        {26, 81, 25, 0, 0}, {40, 100, 34, 3, 10}, {50, 200, 25, 12, 60},
    };
    ScreenWriter writer(codes(), Palette::sixteen);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.cols) + "x" + std::to_string(c.lines));
        // One writer through every size, as a terminal resized again and again.
        writer.setSize(c.lines, c.cols);
        ModelTerminal terminal(c.lines, c.cols);
        terminal.at(0, 0) = "?";  // what the terminal showed before is cleared
        TextScreen text = markedScreen(c.rows);
        terminal.play(writer.update(text, Caret{true, 10, 22}));
        EXPECT_EQ(writer.top(), c.top);
        EXPECT_EQ(writer.left(), c.left);
        EXPECT_EQ(terminal.at(c.top, c.left), "#");
        EXPECT_EQ(terminal.at(c.top, c.left + 79), "#");
        EXPECT_EQ(terminal.at(c.top + c.rows - 1, c.left), "#");
        EXPECT_EQ(terminal.at(c.top + c.rows - 1, c.left + 79), "#");
        EXPECT_EQ(terminal.text(c.top + 9, c.left + 19, 6), "middle");
        EXPECT_EQ(terminal.marked(), 4 + 6);
        // The caret stands on the screen's cell, not the terminal's.
        EXPECT_TRUE(terminal.cursorShown);
        EXPECT_EQ(terminal.row, c.top + 9);
        EXPECT_EQ(terminal.col, c.left + 21);
        EXPECT_FALSE(terminal.pastEdge);
    }
}

TEST(ScreenPlacement, ChangesAreDrawnAtTheScreensPlace) {
    ScreenWriter writer(codes(), Palette::sixteen);
    writer.setSize(31, 100);
    ModelTerminal terminal(31, 100);
    TextScreen text = markedScreen(25);
    terminal.play(writer.update(text, Caret{}));
    text.locate(10, 20);
    text.printPlain("MID");
    text.locate(10, 26);
    text.printPlain("!");
    terminal.play(writer.update(text, Caret{}));
    EXPECT_EQ(terminal.text(12, 29, 7), "MIDdle!");
    EXPECT_FALSE(terminal.cursorShown);
}

TEST(ScreenPlacement, ASmallerTerminalShowsTheTopLeftAndNothingPastItsEdges) {
    ScreenWriter writer(codes(), Palette::sixteen);
    writer.setSize(20, 70);
    ModelTerminal terminal(20, 70);
    TextScreen text = markedScreen(25);
    // A caret beyond the edge is not shown.
    terminal.play(writer.update(text, Caret{true, 22, 5}));
    EXPECT_EQ(writer.top(), 0);
    EXPECT_EQ(writer.left(), 0);
    EXPECT_EQ(terminal.at(0, 0), "#");
    EXPECT_EQ(terminal.text(9, 19, 6), "middle");
    EXPECT_EQ(terminal.marked(), 1 + 6);
    EXPECT_FALSE(terminal.cursorShown);
    EXPECT_FALSE(terminal.pastEdge);
}

}  // namespace
