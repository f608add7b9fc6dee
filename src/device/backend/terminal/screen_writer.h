// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "device/backend/terminal/palette.h"
#include "device/displays.h"
#include "device/text_screen.h"

// The terminal's control sequences, as its terminfo entry gives them; "" for
// one it lacks.
struct TerminalCodes {
    std::string clear;   // blanks the screen in the default colours, cursor home
    std::string normal;  // every attribute and colour back to the default
    std::string bold, blink, reverse;
    std::string left;  // one column back
    std::string showCursor, hideCursor;
    std::function<std::string(int row, int col)> moveTo;  // from 0, 0
    std::function<std::string(int colour)> foreground, background;
    // Writing the last column of the last line scrolls the screen.
    bool lastCellScrolls = false;
    // Clearing fills the screen in the colours set, not in the terminal's own.
    bool clearsInColour = false;
    // What sets the terminal's title (its window's, its tab's) around the
    // title's text; "" where the terminal has no title. The title in force
    // before is put aside first and put back at the end where the terminal
    // keeps titles aside ("" where it does not).
    std::string titleStart, titleEnd;
    std::string titleSave, titleRestore;
};

// Works out the bytes that bring the terminal from what it shows to what a
// text screen model holds, sending only what changed: it keeps the cells it
// has shown, where the terminal's cursor stands and the colours it is left
// in, so that a clock that ticks on costs a cursor move and its changed
// digits. Colours are always set: 7 on 0 is grey on black whatever colours the
// player's terminal has of its own. The screen stands in the middle of a
// larger terminal, as a monitor shows the PC's picture, and from the top left
// of a smaller one, cut off at its edges.
class ScreenWriter {
  public:
    ScreenWriter(TerminalCodes codes, Palette palette);

    // The terminal has lines x cols cells.
    void setSize(int lines, int cols);
    // What the terminal shows is unknown (a new size, another program wrote
    // to it): the next update clears it and draws every cell.
    void forget();
    // The bytes to write; the writer counts them as shown. A screen of
    // another height than the last is drawn whole.
    std::string update(const TextScreen& text, const Caret& caret);
    // Words of the program's own, in UTF-8, sent with the next update: the
    // terminal's title, and a row below the screen where the terminal has
    // one ("" leaves it blank), in grey on black, never over the screen.
    void setTitle(const std::string& title);
    void setBelow(const std::string& words);
    // The terminal's row and column (from 0) of the screen's top left cell,
    // as the last update placed it.
    int top() const { return top_; }
    int left() const { return left_; }
    // The bytes that leave the terminal in its default colours, the cursor
    // shown on the bottom line, for whatever runs after the game.
    std::string farewell();

  private:
    struct Pen {
        bool known = false;
        int fg = -1, bg = -1;  // -1 for the terminal's default colour
        bool bold = false, blink = false, reverse = false;
        bool operator==(const Pen&) const = default;
    };

    Cell& shown(int row, int col) { return shown_[std::size_t(row * TextScreen::columns + col)]; }
    Pen penOf(const Cell& cell) const;
    void place(int rows);
    void moveTo(std::string& out, int row, int col);
    void setPen(std::string& out, const Pen& pen);
    // Row and column of the screen, from 0.
    void drawCell(std::string& out, int row, int col, const Cell& cell);
    void showCursor(std::string& out, const Caret& caret);
    void drawBelow(std::string& out);

    TerminalCodes codes_;
    Palette palette_;
    int lines_ = 25;
    int cols_ = 80;
    int rows_ = 0;  // of the screen shown
    int top_ = 0, left_ = 0;
    std::vector<Cell> shown_;
    std::uint64_t shownVersion_ = 0;
    bool all_ = true;  // draw every cell next time
    Pen pen_;
    bool cursorKnown_ = false;
    int cursorRow_ = 0, cursorCol_ = 0;  // the terminal's, from 0
    bool cursorVisible_ = false;
    bool cursorStateKnown_ = false;
    std::string title_, below_;
    bool titleChanged_ = false, belowChanged_ = false;
    bool titleSaved_ = false;
};
