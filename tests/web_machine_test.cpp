// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device/backend/web/browser_keys.h"
#include "device/backend/web/canvas_picture.h"
#include "device/displays.h"

namespace {

std::string scan(int code) {
    return std::string{'\0', char(code)};
}

TEST(BrowserKeys, PressedKeysBecomeTheKeyboardsCodes) {
    struct Case {
        const char* key;
        bool shift, ctrl, alt;
        std::string code;
    };
    const std::vector<Case> cases = {
        {"Enter", false, false, false, "\r"},
        {"Escape", false, false, false, "\x1b"},
        {"Backspace", false, false, false, "\b"},
        {"Tab", false, false, false, "\t"},
        {"Tab", true, false, false, scan(15)},
        {"ArrowUp", false, false, false, scan(72)},
        {"ArrowDown", false, false, false, scan(80)},
        {"ArrowLeft", false, false, false, scan(75)},
        {"ArrowRight", false, false, false, scan(77)},
        {"Home", false, false, false, scan(71)},
        {"End", false, false, false, scan(79)},
        {"PageUp", false, false, false, scan(73)},
        {"PageDown", false, false, false, scan(81)},
        {"Insert", false, false, false, scan(82)},
        {"Delete", false, false, false, scan(83)},
        {"F1", false, false, false, scan(59)},
        {"F10", false, false, false, scan(68)},
        {"F1", true, false, false, scan(84)},
        {"F10", true, false, false, scan(93)},
        {"F11", false, false, false, scan(133)},
        {"F12", false, false, false, scan(134)},
        // The keypad's 5 without Num Lock.
        {"Clear", false, false, false, scan(76)},
        // Printable keys type their character; Space is a character too.
        {" ", false, false, false, " "},
        {"q", false, false, false, "q"},
        {"Q", true, false, false, "Q"},
        {"y", false, false, false, "y"},
        {"\xC3\xB6", false, false, false, "\x94"},  // ö is its code page byte
        // A character the code page lacks types nothing.
        {"\xE2\x82\xAC", false, false, false, ""},
        // Control and a letter is its control code; with Alt it is the letter.
        {"a", false, true, false, "\x01"},
        {"Z", true, true, false, "\x1a"},
        {"@", false, true, false, scan(3)},
        {"a", false, true, true, "a"},
        // Keys that type nothing by themselves, and one the PC has no code for.
        {"Shift", true, false, false, ""},
        {"Control", false, true, false, ""},
        {"CapsLock", false, false, false, ""},
        {"Dead", false, false, false, ""},
        {"F13", false, false, false, scan(255)},
        {"AudioVolumeUp", false, false, false, scan(255)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(keyFromBrowser({c.key, c.shift, c.ctrl, c.alt}), c.code)
            << c.key << " shift " << c.shift << " ctrl " << c.ctrl << " alt " << c.alt;
}

// The colour of the canvas pixel as its palette number's red byte stands.
int red(const CanvasPicture& picture, int x, int y) {
    return picture.rgba()[std::size_t((y * CanvasPicture::width + x) * 4)];
}

TEST(CanvasPicture, OnlyWhatChangedIsHandedToTheCanvas) {
    Displays d;
    CanvasPicture picture;
    CanvasPicture::Rect first = picture.draw(d, 0);
    // A blank text display is as black as the canvas starts.
    EXPECT_EQ(first.w, 0);

    d.text.locate(3, 5);
    d.text.setColor(15, 0);
    d.text.print("A");
    CanvasPicture::Rect cell = picture.draw(d, 10);
    // Row 3 of the text display starts 40 pixels down the 4:3 screen.
    EXPECT_GE(cell.x, 32);
    EXPECT_LE(cell.x + cell.w, 40);
    EXPECT_GE(cell.y, 40 + 32);
    EXPECT_LE(cell.y + cell.h, 40 + 48);
    EXPECT_GT(cell.w * cell.h, 0);
    // Nothing changed since: nothing is drawn.
    EXPECT_EQ(picture.draw(d, 20).w, 0);
    EXPECT_EQ(picture.msToNextChange(20), -1);
}

TEST(CanvasPicture, TheGraphicsDisplayIsDrawnWhereItsPlanesChanged) {
    Displays d;
    CanvasPicture picture;
    d.text.setColor(15, 1);
    d.text.print("text");
    picture.draw(d, 0);
    // Selecting the graphics display draws all of it again: the text
    // display's blue cells go.
    d.graphicsSelected = true;
    CanvasPicture::Rect whole = picture.draw(d, 10);
    EXPECT_EQ(whole.y, 40);
    EXPECT_EQ(red(picture, 0, 40), 0);

    d.grid.locate(30, 80);
    d.grid.setColor(12, 0);
    d.grid.print("\xDB");
    CanvasPicture::Rect cell = picture.draw(d, 20);
    EXPECT_EQ(cell.x, 632);
    EXPECT_EQ(cell.y, 464);
    EXPECT_EQ(cell.w, 8);
    EXPECT_EQ(cell.h, 16);
    EXPECT_EQ(red(picture, 639, 479), 0xFF);
    EXPECT_EQ(red(picture, 631, 479), 0);
}

TEST(CanvasPicture, BlinkingCellsAndTheCaretChangeByThemselves) {
    Displays d;
    CanvasPicture picture;
    d.text.locate(1, 1);
    d.text.setColor(15 + 16, 0);  // blinking white
    d.text.print("\xDB");
    picture.draw(d, 0);
    EXPECT_EQ(red(picture, 0, 40), 0xFF);
    EXPECT_EQ(picture.msToNextChange(100), 370);
    CanvasPicture::Rect off = picture.draw(d, 470);
    EXPECT_GT(off.w, 0);
    EXPECT_EQ(red(picture, 0, 40), 0);

    d.caret = {true, 2, 1};
    picture.draw(d, 940);
    // The caret's underline, in the colour of its cell, blinks twice as fast.
    EXPECT_EQ(picture.msToNextChange(1000), 175);
    EXPECT_EQ(red(picture, 0, 40 + 16 + 15), 0xAA);
    picture.draw(d, 940 + 235);
    EXPECT_EQ(red(picture, 0, 40 + 16 + 15), 0);
}

TEST(ScreenText, RowsOfEightyCharactersAsTheScreenShowsThem) {
    Displays d;
    d.text.locate(2, 1);
    d.text.print("\x99 \x01");
    std::string text = textSnapshot(d.text);
    std::vector<std::string> lines;
    for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos;
         start = end + 1)
        lines.push_back(text.substr(start, end - start));
    ASSERT_EQ(lines.size(), 25u);
    EXPECT_EQ(lines[0], std::string(80, ' '));
    EXPECT_EQ(lines[1].substr(0, 6), "\xC3\x96 \xE2\x98\xBA");  // Ö ☺
    EXPECT_EQ(lines[1].size(), 6u + 77u);
    EXPECT_EQ(textSnapshot(d.grid).substr(0, 81), std::string(80, ' ') + "\n");
}

}  // namespace
