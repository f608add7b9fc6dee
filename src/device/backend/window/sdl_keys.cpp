// SPDX-License-Identifier: GPL-2.0-or-later
#include "device/backend/window/sdl_keys.h"

#if GARVOLK_HAVE_SDL

#include "device/cp437.h"
#include "device/keys.h"

namespace {

// The braces build the string from two chars, so the leading zero byte counts and the length is 2.
// Built from a C string it would end at that zero and come out empty, which callers take for no
// key.
std::string extended(int scan) {
    return std::string{'\0', char(scan)};
}

std::string ordinary(int code) {
    return std::string(1, char(code));
}

// The code points of a UTF-8 string; a broken sequence is skipped.
std::u32string decodeUtf8(const char* text) {
    std::u32string out;
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    while (*p) {
        // The number of continuation bytes the lead byte announces. A stray continuation byte
        // (0x80 to 0xBF) or a byte from 0xF8 up can't start a sequence, gives -1 and is stepped
        // over alone.
        int extra = *p < 0x80             ? 0
                    : (*p & 0xE0) == 0xC0 ? 1
                    : (*p & 0xF0) == 0xE0 ? 2
                    : (*p & 0xF8) == 0xF0 ? 3
                                          : -1;
        if (extra < 0) {
            ++p;
            continue;
        }
        // The shift leaves the lead byte's payload bits: 0x1F, 0x0F or 0x07 for one, two or three
        // bytes to follow. For C3 A9, C3 gives 3, and 3 << 6 | 0x29 is U+00E9.
        char32_t c = extra == 0 ? *p : char32_t(*p & (0x3F >> extra));
        ++p;
        bool ok = true;
        for (int i = 0; i < extra; ++i, ++p) {
            // The closing zero fails this test too, so a sequence cut short never reads past the
            // end. p stays on the offending byte, which is then tried as the start of a new
            // sequence.
            if ((*p & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            c = c << 6 | char32_t(*p & 0x3F);
        }
        if (ok) out += c;
    }
    return out;
}

// The keypad without Num Lock: the moving keys printed on it.
int keypadScan(SDL_Keycode key) {
    switch (key) {
        case SDLK_KP_8:
            return scanUp;
        case SDLK_KP_2:
            return scanDown;
        case SDLK_KP_4:
            return scanLeft;
        case SDLK_KP_6:
            return scanRight;
        case SDLK_KP_7:
            return scanHome;
        case SDLK_KP_1:
            return scanEnd;
        case SDLK_KP_9:
            return scanPageUp;
        case SDLK_KP_3:
            return scanPageDown;
        case SDLK_KP_0:
            return scanInsert;
        case SDLK_KP_PERIOD:
            return scanDelete;
        case SDLK_KP_5:
            return scanKeypadCentre;
        default:
            return 0;
    }
}

}  // namespace

// The order of the tests matters: keys with a code of their own are settled in the switch, before
// the range tests below could claim them, as the last one would the keypad's Enter.
std::string keyFromKeysym(const SDL_Keysym& k) {
    switch (k.sym) {
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return ordinary(keyEnter);
        case SDLK_ESCAPE:
            return ordinary(keyEscape);
        case SDLK_BACKSPACE:
            return ordinary(keyBackspace);
        case SDLK_TAB:
            return k.mod & KMOD_SHIFT ? extended(scanShiftTab) : ordinary(keyTab);
        case SDLK_UP:
            return extended(scanUp);
        case SDLK_DOWN:
            return extended(scanDown);
        case SDLK_LEFT:
            return extended(scanLeft);
        case SDLK_RIGHT:
            return extended(scanRight);
        case SDLK_HOME:
            return extended(scanHome);
        case SDLK_END:
            return extended(scanEnd);
        case SDLK_PAGEUP:
            return extended(scanPageUp);
        case SDLK_PAGEDOWN:
            return extended(scanPageDown);
        case SDLK_INSERT:
            return extended(scanInsert);
        case SDLK_DELETE:
            return extended(scanDelete);
        case SDLK_F11:
            return extended(scanF11);
        case SDLK_F12:
            return extended(scanF12);
        // Without these cases a modifier or lock pressed alone would fall through to scanUnknown
        // and count as a key.
        case SDLK_LSHIFT:
        case SDLK_RSHIFT:
        case SDLK_LCTRL:
        case SDLK_RCTRL:
        case SDLK_LALT:
        case SDLK_RALT:
        case SDLK_LGUI:
        case SDLK_RGUI:
        case SDLK_MODE:
        case SDLK_CAPSLOCK:
        case SDLK_NUMLOCKCLEAR:
        case SDLK_SCROLLLOCK:
            return "";
        default:
            break;
    }
    // F1 to F10 are consecutive in both numberings, so F5 is scanF1 + 4.
    if (k.sym >= SDLK_F1 && k.sym <= SDLK_F10) return extended(scanF1 + int(k.sym - SDLK_F1));
    // With Num Lock on, the digit or point comes as text, and a code here would enter the key
    // twice.
    if (int scan = keypadScan(k.sym)) return k.mod & KMOD_NUM ? "" : extended(scan);
    // Control and a letter is its control code, as on a PC.
    if ((k.mod & KMOD_CTRL) && !(k.mod & KMOD_ALT) && k.sym >= SDLK_a && k.sym <= SDLK_z)
        return ordinary(int(k.sym - SDLK_a + 1));
    // Printable keys and the keypad's characters arrive as text.
    if (k.sym >= SDLK_SPACE && k.sym < SDLK_DELETE) return "";
    if (k.sym >= SDLK_KP_DIVIDE && k.sym <= SDLK_KP_PERIOD) return "";
    return extended(scanUnknown);
}

std::vector<std::string> keysFromText(const char* utf8) {
    std::vector<std::string> keys;
    for (char32_t c : decodeUtf8(utf8))
        if (auto byte = cp437FromUnicode(c)) keys.emplace_back(1, char(*byte));
    return keys;
}

#endif
