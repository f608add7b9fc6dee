// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#if GARVOLK_HAVE_SDL

#include <SDL.h>

#include <string>
#include <vector>

// What a key pressed in the window is in the keyboard's codes. SDL reports a
// key twice: as a key press, and as the text it types when it types any.

// A pressed key that makes no character: one byte (Enter, Esc, Backspace, Tab,
// a control letter), or 0 and the PC scan code (scanUnknown for one the PC
// keyboard has no code for); "" when it gives no code (shifts, locks) or its
// character arrives as text.
std::string keyFromKeysym(const SDL_Keysym& key);
// The typed text, one key a character in its code page 437 byte; a character
// the code page has no byte for, or a broken UTF-8 sequence, types nothing.
std::vector<std::string> keysFromText(const char* utf8);

#endif
