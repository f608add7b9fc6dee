// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <string>
#include <string_view>

// A key pressed in the page, as the browser names it: the character it
// types, or a name such as "ArrowUp" (the keypad's keys without Num Lock are
// named for the moves printed on them), and the modifiers held.
struct BrowserKey {
    std::string_view key;
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
};

// The key in the keyboard's codes: one byte for an ordinary key, 0 and the PC
// scan code for an extended key (scanUnknown for one the PC has no code
// for), "" for a key that types nothing (a shift, a lock, a character code
// page 437 has no byte for).
std::string keyFromBrowser(const BrowserKey& pressed);
