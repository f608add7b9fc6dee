// SPDX-License-Identifier: GPL-2.0-or-later
#include "device/screen_picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "device/picture.h"

namespace {

// One change to the displays, of a kind the game makes: cells written (some
// blinking), pixels and boxes drawn, the display switched, the caret moved
// (on and off the screen's rows), or nothing but time going by.
void change(Displays& d, std::mt19937& random) {
    auto pick = [&](int low, int high) { return std::uniform_int_distribution(low, high)(random); };
    switch (pick(0, 6)) {
        case 0:
            for (int n = pick(1, 6); n > 0; --n)
                d.text.put(pick(1, 25), pick(1, 80),
                           Cell{std::uint8_t(pick(0, 255)), std::uint8_t(pick(0, 15)),
                                std::uint8_t(pick(0, 7)), pick(0, 3) == 0});
            break;
        case 1:
            d.grid.locate(pick(1, 30), pick(1, 80));
            d.grid.setColor(pick(0, 15), pick(0, 7));
            d.grid.printPlain(std::string(std::size_t(pick(1, 12)), char(pick(33, 254))));
            break;
        case 2:
            for (int n = pick(1, 40); n > 0; --n)
                d.planar.setPixel(pick(0, 639), pick(0, 479), pick(0, 15));
            break;
        case 3:
            d.planar.box(pick(0, 639), pick(0, 479), pick(0, 639), pick(0, 479), pick(0, 15),
                         std::uint16_t(pick(0, 0xFFFF)));
            break;
        case 4:
            d.graphicsSelected = !d.graphicsSelected;
            break;
        case 5:
            d.caret = {pick(0, 3) != 0, pick(0, 31), pick(0, 81)};
            break;
        default:
            break;
    }
}

// The smallest rectangle holding every pixel that differs between two pictures.
ScreenPicture::Rect differing(const std::vector<std::uint8_t>& was, const ScreenPicture& now) {
    int left = ScreenPicture::width, right = -1, top = -1, bottom = -1;
    for (int y = 0; y < ScreenPicture::height; ++y) {
        const std::uint8_t* before = &was[std::size_t(y * ScreenPicture::width)];
        const std::uint8_t* after = now.colours() + y * ScreenPicture::width;
        if (std::equal(before, before + ScreenPicture::width, after)) continue;
        for (int x = 0; x < ScreenPicture::width; ++x)
            if (before[x] != after[x]) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        if (top < 0) top = y;
        bottom = y;
    }
    if (top < 0) return {};
    return {left, top, right - left + 1, bottom - top + 1};
}

std::vector<std::uint8_t> copied(const ScreenPicture& picture) {
    return {picture.colours(), picture.colours() + ScreenPicture::width * ScreenPicture::height};
}

}  // namespace

// A picture kept from one composing to the next, which composes only the rows
// that changed, is at every step the picture composed afresh; the rectangle
// it gives is exactly where it differs from the one before; and it stays as it
// is until the moment it says it changes by itself.
TEST(ScreenPicture, KeptPictureIsTheFreshOneAndSaysWhereAndWhenItChanges) {
    std::mt19937 random(20270103);
    Displays d;
    ScreenPicture kept;
    double now = 0;
    for (int step = 0; step < 1200; ++step) {
        change(d, random);
        now += std::uniform_int_distribution(0, 600)(random);
        const std::vector<std::uint8_t> before = copied(kept);
        const ScreenPicture::Rect changed = kept.compose(d, now);
        ScreenPicture fresh;
        fresh.compose(d, now);
        ASSERT_TRUE(std::equal(kept.colours(),
                               kept.colours() + ScreenPicture::width * ScreenPicture::height,
                               fresh.colours()))
            << "step " << step;
        ASSERT_EQ(changed, differing(before, kept)) << "step " << step;
        const int wait = kept.msToNextChange(now);
        ASSERT_EQ(wait, fresh.msToNextChange(now)) << "step " << step;
        if (wait < 0) continue;
        ScreenPicture later;
        later.compose(d, now + wait - 0.5);
        ASSERT_TRUE(std::equal(later.colours(),
                               later.colours() + ScreenPicture::width * ScreenPicture::height,
                               kept.colours()))
            << "step " << step << ": changed before the " << wait << " ms it said";
    }
}

// What the picture holds, pixel by pixel: the text display centred with the
// blink of its cells and the caret's underline on a cell's two lowest pixel
// rows; the graphics display whole, with the caret over its text grid.
TEST(ScreenPicture, ShowsTheDisplayCentredWithItsBlinkAndCaret) {
    Displays d;
    d.text.put(1, 1, Cell{0xDB, 15, 1, true});
    d.text.put(25, 80, Cell{0xDB, 14, 0, false});
    d.caret = {true, 2, 3};
    d.text.put(2, 3, Cell{' ', 10, 0, false});
    ScreenPicture picture;
    picture.compose(d, 0);
    const Picture text = textPicture(d.text, true);
    for (int y = 0; y < ScreenPicture::height; ++y) {
        const bool underline = y == 40 + 16 + 14 || y == 40 + 16 + 15;
        for (int x = 0; x < ScreenPicture::width; ++x) {
            int expected = y < 40 || y >= 440 ? 0 : text.at(x, y - 40);
            if (underline && x >= 16 && x < 24) expected = 10;
            ASSERT_EQ(picture.at(x, y), expected) << x << "," << y;
        }
    }
    // The caret blinks off at 235 ms and on again at 470, when the cell
    // blinks off, until 940.
    EXPECT_EQ(picture.msToNextChange(0), 235);
    const int underline = 40 + 16 + 15;
    struct Moment {
        double ms;
        int cell, caret, next;
    };
    for (const Moment& m : {Moment{235, 15, 0, 235}, Moment{470, 1, 10, 235},
                            Moment{705, 1, 0, 235}, Moment{940, 15, 10, 235}}) {
        picture.compose(d, m.ms);
        EXPECT_EQ(picture.at(0, 40), m.cell) << m.ms;
        EXPECT_EQ(picture.at(16, underline), m.caret) << m.ms;
        EXPECT_EQ(picture.msToNextChange(m.ms + 100), m.next - 100) << m.ms;
    }

    d.graphicsSelected = true;
    d.caret = {true, 30, 80};
    d.grid.put(30, 80, Cell{' ', 12, 0, false});
    d.planar.setPixel(0, 0, 9);
    picture.compose(d, 1000);
    EXPECT_EQ(picture.at(0, 0), 9);
    EXPECT_EQ(picture.at(639, 479), 12);
    EXPECT_EQ(picture.at(639, 463), 0);
    // The graphics display does not blink its cells: only the caret changes.
    d.caret.visible = false;
    picture.compose(d, 1000);
    EXPECT_EQ(picture.at(639, 479), 0);
    EXPECT_EQ(picture.msToNextChange(1000), -1);
}
