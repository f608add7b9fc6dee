// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#if GARVOLK_HAVE_SDL

#include <string>
#include <vector>

#include "device/backend/window/sdl_keys.h"
#include "device/keys.h"

namespace {

std::string scan(int code) {
    return std::string{'\0', char(code)};
}

SDL_Keysym pressed(SDL_Keycode key, Uint16 mod = KMOD_NONE) {
    SDL_Keysym k{};
    k.sym = key;
    k.mod = mod;
    return k;
}

TEST(WindowKeys, PressedKeysBecomeTheKeyboardsCodes) {
    struct Case {
        SDL_Keycode key;
        Uint16 mod;
        std::string code;
    };
    const std::vector<Case> cases = {
        {SDLK_RETURN, KMOD_NONE, "\r"},
        {SDLK_KP_ENTER, KMOD_NONE, "\r"},
        {SDLK_ESCAPE, KMOD_NONE, "\x1b"},
        {SDLK_BACKSPACE, KMOD_NONE, "\b"},
        {SDLK_TAB, KMOD_NONE, "\t"},
        {SDLK_TAB, KMOD_LSHIFT, scan(15)},
        {SDLK_UP, KMOD_NONE, scan(72)},
        {SDLK_DOWN, KMOD_NONE, scan(80)},
        {SDLK_LEFT, KMOD_NONE, scan(75)},
        {SDLK_RIGHT, KMOD_NONE, scan(77)},
        {SDLK_HOME, KMOD_NONE, scan(71)},
        {SDLK_END, KMOD_NONE, scan(79)},
        {SDLK_PAGEUP, KMOD_NONE, scan(73)},
        {SDLK_PAGEDOWN, KMOD_NONE, scan(81)},
        {SDLK_INSERT, KMOD_NONE, scan(82)},
        {SDLK_DELETE, KMOD_NONE, scan(83)},
        {SDLK_F1, KMOD_NONE, scan(59)},
        {SDLK_F10, KMOD_NONE, scan(68)},
        {SDLK_F11, KMOD_NONE, scan(133)},
        {SDLK_F12, KMOD_NONE, scan(134)},
        // The keypad moves without Num Lock and types its digits with it.
        {SDLK_KP_8, KMOD_NONE, scan(72)},
        {SDLK_KP_5, KMOD_NONE, scan(76)},
        {SDLK_KP_PERIOD, KMOD_NONE, scan(83)},
        {SDLK_KP_8, KMOD_NUM, ""},
        // Control and a letter is its control code; with Alt it is no code.
        {SDLK_a, KMOD_LCTRL, "\x01"},
        {SDLK_z, KMOD_RCTRL, "\x1a"},
        {SDLK_a, KMOD_LCTRL | KMOD_LALT, ""},
        // Characters arrive as text, shifts and locks give nothing.
        {SDLK_a, KMOD_NONE, ""},
        {SDLK_SPACE, KMOD_NONE, ""},
        {SDLK_KP_PLUS, KMOD_NONE, ""},
        {SDLK_LSHIFT, KMOD_NONE, ""},
        {SDLK_CAPSLOCK, KMOD_NONE, ""},
        // A key the PC keyboard lacks is still an extended key.
        {SDLK_PRINTSCREEN, KMOD_NONE, scan(scanUnknown)},
        {SDLK_F13, KMOD_NONE, scan(scanUnknown)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(keyFromKeysym(pressed(c.key, c.mod)), c.code)
            << SDL_GetKeyName(c.key) << " mod " << c.mod;
}

TEST(WindowKeys, TypedTextBecomesCodePageBytes) {
    struct Case {
        const char* text;
        std::vector<std::string> keys;
    };
    const std::vector<Case> cases = {
        {"a", {"a"}},
        {"~", {"~"}},
        {"é", {"\x82"}},
        {"a▒b", {"a", "\xb1", "b"}},
        {"\u00a0", {"\xff"}},
        {"☺⌂中", {}},  // pictures of codes and what the code page lacks
        {"\xff"
         "a\xc3",
         {"a"}},  // broken sequences type nothing
    };
    for (const Case& c : cases) EXPECT_EQ(keysFromText(c.text), c.keys) << c.text;
}

}  // namespace

#endif
