// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The Unicode picture of every code page 437 byte, the control-code pictures of
// 1..31 and 127 included, and the same picture as UTF-8.
char32_t cp437ToUnicode(std::uint8_t glyph);
std::string cp437ToUtf8(std::uint8_t glyph);
std::string utf8(char32_t codePoint);

// The byte a typed character is in code page 437: printable ASCII as itself,
// an upper-half picture as its byte; nothing for any other character (the
// control-code pictures and the house stand for codes, not for typing).
std::optional<std::uint8_t> cp437FromUnicode(char32_t character);
