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
    const RecordingError damaged{"a stored file is damaged"};
    z_stream stream = {};
    if (inflateInit(&stream) != Z_OK) throw damaged;
    std::string bytes(std::min(size, keep), '\0');
    // What lies past the bytes kept is inflated into scratch and counted: the
    // stream must still give exactly size bytes, and end where the packed
    // bytes end.
    char scratch[65536];
    std::size_t got = 0;
    int result = Z_OK;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    stream.avail_in = uInt(packed.size());
    while (result == Z_OK) {
        const bool keeping = got < bytes.size();
        char* into = keeping ? bytes.data() + got : scratch;
        const std::size_t room = keeping ? bytes.size() - got : sizeof scratch;
        stream.next_out = reinterpret_cast<Bytef*>(into);
        stream.avail_out = uInt(room);
        result = inflate(&stream, Z_NO_FLUSH);
        got += room - stream.avail_out;
        // Past the size, or with nothing more to inflate: no need to go on.
        if (got > size) break;
    }
    const bool whole = result == Z_STREAM_END && got == size && stream.avail_in == 0;
    inflateEnd(&stream);
    if (!whole) throw damaged;
    return bytes;
}

}  // namespace recording
