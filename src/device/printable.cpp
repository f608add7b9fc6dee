// SPDX-License-Identifier: GPL-2.0-or-later
#include "device/printable.h"

#include <cstdint>

namespace {

void escape(std::string& out, std::uint8_t byte) {
    static const char digits[] = "0123456789abcdef";
    out += "\\x";
    out += digits[byte >> 4];
    out += digits[byte & 15];
}

// The length of the well-formed UTF-8 character at text[at] (shortest form,
// no surrogate, at most U+10FFFF), or 0.
std::size_t characterLength(std::string_view text, std::size_t at, char32_t& codePoint) {
    const auto byte = [&](std::size_t i) { return std::uint8_t(text[at + i]); };
    const std::uint8_t lead = byte(0);
    std::size_t length = lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : 2;
    // Bytes below 0xc2 are continuation bytes or could only begin an overlong form; those above
    // 0xf4 would pass U+10FFFF. The length test keeps the reads below inside the text.
    if (lead < 0xc2 || lead > 0xf4 || at + length > text.size()) return 0;
    // The mask keeps the lead's payload bits: 0x1f for two bytes, 0x0f for three, 0x07 for four.
    codePoint = lead & (0x7f >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xc0) != 0x80) return 0;
        codePoint = (codePoint << 6) | (byte(i) & 0x3f);
    }
    // Indexed by length. The bytes e0 80 80 decode to 0, which is below 0x800, so this overlong
    // form is refused.
    const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (codePoint < least[length] || codePoint > 0x10ffff ||
        (codePoint >= 0xd800 && codePoint <= 0xdfff))
        return 0;
    return length;
}

}  // namespace

std::string printable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const std::uint8_t byte = std::uint8_t(text[at]);
        if (byte >= 0x20 && byte < 0x7f) {
            out += char(byte);
            ++at;
            continue;
        }
        char32_t codePoint = 0;
        const std::size_t length = byte >= 0x80 ? characterLength(text, at, codePoint) : 0;
        // After a malformed sequence only one byte is escaped, and the next is tried as a fresh
        // start, so a good character behind a stray byte is kept. U+009B, the bytes c2 9b, becomes
        // \xc2\x9b.
        if (length == 0 || codePoint < 0xa0) {
            // A C1 control written as UTF-8 is escaped byte by byte, as any
            // other control is.
            for (std::size_t i = 0; i < (length ? length : 1); ++i)
                escape(out, std::uint8_t(text[at + i]));
            at += length ? length : 1;
            continue;
        }
        out.append(text.substr(at, length));
        at += length;
    }
    return out;
}
