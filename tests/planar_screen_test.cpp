// SPDX-License-Identifier: GPL-2.0-or-later
#include "device/planar_screen.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "device/error.h"
#include "device/font.h"
#include "support.h"

namespace {

// The lit pixels of a rectangle as rows of '#' and '.'.
std::string litRows(const PlanarScreen& s, int x1, int y1, int x2, int y2) {
    // Both corners are inclusive and every row ends in a newline, so the text lines up with the
    // expected pictures below. Any colour but 0 counts as lit.
    std::string out;
    for (int y = y1; y <= y2; ++y) {
        for (int x = x1; x <= x2; ++x) out += s.pixel(x, y) ? '#' : '.';
        out += '\n';
    }
    return out;
}

TEST(PlanarBox, DashedBarOfThePlayfield) {
    PlanarScreen s;
    // The bar is 410 pixels wide. The bottom edge uses pattern positions 0 to 409, so the top edge
    // starts at 410, which is 10 into the 16-bit pattern. A top pixel k is therefore lit when (k +
    // 10) % 16 is at most 7, which gives the 6 to 13 below.
    s.box(160, 0, 569, 1, 0, 0xFFFF);
    s.box(160, 0, 569, 1, 12, 0xFF00);
    for (int x = 160; x <= 569; ++x) {
        int k = x - 160;
        // The right edge starts at position 820, 4 into the pattern, and the left edge at 822, 6
        // into it. Both fall on set bits, so the end columns 569 and 160 are lit in both rows even
        // where the long edges leave a gap.
        bool lower = k % 16 <= 7 || x == 569;
        bool upper = (k % 16 >= 6 && k % 16 <= 13) || x >= 566 || x == 160;
        EXPECT_EQ(s.pixel(x, 1), lower ? 12 : 0) << "lower row, x = " << x;
        EXPECT_EQ(s.pixel(x, 0), upper ? 12 : 0) << "upper row, x = " << x;
    }
    // Colours are not negative, so a sum of 0 means that each of these neighbours is still black.
    EXPECT_EQ(s.pixel(159, 0) + s.pixel(570, 1) + s.pixel(160, 2), 0);
}

TEST(PlanarBox, PatternRunsBottomTopRightLeftAndRestartsEachBox) {
    PlanarScreen s;
    // Bottom takes positions 0-2, top 3-5, right 6-11, left 12-17.
    const std::string expected =
        "###\n"
        "..#\n"
        "...\n"
        "...\n"
        "#..\n"
        "###\n";
    // With 0xFF00 positions 0 to 7 draw and 8 to 15 do not. The right edge runs down from the top,
    // so only its rows 0 and 1 (positions 6 and 7) are lit. The left edge is lit again at rows 4
    // and 5, where positions 16 and 17 wrap to 0 and 1. A clear bit leaves the pixel alone: the
    // corner at 0,0 is position 12 on the left edge, yet keeps the colour the top edge gave it.
    s.box(0, 0, 2, 5, 9, 0xFF00);
    s.box(12, 5, 10, 0, 9, 0xFF00);  // corners given the other way round
    // The first box used 18 positions. If the second went on from there instead of starting at 0,
    // its picture would differ.
    EXPECT_EQ(litRows(s, 0, 0, 2, 5), expected);
    EXPECT_EQ(litRows(s, 10, 0, 12, 5), expected);
    EXPECT_EQ(s.pixel(0, 0), 9);
}

TEST(PlanarBox, SolidBoxCoversATwoPixelBar) {
    PlanarScreen s;
    // A box draws only its edges. At two pixels wide the left and right edges touch, so nothing is
    // left unfilled between them.
    s.box(160, 2, 161, 295, 14, 0xFFFF);
    for (int y = 2; y <= 295; ++y)
        for (int x = 160; x <= 161; ++x) ASSERT_EQ(s.pixel(x, y), 14) << x << "," << y;
    EXPECT_EQ(s.pixel(162, 100) + s.pixel(159, 100) + s.pixel(160, 1) + s.pixel(160, 296), 0);
}

TEST(PlanarBox, PixelsBeyondTheScreenAreLeftOut) {
    PlanarScreen s;
    // The right edge at 700 and the bottom edge at 500 lie off the screen, so only parts of the
    // top and left edges appear. The pixel at 631,471 is just inside both and stays black.
    s.box(630, 470, 700, 500, 15, 0xFFFF);
    EXPECT_EQ(s.pixel(639, 470), 15);
    EXPECT_EQ(s.pixel(630, 479), 15);
    EXPECT_EQ(s.pixel(631, 471), 0);
}

TEST(PlanarImage, RecordSizeAndHeader) {
    struct Case {
        int w, h;
        std::size_t size;
    };
    PlanarScreen s;
    // A record is 4 header bytes plus 4 planes of whole bytes for each row. For 10 x 18 that is 4
    // + 4 * 2 * 18 = 148, and for 408 x 18 it is 4 + 4 * 51 * 18 = 3676.
    for (Case c : {Case{10, 18, 148}, Case{408, 18, 3676}, Case{1, 1, 8}, Case{640, 480, 153604}}) {
        auto r = s.get(0, 0, c.w - 1, c.h - 1);
        EXPECT_EQ(r.size(), c.size) << c.w << "x" << c.h;
        // Width and height are 16-bit values with the low byte first.
        EXPECT_EQ(r[0] | r[1] << 8, c.w);
        EXPECT_EQ(r[2] | r[3] << 8, c.h);
    }
}

TEST(PlanarImage, LayoutIsPlaneBlocksPerRowBit7Leftmost) {
    PlanarScreen s;
    s.setPixel(8, 0, 5);  // planes 0 and 2
    s.setPixel(9, 1, 8);  // plane 3
    // 10 wide, 2 high from x = 8: B = 2.
    auto r = s.get(8, 0, 17, 1);
    // Each row holds planes 0 to 3 in turn, two bytes apiece. Row 0 has its leftmost bit, 0x80, in
    // planes 0 and 2. Row 1 has only the second pixel, 0x40, in plane 3.
    std::vector<std::uint8_t> expected = {10,   0, 2, 0,  //
                                          0x80, 0, 0, 0, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x40, 0};
    EXPECT_EQ(r, expected);
}

TEST(PlanarImage, RoundTripAtUnalignedPlacesReplacesThePixels) {
    PlanarScreen s;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x) s.setPixel(x, y, (x * 7 + y * 3) % 16);
    // Column 3 is bit 3 of its byte, while the target column 101 is bit 5 of its byte (101 = 12 *
    // 8 + 5), so the bits must be shifted on the way out and again on the way in.
    auto r = s.get(3, 2, 15, 6);  // 13 x 5
    // Boxes one pixel high fill a white patch. It covers most of the target, so a put that merged
    // with the old pixels instead of replacing them would show.
    for (int y = 50; y <= 54; ++y) s.box(100, y, 112, y, 15, 0xFFFF);
    s.put(101, 51, r.data(), r.size());
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 13; ++x)
            ASSERT_EQ(s.pixel(101 + x, 51 + y), ((x + 3) * 7 + (y + 2) * 3) % 16) << x << "," << y;
    // The image covers columns 101 to 113 and rows 51 to 55. These three pixels lie just outside
    // it on the left, right and top, and must keep what they had.
    EXPECT_EQ(s.pixel(100, 51), 15);
    EXPECT_EQ(s.pixel(114, 51), 0);
    EXPECT_EQ(s.pixel(101, 50), 15);
    EXPECT_EQ(s.get(101, 51, 113, 55), r);
}

TEST(PlanarImage, BitsPastTheWidthAreZeroAndIgnored) {
    PlanarScreen s;
    s.loadRaw(std::string(PlanarScreen::planeSize, '\xFF'), 0);
    auto r = s.get(0, 0, 9, 0);
    // Ten pixels need two bytes per plane. In the second byte only the two highest bits belong to
    // the image, so get returns 0xC0 there although the screen is lit beyond column 9.
    EXPECT_EQ(r, (std::vector<std::uint8_t>{10, 0, 1, 0, 0xFF, 0xC0, 0xFF, 0xC0, 0xFF, 0xC0, 0xFF,
                                            0xC0}));
    s.clear();
    std::vector<std::uint8_t> allSet(r.size(), 0xFF);
    // Only the header is made valid again, so the spare bits of each second byte stay set. The put
    // must not draw them: column 9 is lit and column 10 stays black.
    allSet[0] = 10, allSet[1] = 0, allSet[2] = 1, allSet[3] = 0;
    s.put(0, 0, allSet.data(), allSet.size());
    EXPECT_EQ(s.pixel(9, 0), 15);
    EXPECT_EQ(s.pixel(10, 0), 0);
}

TEST(PlanarImage, IllegalFunctionCalls) {
    PlanarScreen s;
    // Builds an all-black record whose length agrees with its header, so a refusal comes from the
    // size or the place and not from missing bytes.
    auto record = [](int w, int h) {
        std::vector<std::uint8_t> r(4 + std::size_t(4 * ((w + 7) / 8) * h), 0);
        r[0] = std::uint8_t(w), r[1] = std::uint8_t(w >> 8), r[2] = std::uint8_t(h);
        r[3] = std::uint8_t(h >> 8);
        return r;
    };
    // Both helpers return the call without making it, so that errorOf can run it and report the
    // error number. The closure keeps its own copy of the record, because the parameter is gone by
    // then. The last argument takes that many bytes off the length passed to put.
    auto put = [&](int x, int y, std::vector<std::uint8_t> r, std::size_t cut = 0) {
        return [&s, x, y, r, cut] { s.put(x, y, r.data(), r.size() - cut); };
    };
    auto get = [&](int x1, int y1, int x2, int y2) { return [=, &s] { s.get(x1, y1, x2, y2); }; };
    EXPECT_EQ(errorOf(get(0, 0, 640, 0)), error::illegalFunctionCall);
    EXPECT_EQ(errorOf(get(0, 0, 0, 480)), error::illegalFunctionCall);
    EXPECT_EQ(errorOf(get(-1, 0, 5, 5)), error::illegalFunctionCall);
    EXPECT_EQ(errorOf(put(0, 0, record(0, 18))), error::illegalFunctionCall);
    EXPECT_EQ(errorOf(put(0, 0, record(10, 0))), error::illegalFunctionCall);
    EXPECT_EQ(errorOf(put(631, 0, record(10, 18))), error::illegalFunctionCall);
    EXPECT_EQ(errorOf(put(0, 463, record(10, 18))), error::illegalFunctionCall);
    EXPECT_EQ(errorOf(put(-1, 0, record(10, 18))), error::illegalFunctionCall);
    EXPECT_EQ(errorOf(put(0, 0, record(10, 18), 1)), error::illegalFunctionCall);
    // Eight bytes less five leaves three, while the header alone needs four.
    EXPECT_EQ(errorOf(put(0, 0, record(1, 1), 5)),
              error::illegalFunctionCall);  // not even a header
    // The same record one pixel further in ends exactly at 639,479 and is accepted.
    EXPECT_EQ(errorOf(put(630, 462, record(10, 18))), 0);
    EXPECT_EQ(errorOf(get(0, 0, 639, 479)), 0);
}

TEST(PlanarRaw, BytesGoToAllPlanesFromTheOffset) {
    PlanarScreen s;
    // A row is 80 bytes, so offset 265 is row 3, byte 25, which starts at column 200. The two
    // bytes and 78 zeros fill 80 bytes, so the final 0x80 lands straight below the first byte.
    s.loadRaw(std::string("\xA5\x01", 2) + std::string(78, '\0') + "\x80", 265);
    const int expected[8] = {15, 0, 15, 0, 0, 15, 0, 15};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(s.pixel(200 + i, 3), expected[i]) << i;
    // The second byte is 0x01. Its lowest bit is its rightmost pixel, 208 + 7 = 215.
    EXPECT_EQ(s.pixel(215, 3), 15);
    EXPECT_EQ(s.pixel(199, 3), 0);
    EXPECT_EQ(s.pixel(200, 4), 15);  // 80 bytes on: one pixel row lower
    EXPECT_EQ(s.pixel(201, 4), 0);
}

TEST(PlanarRaw, NothingPastTheEndOfTheScreen) {
    PlanarScreen s;
    // Only the first of the 100 bytes fits, at columns 632 to 639 of the last row. The other 99
    // are dropped.
    s.loadRaw(std::string(100, '\xFF'), PlanarScreen::planeSize - 1);
    EXPECT_EQ(s.pixel(632, 479), 15);
    EXPECT_EQ(s.pixel(631, 479), 0);
}

// The graphics display's text grid: glyph cells of 8 x 16 pixels.
class PlanarGrid : public ::testing::Test {
  protected:
    // From here on what the grid prints, scrolls or clears is drawn on the screen too.
    PlanarGrid() { grid.setSink(&screen); }

    // Whether the cell at text (row, col) shows glyph in colour on black.
    ::testing::AssertionResult shows(int row, int col, std::uint8_t glyph, int colour) {
        const std::uint8_t* bits = fontGlyph(glyph);
        for (int line = 0; line < 16; ++line)
            for (int bit = 0; bit < 8; ++bit) {
                // The highest bit is the leftmost pixel. Unset bits must be black, so the
                // background is checked as well as the strokes.
                int want = bits[line] & (0x80 >> bit) ? colour : 0;
                // Rows and columns count from 1: cell (2, 3) starts at pixel 16,16.
                int x = (col - 1) * 8 + bit, y = (row - 1) * 16 + line;
                if (screen.pixel(x, y) != want)
                    return ::testing::AssertionFailure()
                           << "pixel " << x << "," << y << " is " << screen.pixel(x, y);
            }
        return ::testing::AssertionSuccess();
    }

    // Declared before the grid, so it is destroyed after the grid that was given its address.
    PlanarScreen screen;
    TextScreen grid{30, true};
};

TEST_F(PlanarGrid, GlyphInTheForegroundOnBlackAndBlankClears) {
    // Starting from an all-white screen shows that a glyph also paints its black background.
    screen.loadRaw(std::string(PlanarScreen::planeSize, '\xFF'), 0);
    grid.setColor(12);
    grid.locate(2, 3);
    grid.print("A");
    EXPECT_TRUE(shows(2, 3, 'A', 12));
    EXPECT_EQ(screen.pixel(15, 16), 15);  // the cell before is untouched
    grid.locate(2, 3);
    grid.print(" ");
    EXPECT_TRUE(shows(2, 3, ' ', 0));
    // The last cell, pixels 632 to 639 by 464 to 479, ends exactly at the screen's corner.
    grid.locate(30, 80);
    grid.setColor(5);
    grid.print("\xDB");
    EXPECT_TRUE(shows(30, 80, 0xDB, 5));
}

TEST_F(PlanarGrid, ScrollingMovesTheAreaAndLeavesTheLastRow) {
    grid.locate(30, 1);
    grid.print("S");
    grid.locate(1, 1);
    grid.print("T");
    grid.locate(2, 5);
    grid.print("B");
    grid.locate(29, 1);
    grid.print("Z");
    // The caret is on row 29, the last row of the scrolling area, so ending the line moves rows 2
    // to 29 up by one and blanks row 29. Row 30 stays where it is.
    grid.lineEnd();
    EXPECT_TRUE(shows(1, 1, ' ', 0));
    EXPECT_TRUE(shows(1, 5, 'B', 7));
    EXPECT_TRUE(shows(28, 1, 'Z', 7));
    EXPECT_TRUE(shows(29, 1, ' ', 0));
    EXPECT_TRUE(shows(30, 1, 'S', 7));
}

TEST_F(PlanarGrid, ClearBlanksEveryRow) {
    grid.print("HELLO");
    // This pixel was not drawn through the grid, yet clearing the grid must remove it too.
    screen.setPixel(639, 479, 3);
    auto before = screen.version();
    grid.clear();
    EXPECT_GT(screen.version(), before);
    for (int y = 0; y < PlanarScreen::height; y += 7)
        for (int x = 0; x < PlanarScreen::width; x += 3) ASSERT_EQ(screen.pixel(x, y), 0);
    // The loop above samples every seventh row and so skips row 479, hence the separate check.
    EXPECT_EQ(screen.pixel(639, 479), 0);
}

// A presenter draws again only when the version moved: what leaves every pixel
// as it was must not move it, and what changes one pixel must.
TEST_F(PlanarGrid, OnlyAChangedPixelMovesTheVersion) {
    grid.locate(2, 3);
    grid.print("A");
    const std::vector<std::uint8_t> tile = screen.get(16, 16, 23, 31);
    struct Step {
        const char* what;
        std::function<void()> run;
        bool changes;
    };
    // The steps run in order on one screen, and each relies on what the earlier ones left. Setting
    // the same pixel again changes nothing only because the step before it set that pixel.
    const std::vector<Step> steps = {
        {"the same glyph printed again",
         [&] {
             grid.locate(2, 3);
             grid.print("A");
         },
         false},
        {"the same record put again", [&] { screen.put(16, 16, tile.data(), tile.size()); }, false},
        {"a box in the colour already there", [&] { screen.box(0, 400, 9, 409, 0, 0xFFFF); },
         false},
        {"the same bytes loaded again", [&] { screen.loadRaw(std::string(8, '\0'), 36000); },
         false},
        {"a blank row scrolled into blank rows", [&] { screen.scrolledUp(20, 25); }, false},
        {"blank rows cleared", [&] { screen.rowsCleared(20, 25); }, false},
        {"one pixel set", [&] { screen.setPixel(5, 470, 9); }, true},
        {"the same pixel set again", [&] { screen.setPixel(5, 470, 9); }, false},
        {"a box over the glyph", [&] { screen.box(16, 16, 23, 31, 4, 0xFFFF); }, true},
        // The cell still holds its glyph, but its pixels were drawn over.
        {"the glyph printed over the box",
         [&] {
             grid.locate(2, 3);
             grid.print("A");
         },
         true},
        {"the glyph in another colour",
         [&] {
             grid.setColor(12);
             grid.locate(2, 3);
             grid.print("A");
         },
         true},
        {"the whole screen cleared", [&] { screen.clear(); }, true},
        {"the cleared screen cleared again", [&] { screen.clear(); }, false},
    };
    for (const Step& step : steps) {
        // The version is read anew for each step, so a step is judged by its own effect alone.
        auto before = screen.version();
        step.run();
        EXPECT_EQ(screen.version() != before, step.changes) << step.what;
    }
}

TEST(Font, GlyphsFitTheirPictures) {
    auto rowsFull = [](std::uint8_t code) {
        int n = 0;
        // A comparison adds 1 or 0, so this counts the lines whose eight pixels are all set.
        for (int line = 0; line < 16; ++line) n += fontGlyph(code)[line] == 0xFF;
        return n;
    };
    auto rowsInked = [](std::uint8_t code) {
        int n = 0;
        for (int line = 0; line < 16; ++line) n += fontGlyph(code)[line] != 0;
        return n;
    };
    EXPECT_EQ(rowsFull(219), 16);  // full block
    EXPECT_EQ(rowsFull(223), 8);   // upper half block
    EXPECT_EQ(rowsInked(0) + rowsInked(32) + rowsInked(255), 0);
    EXPECT_GT(rowsInked('A'), 6);
    // Line drawing joins across cells: the vertical lines run through every
    // row and the horizontal ones across the whole cell width.
    EXPECT_EQ(rowsInked(179), 16);
    // The double line has the same rule: its vertical form has ink in all 16 lines, and its
    // horizontal form below has two full lines where the single one has one.
    EXPECT_EQ(rowsInked(186), 16);
    EXPECT_EQ(rowsFull(196), 1);
    EXPECT_EQ(rowsFull(205), 2);
}

}  // namespace
