// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <string>

#include "device/backend/scripted/png.h"
#include "device/error.h"
#include "device/raw_picture.h"
#include "support.h"

namespace {

// A raw picture file: the 7-byte header with its count, then the data bytes.
std::string picture(int count, const std::string& data) {
    // The explicit length 5 keeps the NULs that a plain C string would stop at. The count follows
    // low byte first, so 81 becomes 0x51, 0x00, and it need not match the size of data.
    return std::string("\xFD\x00\xA0\x00\x00", 5) + char(count & 0xFF) + char(count >> 8) + data;
}

// The raw picture of the named file of the play folder.
std::string rawPicture(const char* name) {
    FileStream in(name);
    return readRawPicture(in);
}

TEST(RawPicture, CountedBytesGoToTheOffsetInColour15) {
    WorkingDirectory wd;
    std::string data(81, '\0');
    // At 80 bytes a row, offset 265 is row 3, byte 25, so its first pixel is x = 200. 0xF0 lights
    // 200 to 203; data[80] lands one row lower, where 0x01 lights only x = 207.
    data[0] = char(0xF0);
    data[80] = char(0x01);
    wd.write("title", picture(81, data) + "\xFF\xFF");
    PlanarScreen s;
    s.loadRaw(rawPicture("title"), 265);
    for (int x = 200; x <= 207; ++x) EXPECT_EQ(s.pixel(x, 3), x < 204 ? 15 : 0) << x;
    EXPECT_EQ(s.pixel(207, 4), 15);
    EXPECT_EQ(s.pixel(208, 4), 0);  // bytes past the count are not read
}

TEST(RawPicture, MissingOrShortFileIsAnError) {
    WorkingDirectory wd;
    // The count promises ten bytes but nine follow.
    wd.write("short", picture(10, "123456789"));
    wd.write("header", std::string("\xFD\0\0", 3));
    // A count of 0 is valid and gives an empty picture, not an error.
    wd.write("empty", picture(0, ""));
    EXPECT_EQ(errorOf([] { rawPicture("garvolk"); }), error::fileNotFound);
    EXPECT_EQ(errorOf([] { rawPicture("short"); }), error::inputPastEnd);
    EXPECT_EQ(errorOf([] { rawPicture("header"); }), error::inputPastEnd);
    EXPECT_EQ(rawPicture("empty"), "");
}

TEST(GoldenPng, KeepsEveryColour) {
    WorkingDirectory wd;
    PlanarScreen s;
    // Sixteen 40 by 30 boxes step down the diagonal, one per colour, the last ending at (639,
    // 479).
    for (int c = 0; c < 16; ++c) s.box(c * 40, c * 30, c * 40 + 39, c * 30 + 29, c, 0xF0F0);
    s.setPixel(639, 479, 13);
    writePlanarPng(s, "colours.png");
    Picture back = readPng("colours.png");
    EXPECT_EQ(comparePictures(back, planarPicture(s)), "");
    // The file was read before this change, so a single differing pixel must be reported.
    s.setPixel(0, 0, 1);
    EXPECT_NE(comparePictures(back, planarPicture(s)), "");
}

TEST(GoldenPng, TextScreenInTheFont) {
    WorkingDirectory wd;
    TextScreen text(25, false);
    text.setColor(14, 1);
    text.print("GARVOLK");
    writeTextPng(text, "text.png");
    Picture back = readPng("text.png");
    // A wrong size stops the test here, before the corner pixels are looked up.
    ASSERT_EQ(back.width, 640);
    ASSERT_EQ(back.height, 400);
    EXPECT_EQ(comparePictures(back, textPicture(text, true)), "");
    EXPECT_EQ(back.at(0, 0), 1);      // the background of the first cell
    EXPECT_EQ(back.at(639, 399), 0);  // an untouched cell
}

}  // namespace
