// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// One character cell of a text display.
struct Cell {
    std::uint8_t glyph = 32;
    std::uint8_t fg = 7;  // 0..15
    std::uint8_t bg = 0;  // 0..7
    bool blink = false;

    bool operator==(const Cell&) const = default;
};

// Something that shows the cells of a text grid in another form: the graphics
// display draws the 30-row grid as glyphs on its planar screen.
class TextSink {
  public:
    virtual ~TextSink() = default;
    virtual void cellWritten(int row, int col, const Cell& cell) = 0;
    // Rows top+1..bottom moved up one row; row bottom is now blank.
    virtual void scrolledUp(int top, int bottom) = 0;
    // Rows top..bottom became blank in background 0.
    virtual void rowsCleared(int top, int bottom) = 0;
};

// The text screen model: 80 columns by 25 rows (the text display) or by 30 rows
// (the graphics display's grid). It owns the cursor, the pending wrap, the
// colours and every printing rule. Rows and columns count from 1.
class TextScreen {
  public:
    static constexpr int columns = 80;

    // rows: 25 or 30. The scrolling area is every row but the last.
    // foregroundOnly: the graphics grid, whose glyphs always stand on black.
    TextScreen(int rows, bool foregroundOnly);

    int rows() const { return rows_; }
    int scrollBottom() const { return rows_ - 1; }
    const Cell& cell(int row, int col) const { return cells_[index(row, col)]; }
    std::string rowText(int row) const;  // the glyph bytes of one row

    int cursorRow() const { return row_; }
    int cursorCol() const { return col_; }
    int foreground() const { return fg_; }  // 0..31, blinking above 15
    int background() const { return bg_; }

    // Every row becomes blanks in the current colours; the cursor goes home.
    void clear();
    // Back to the state of a freshly selected display: cleared, given colours.
    void reset(int fg, int bg);
    // Foreground 0..31 (16..31 blink); the background stays. Error 5 outside.
    void setColor(int fg);
    void setColor(int fg, int bg);
    // Error 5 for a row or column outside the screen.
    void locate(int row, int col);

    // A text item: the item wrap, then every byte by the printing rules.
    void print(std::string_view bytes);
    // A number item in the number form.
    void printNumber(double value);
    // Bytes one after another with no item wrap (what the line editor echoes).
    void printPlain(std::string_view bytes);
    void lineEnd();
    void tab(int column);

    // One cell set as it is, by no printing rule: a screen a tool composes
    // cell by cell (the screen editor's), shown as the game's is. Outside the screen, nothing.
    void put(int row, int col, const Cell& cell);

    // Rings when a bell (code 7) is printed.
    void setBell(std::function<void()> bell) { bell_ = std::move(bell); }
    void setSink(TextSink* sink) { sink_ = sink; }

    // Grows whenever a cell changes, and only then, so a presenter copies only
    // what changed: a presenter that has shown version v redraws the rows
    // whose rowVersion is above v.
    std::uint64_t version() const { return version_; }
    std::uint64_t rowVersion(int row) const { return rowVersions_[std::size_t(row - 1)]; }

  private:
    int index(int row, int col) const { return (row - 1) * columns + (col - 1); }
    void putGlyph(std::uint8_t glyph);
    void control(std::uint8_t code);
    void write(int row, int col, std::uint8_t glyph);
    void scrollArea();
    void blankRows(int top, int bottom);
    Cell blankCell() const;
    void setCell(int row, int col, const Cell& cell);

    int rows_;
    bool foregroundOnly_;
    std::vector<Cell> cells_;
    int row_ = 1;
    int col_ = 1;
    bool pending_ = false;
    int fg_ = 7;
    int bg_ = 0;
    std::function<void()> bell_;
    TextSink* sink_ = nullptr;
    std::uint64_t version_ = 0;
    std::vector<std::uint64_t> rowVersions_;
};

// The characters of a text screen as it shows them: one line a row, trailing
// blanks kept, code page 437 pictures as Unicode, each line ending in a
// newline. The web page keeps them for screen readers; the tests compare them.
std::string textSnapshot(const TextScreen& screen);

// The number form: a sign place (blank or "-"), the digits, one blank.
std::string numberForm(double value);
