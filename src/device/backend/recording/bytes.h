// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The numbers and strings of a recording's records: unsigned numbers as
// little-endian base-128 (7 bits a byte, the high bit set on all but the
// last), signed ones zigzagged first, strings and packed files as a length and
// their bytes.
namespace recording {

inline void putNumber(std::string& out, std::uint64_t n) {
    while (n >= 0x80) {
        out += char(std::uint8_t(n) | 0x80);
        n >>= 7;
    }
    out += char(n);
}

inline void putSigned(std::string& out, std::int64_t n) {
    putNumber(out, (std::uint64_t(n) << 1) ^ std::uint64_t(n >> 63));
}

inline void putBytes(std::string& out, std::string_view bytes) {
    putNumber(out, bytes.size());
    out += bytes;
}

inline std::int64_t unzigzag(std::uint64_t n) {
    return std::int64_t(n >> 1) ^ -std::int64_t(n & 1);
}

// A file's bytes deflated (zlib), and back. unpack gives the first keep of
// the size bytes packed; it throws RecordingError when packed bytes kept
// whole are not one stream that gives exactly size bytes, or a file cut short
// of its size gives less than keep.
std::string pack(std::string_view bytes);
std::string unpack(std::string_view packed, std::size_t size, std::size_t keep = SIZE_MAX);

}  // namespace recording
