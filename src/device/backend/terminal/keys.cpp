// SPDX-License-Identifier: GPL-2.0-or-later
#include "device/backend/terminal/keys.h"

#include <curses.h>

#include <array>
#include <utility>

#include "device/cp437.h"
#include "device/keys.h"

namespace {

// The braces build two characters from a list; a string made from a C literal would stop at the
// leading zero and come out empty.
std::string extended(int scan) {
    return std::string{'\0', char(scan)};
}

std::string ordinary(int code) {
    return std::string(1, char(code));
}

// Curses key codes and the scan codes the PC keyboard gives the same keys.
constexpr std::array<std::pair<int, int>, 14> scanCodes = {{
    {KEY_UP, scanUp},
    {KEY_LEFT, scanLeft},
    {KEY_RIGHT, scanRight},
    {KEY_DOWN, scanDown},
    {KEY_HOME, scanHome},
    {KEY_END, scanEnd},
    {KEY_IC, scanInsert},
    {KEY_DC, scanDelete},
    {KEY_PPAGE, scanPageUp},
    {KEY_NPAGE, scanPageDown},
    {KEY_B2, scanKeypadCentre},
    {KEY_BTAB, scanShiftTab},
    {KEY_F(11), scanF11},
    {KEY_F(12), scanF12},
}};

}  // namespace

std::string keyFromKeyCode(int code) {
    if (code == KEY_ENTER) return ordinary(keyEnter);
    if (code == KEY_BACKSPACE) return ordinary(keyBackspace);
    // The scan codes are taken to run on without a gap: KEY_F(3) gives scanF1 + 2. F11 and F12
    // come from the table instead.
    if (code >= KEY_F(1) && code <= KEY_F(10)) return extended(scanF1 + code - KEY_F(1));
    // Terminals report Shift+F1..F10 as F13..F22.
    if (code >= KEY_F(13) && code <= KEY_F(22)) return extended(scanShiftF1 + code - KEY_F(13));
    for (const auto& [key, scan] : scanCodes)
        if (key == code) return extended(scan);
    return extended(scanUnknown);
}

std::string keyFromCharacter(char32_t c) {
    // A lone zero byte would look like the start of an extended key, so this character is sent as
    // one.
    if (c == 0) return extended(scanCtrlAt);
    // Tested before the ASCII case below, which would pass a newline on as 10 instead of Enter's
    // 13.
    if (c == '\n' || c == '\r') return ordinary(keyEnter);
    if (c == 127 || c == char32_t(keyBackspace)) return ordinary(keyBackspace);
    if (c < 128) return std::string(1, char(c));
    if (auto byte = cp437FromUnicode(c)) return std::string(1, char(*byte));
    return "";
}
