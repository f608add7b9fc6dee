// SPDX-License-Identifier: GPL-2.0-or-later
#include "device/text_screen.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "device/error.h"

namespace {

// Checks the text screen's rules for printing: where items and control codes leave glyphs and the
// cursor, which places and colours are refused, and how numbers are written. Rows and columns
// count from 1, and rowText includes both ends of its stretch. The printing cases each run on a
// new screen, whereas the steps for row versions share one and build on each other, so their order
// matters. Those versions let a presenter find the rows whose cells really changed.
std::string rowText(const TextScreen& s, int row, int from, int to) {
    std::string t;
    for (int c = from; c <= to; ++c) t += char(s.cell(row, c).glyph);
    return t;
}

TEST(NumberForm, SignPlaceDigitsAndOneBlank) {
    EXPECT_EQ(numberForm(0), " 0 ");
    EXPECT_EQ(numberForm(-1), "-1 ");
    EXPECT_EQ(numberForm(32767), " 32767 ");
    // A whole number given as a double is written without a decimal point.
    EXPECT_EQ(numberForm(-20.0), "-20 ");
}

// The limits follow the screen's size: 25 rows refuse row 26, while 30 rows accept row 30. Column
// 81, foreground 32 and background 8 are each the first value too high.
TEST(TextScreen, OutOfRangeIsIllegalFunctionCall) {
    TextScreen s(25, false);
    EXPECT_THROW(s.locate(26, 1), GameError);
    EXPECT_THROW(s.locate(1, 81), GameError);
    EXPECT_THROW(s.setColor(32), GameError);
    EXPECT_THROW(s.setColor(1, 8), GameError);
    TextScreen grid(30, true);
    EXPECT_NO_THROW(grid.locate(30, 80));
}

}  // namespace

namespace {

// What a sequence of prints leaves: the text of a stretch of one row and the
// cursor.
struct PrintCase {
    const char* name;
    std::function<void(TextScreen&)> run;
    // Row and column where the expected text begins; its length sets where the stretch ends.
    int row;
    int from;
    std::string text;
    // Where the cursor has to stand after the run. This tells a pending wrap from one already
    // made.
    int cursorRow;
    int cursorCol;
};

TEST(TextScreen, PrintingRules) {
    const PrintCase cases[] = {
        {"pending wrap in column 80",
         [](TextScreen& s) {
             // After a glyph in column 80 the cursor stays there. Moving on at once would scroll
             // the screen whenever a line just filled row 24.
             s.locate(3, 80);
             s.print("A");
         },
         3, 80, "A", 3, 80},
        {"the glyph after a pending wrap starts the next row",
         [](TextScreen& s) {
             // The second glyph carries out the wrap, so it lands in column 1 and leaves the
             // cursor in column 2.
             s.locate(3, 80);
             s.print("A");
             s.print("B");
         },
         4, 1, "B", 4, 2},
        {"an item that does not fit starts on the next row",
         [](TextScreen& s) {
             // Columns 78 to 80 hold three glyphs and the item has four, so it moves down whole
             // and is not split.
             s.locate(5, 78);
             s.print("abcd");
         },
         6, 1, "abcd", 6, 5},
        {"an item longer than a row from column 1 is not moved",
         [](TextScreen& s) {
             // A new row would not make 82 glyphs fit, so 80 fill row 5 and two run on to row 6.
             s.locate(5, 1);
             s.print(std::string(82, 'x'));
         },
         6, 1, "xx", 6, 3},
        {"tab past the cursor ends the line first",
         [](TextScreen& s) {
             // Column 10 is already behind the cursor at 40, so the tab goes to column 10 of the
             // next row.
             s.locate(7, 40);
             s.tab(10);
             s.print("T");
         },
         8, 10, "T", 8, 11},
        {"tab to column 80 from column 1 of row 21",
         [](TextScreen& s) {
             // The tab stays on the row, as column 80 is ahead, and a single glyph still fits
             // there. Column 79 stays blank and the cursor waits in 80.
             s.locate(21, 1);
             s.print("|");
             s.tab(80);
             s.print("|");
         },
         21, 79, " |", 21, 80},
        {"control code 9 tabs to the next stop of eight",
         [](TextScreen& s) {
             // The stops are columns 1, 9, 17 and so on, so a tab from column 3 goes to 9.
             s.locate(2, 3);
             s.print("\tX");
         },
         2, 9, "X", 2, 10},
        {"control codes 28 to 31 move the cursor",
         [](TextScreen& s) {
             // Two steps right, one down and one left lead from row 10, column 10 to row 11,
             // column 11.
             s.locate(10, 10);
             s.print("\x1c\x1c\x1f\x1dZ");
         },
         11, 11, "Z", 11, 12},
        {"a line end on row 24 scrolls rows 1 to 24",
         [](TextScreen& s) {
             // The text moves up to row 23, and the cursor stays on row 24, now at column 1.
             s.locate(24, 1);
             s.print("bottom");
             s.lineEnd();
         },
         23, 1, "bottom", 24, 1},
        {"the last row is not part of the scrolling area",
         [](TextScreen& s) {
             // A line end on row 25 moves nothing and puts the cursor back into the scrolling
             // area, on row 24.
             s.locate(25, 1);
             s.print("last");
             s.lineEnd();
         },
         25, 1, "last", 24, 1},
        {"code 11 homes the cursor",
         [](TextScreen& s) {
             s.locate(12, 12);
             s.print("\x0bH");
         },
         1, 1, "H", 1, 2},
        {"a number item wraps as a whole",
         [](TextScreen& s) {
             // The item is five glyphs with its closing blank, and three columns are left, so it
             // starts on row 10.
             s.locate(9, 78);
             s.printNumber(-123);
         },
         10, 1, "-123 ", 10, 6},
    };
    for (const auto& c : cases) {
        // A new screen for each case keeps text, cursor and pending wrap from reaching the next
        // one.
        TextScreen s(25, false);
        c.run(s);
        EXPECT_EQ(rowText(s, c.row, c.from, c.from + int(c.text.size()) - 1), c.text) << c.name;
        EXPECT_EQ(s.cursorRow(), c.cursorRow) << c.name;
        EXPECT_EQ(s.cursorCol(), c.cursorCol) << c.name;
    }
}

TEST(TextScreen, ColoursOfPrintedCells) {
    TextScreen s(25, false);
    s.setColor(14, 2);
    s.print("a");
    s.setColor(27);  // foreground alone keeps the background; 27 is 11 blinking
    s.print("b");
    EXPECT_EQ(s.cell(1, 1), (Cell{'a', 14, 2, false}));
    EXPECT_EQ(s.cell(1, 2), (Cell{'b', 11, 2, true}));
    // A grid screen accepts background 3, but its cells are stored with background 0.
    TextScreen grid(30, true);
    grid.setColor(4, 3);
    grid.print("c");
    EXPECT_EQ(grid.cell(1, 1), (Cell{'c', 4, 0, false}));
}

}  // namespace

namespace {

// The rows whose version is above a presenter's last look.
std::vector<int> rowsChangedSince(const TextScreen& s, std::uint64_t seen) {
    // A row counts when its version is strictly above the one seen, so a row last changed at that
    // very version is not reported again.
    std::vector<int> rows;
    for (int row = 1; row <= s.rows(); ++row)
        if (s.rowVersion(row) > seen) rows.push_back(row);
    return rows;
}

TEST(TextScreen, RowVersionsTellAPresenterWhichRowsChanged) {
    TextScreen s(25, false);
    // Rows 3 and 24 hold text before the first step. The form feed step later counts on both.
    s.locate(3, 10);
    s.print("116");
    s.locate(24, 1);
    s.print("x");
    struct Step {
        const char* what;
        std::function<void()> run;
        std::vector<int> rows;
    };
    const std::vector<Step> steps = {
        {"the same digits again",
         [&] {
             // Writing cells that already hold the same glyph and colours must not raise the row's
             // version.
             s.locate(3, 10);
             s.print("116");
         },
         {}},
        {"one digit changed",
         [&] {
             s.locate(3, 10);
             s.print("115");
         },
         {3}},
        {"the same glyph in another colour",
         [&] {
             // The glyph stays the same, so this fails if only glyphs are compared.
             s.setColor(14);
             s.locate(3, 10);
             s.print("1");
         },
         {3}},
        {"the scrolling area cleared by a form feed",
         [&] {
             // Blank rows stay as they were, so the two rows with text are the ones that change.
             s.setColor(7);
             s.print("\x0c");
         },
         {3, 24}},
        {"a blank screen cleared", [&] { s.clear(); }, {}},
        {"a line end on the scrolling area's last row",
         [&] {
             // Scrolling carries the m from row 10 to row 9. Both rows change, while the others
             // swap blank for blank and keep their versions.
             s.locate(10, 1);
             s.print("m");
             s.locate(24, 1);
             s.lineEnd();
         },
         {9, 10}},
    };
    for (const Step& step : steps) {
        // The version is taken just before the step, so changes made by earlier steps do not
        // count.
        auto seen = s.version();
        step.run();
        EXPECT_EQ(rowsChangedSince(s, seen), step.rows) << step.what;
        // The screen's own version has to move exactly when some row's does, so a presenter can
        // skip looking at the rows when it has not.
        EXPECT_EQ(s.version() != seen, !step.rows.empty()) << step.what;
    }
}

}  // namespace
