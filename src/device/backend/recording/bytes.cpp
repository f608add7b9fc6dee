// SPDX-License-Identifier: GPL-2.0-or-later
#include "device/backend/recording/bytes.h"

#include <zlib.h>

#include <algorithm>

#include "device/backend/recording/recording.h"

// The game's own deflate and inflate, on zlib; the web page's are the
// browser's (src/device/backend/web/page_deflate.cpp).

namespace recording {

std::string pack(std::string_view bytes) {
    uLongf size = compressBound(uLong(bytes.size()));
    std::string packed(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &size,
                  reinterpret_cast<const Bytef*>(bytes.data()), uLong(bytes.size()),
                  Z_BEST_COMPRESSION) != Z_OK)
        throw RecordingError{"a file could not be packed"};
    packed.resize(size);
    return packed;
}

std::string unpack(std::string_view packed, std::size_t size, std::size_t keep) {
    // Only what is kept is inflated: a file stored larger (format 1's) is cut
    // there, and what lies past it is neither inflated nor looked at. A file
    // kept whole must be exactly one stream that gives exactly size bytes and
    // ends where the packed bytes end; a byte more of room tells one that
    // gives more.
    const std::size_t kept = std::min(size, keep);
    std::string bytes(kept + 1, '\0');
    z_stream stream = {};
    if (inflateInit(&stream) != Z_OK) throw RecordingError{"a stored file cannot be unpacked"};
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    stream.avail_in = uInt(packed.size());
    stream.next_out = reinterpret_cast<Bytef*>(bytes.data());
    stream.avail_out = uInt(bytes.size());
    const int result = inflate(&stream, Z_FINISH);
    const std::size_t got = bytes.size() - stream.avail_out;
    const bool cut = size > keep &&
                     (result == Z_OK || result == Z_BUF_ERROR || result == Z_STREAM_END) &&
                     got >= kept;
    const bool whole = result == Z_STREAM_END && got == size && stream.avail_in == 0;
    inflateEnd(&stream);
    if (!cut && !whole) throw RecordingError{"a stored file is damaged"};
    bytes.resize(kept);
    return bytes;
}

}  // namespace recording
