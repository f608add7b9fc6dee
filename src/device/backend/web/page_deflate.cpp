// SPDX-License-Identifier: GPL-2.0-or-later
// A recording's files deflated and inflated in the web page, which has no
// zlib of its own: the browser's compression streams do it (zlib's format,
// RFC 1950), while the game waits as it does for a key.
#include <algorithm>

#include "device/backend/recording/bytes.h"
#include "device/backend/recording/recording.h"
#include "device/backend/web/page.h"

namespace recording {

std::string pack(std::string_view bytes) {
    const int size = page_deflate(bytes.data(), int(bytes.size()));
    if (size < 0) throw RecordingError{"a file could not be packed"};
    std::string packed(std::size_t(size), '\0');
    page_take_deflated(packed.data());
    return packed;
}

std::string unpack(std::string_view packed, std::size_t size, std::size_t keep) {
    std::string bytes(std::min(size, keep), '\0');
    // The stream must give exactly size bytes and end where the packed bytes
    // end; what lies past the bytes kept is only counted.
    if (!page_inflate(packed.data(), int(packed.size()), double(size), bytes.data(),
                      int(bytes.size())))
        throw RecordingError{"a stored file is damaged"};
    return bytes;
}

}  // namespace recording
