// SPDX-License-Identifier: GPL-2.0-or-later
#include "chart/names.h"

#include <cstdint>

#include "device/cp437.h"

namespace chart {

namespace {

// Controls, the line breaks past ASCII, and the marks that turn the direction
// of the text after them: a name with one would show the names and scores
// beside it backwards.
bool isControl(char32_t c) {
    return c < 0x20 || (c >= 0x7f && c < 0xa0) || c == 0x2028 || c == 0x2029 || c == 0x200e ||
           c == 0x200f || (c >= 0x202a && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069);
}

// The next character of well-formed UTF-8 at pos (moved past it), or nothing.
bool nextCharacter(std::string_view text, std::size_t& pos, char32_t& out) {
    auto byte = [&](std::size_t i) { return std::uint8_t(text[i]); };
    std::uint8_t first = byte(pos);
    std::size_t length = first < 0x80         ? 1
                         : (first >> 5) == 6  ? 2
                         : (first >> 4) == 14 ? 3
                         : (first >> 3) == 30 ? 4
                                              : 0;
    if (length == 0 || pos + length > text.size()) return false;
    char32_t c = length == 1 ? first : first & (0x7f >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(pos + i) & 0xc0) != 0x80) return false;
        c = (c << 6) | (byte(pos + i) & 0x3f);
    }
    // Overlong forms, surrogates and numbers past Unicode are not characters.
    static constexpr char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < least[length] || c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff)) return false;
    pos += length;
    out = c;
    return true;
}

}  // namespace

std::string boardName(std::string_view cp437) {
    std::string name;
    std::size_t characters = 0;
    for (char byte : cp437) {
        // The bytes below 32 and 127 are keys the line input never takes;
        // their pictures would only hide what the player typed.
        std::uint8_t glyph = std::uint8_t(byte);
        if (glyph < 0x20 || glyph == 0x7f) continue;
        if (characters == longestName) break;
        name += cp437ToUtf8(glyph);
        ++characters;
    }
    return name.empty() ? "anonymous" : name;
}

bool acceptableName(std::string_view utf8) {
    std::size_t characters = 0;
    for (std::size_t pos = 0; pos < utf8.size();) {
        char32_t c = 0;
        if (!nextCharacter(utf8, pos, c) || isControl(c)) return false;
        if (++characters > longestName) return false;
    }
    return characters > 0;
}

}  // namespace chart
