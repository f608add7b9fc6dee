// SPDX-License-Identifier: GPL-2.0-or-later
#include "device/backend/recording/bytes.h"

#include <zlib.h>

#include "device/backend/recording/recording.h"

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

std::string unpack(std::string_view packed, std::size_t size) {
    // One byte more than the size is given room, so a stream that holds more
    // than it says is noticed.
    std::string bytes(size + 1, '\0');
    uLongf got = uLongf(bytes.size());
    int result = uncompress(reinterpret_cast<Bytef*>(bytes.data()), &got,
                            reinterpret_cast<const Bytef*>(packed.data()), uLong(packed.size()));
    if (result != Z_OK || got != size) throw RecordingError{"a stored file is damaged"};
    bytes.resize(size);
    return bytes;
}

}  // namespace recording
