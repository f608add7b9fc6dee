#pragma once

#include <cstdint>
#include <string>

// The Unicode picture of every code page 437 byte, the control-code pictures of
// 1..31 and 127 included, and the same picture as UTF-8.
char32_t cp437ToUnicode(std::uint8_t glyph);
std::string cp437ToUtf8(std::uint8_t glyph);
std::string utf8(char32_t codePoint);
