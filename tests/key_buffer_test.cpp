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
