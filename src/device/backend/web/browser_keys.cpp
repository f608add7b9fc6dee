// SPDX-License-Identifier: GPL-2.0-or-later
#include "device/backend/web/browser_keys.h"

#include <array>
#include <utility>

#include "device/cp437.h"
#include "device/keys.h"

namespace {

std::string extended(int scan) {
    return std::string{'\0', char(scan)};
}

std::string ordinary(int code) {
    return std::string(1, char(code));
}

// The browser's names of the keys that type no character, and their PC scan
// codes.
constexpr std::array<std::pair<std::string_view, int>, 12> scanCodes = {{
    {"ArrowUp", scanUp},
    {"ArrowDown", scanDown},
    {"ArrowLeft", scanLeft},
    {"ArrowRight", scanRight},
    {"Home", scanHome},
    {"End", scanEnd},
    {"PageUp", scanPageUp},
    {"PageDown", scanPageDown},
    {"Insert", scanInsert},
    {"Delete", scanDelete},
    {"F11", scanF11},
    {"F12", scanF12},
}};

// Keys that type nothing by themselves.
constexpr std::array<std::string_view, 13> silentKeys = {
    "Shift",   "Control",    "Alt",   "AltGraph", "Meta", "OS",  "CapsLock",
    "NumLock", "ScrollLock", "Hyper", "Super",    "Fn",   "Dead"};

// The keypad's 5 without Num Lock: the browser calls it "Clear".
constexpr std::string_view keypadCentre = "Clear";

// The single code point of a key that types one character; 0 otherwise.
char32_t onlyCharacter(std::string_view text) {
    if (text.empty()) return 0;
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(0);
    std::size_t length = lead < 0x80             ? 1
                         : (lead & 0xE0) == 0xC0 ? 2
                         : (lead & 0xF0) == 0xE0 ? 3
                         : (lead & 0xF8) == 0xF0 ? 4
                                                 : 0;
    if (length == 0 || text.size() != length) return 0;
    char32_t c = length == 1 ? lead : char32_t(lead & (0x7F >> length));
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return 0;
        c = c << 6 | char32_t(byte(i) & 0x3F);
    }
    return c;
}

// F1..F10, with Shift their shifted codes; 0 for any other key.
int functionKeyScan(std::string_view key, bool shift) {
    if (key.size() < 2 || key.size() > 3 || key[0] != 'F') return 0;
    int number = 0;
    for (char digit : key.substr(1)) {
        if (digit < '0' || digit > '9') return 0;
        number = number * 10 + (digit - '0');
    }
    if (number < 1 || number > 10) return 0;
    return (shift ? scanShiftF1 : scanF1) + number - 1;
}

}  // namespace

std::string keyFromBrowser(const BrowserKey& pressed) {
    const std::string_view key = pressed.key;
    if (key == "Enter") return ordinary(keyEnter);
    if (key == "Escape") return ordinary(keyEscape);
    if (key == "Backspace") return ordinary(keyBackspace);
    if (key == "Tab") return pressed.shift ? extended(scanShiftTab) : ordinary(keyTab);
    if (key == keypadCentre) return extended(scanKeypadCentre);
    for (std::string_view silent : silentKeys)
        if (key == silent) return "";
    if (int scan = functionKeyScan(key, pressed.shift)) return extended(scan);
    for (const auto& [name, scan] : scanCodes)
        if (key == name) return extended(scan);
    char32_t c = onlyCharacter(key);
    if (c == 0) return extended(scanUnknown);
    // Control and a letter is its control code, as on a PC; Control and @
    // (or Space) types NUL.
    if (pressed.ctrl && !pressed.alt) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
            return ordinary(int((c | 0x20) - 'a' + 1));
        if (c == '@' || c == ' ') return extended(scanCtrlAt);
    }
    if (auto byte = cp437FromUnicode(c)) return ordinary(*byte);
    return "";
}
