// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <string>

// What a key read from curses is in the keyboard's codes: "" for nothing the
// game can see, one byte for an ordinary key, or 0 and the PC scan code for an
// extended key (scanUnknown for one the PC keyboard has no code for).

// A key curses reports as a key code (KEY_UP, KEY_F(1), ...).
std::string keyFromKeyCode(int code);
// A typed character: ASCII as itself (Enter 13, Backspace 8), any other
// character as its code page 437 byte, "" when the code page has none.
std::string keyFromCharacter(char32_t character);
