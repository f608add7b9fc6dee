#include "device/backend/terminal/keys.h"

#include <curses.h>

#include <array>
#include <utility>

#include "device/cp437.h"

namespace {

std::string extended(int scan) {
    return std::string{'\0', char(scan)};
}

// Curses key codes and the scan codes the PC keyboard gives the same keys.
constexpr std::array<std::pair<int, int>, 14> scanCodes = {{
    {KEY_UP, 72},
    {KEY_LEFT, 75},
    {KEY_RIGHT, 77},
    {KEY_DOWN, 80},
    {KEY_HOME, 71},
    {KEY_END, 79},
    {KEY_IC, 82},
    {KEY_DC, 83},
    {KEY_PPAGE, 73},
    {KEY_NPAGE, 81},
    {KEY_B2, 76},  // the keypad's middle key
    {KEY_BTAB, 15},
    {KEY_F(11), 133},
    {KEY_F(12), 134},
}};

}  // namespace

std::string keyFromKeyCode(int code) {
    if (code == KEY_ENTER) return "\r";
    if (code == KEY_BACKSPACE) return "\b";
    if (code >= KEY_F(1) && code <= KEY_F(10)) return extended(59 + code - KEY_F(1));
    // Terminals report Shift+F1..F10 as F13..F22.
    if (code >= KEY_F(13) && code <= KEY_F(22)) return extended(84 + code - KEY_F(13));
    for (const auto& [key, scan] : scanCodes)
        if (key == code) return extended(scan);
    return extended(unknownScanCode);
}

std::string keyFromCharacter(char32_t c) {
    if (c == 0) return extended(3);  // Ctrl+@, as the PC keyboard gives it
    if (c == '\n' || c == '\r') return "\r";
    if (c == 127 || c == 8) return "\b";
    if (c < 128) return std::string(1, char(c));
    for (int byte = 128; byte < 256; ++byte)
        if (cp437ToUnicode(std::uint8_t(byte)) == c) return std::string(1, char(byte));
    return "";
}
