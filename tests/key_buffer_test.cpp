// SPDX-License-Identifier: GPL-2.0-or-later
#include "device/key_buffer.h"

#include <gtest/gtest.h>

#include <string>

// Fifteen keys wait in the order typed; the sixteenth and every later one are
// dropped until a key is taken, and then the buffer goes round again.
TEST(KeyBuffer, HoldsFifteenKeysInOrderAndDropsTheRest) {
    KeyBuffer buffer;
    for (int i = 0; i < 40; ++i) EXPECT_EQ(buffer.push(std::string(1, char('a' + i % 26))), i < 15);
    EXPECT_EQ(buffer.size(), 15u);
    EXPECT_EQ(buffer.pop(), "a");
    EXPECT_TRUE(buffer.push(std::string("\0H", 2)));
    EXPECT_FALSE(buffer.push("z"));
    std::string rest;
    while (!buffer.empty()) rest += buffer.pop();
    EXPECT_EQ(rest, std::string("bcdefghijklmno\0H", 16));
    EXPECT_EQ(buffer.pop(), "");
}

// While a line is read the buffer holds 256 keys, going round from wherever
// the taking stood; at the end of the line read the oldest fifteen stay, in
// order, and the usual fifteen hold again.
TEST(KeyBuffer, HoldsAWholeLineWhileOneIsReadAndFifteenAfter) {
    KeyBuffer buffer;
    for (int i = 0; i < 15; ++i) buffer.push("-");
    for (int i = 0; i < 10; ++i) buffer.pop();
    buffer.readingLine(true);
    int kept = 0;
    for (int i = 0; i < 300; ++i) kept += buffer.push(std::string(1, char('a' + i % 26)));
    EXPECT_EQ(kept, 251);
    EXPECT_EQ(buffer.size(), 256u);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(buffer.pop(), "-");
    buffer.readingLine(false);
    EXPECT_EQ(buffer.size(), 15u);
    EXPECT_FALSE(buffer.push("z"));
    std::string rest;
    while (!buffer.empty()) rest += buffer.pop();
    EXPECT_EQ(rest, "abcdefghijklmno");
    for (int i = 0; i < 20; ++i) EXPECT_EQ(buffer.push("k"), i < 15);
}
