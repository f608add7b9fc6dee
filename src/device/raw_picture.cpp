// SPDX-License-Identifier: GPL-2.0-or-later
#include "device/raw_picture.h"

#include "device/error.h"
#include "device/files.h"

namespace {

// The next count bytes of the file; error 62 when it ends before them.
std::string readBytes(ByteStream& in, std::size_t count) {
    std::string bytes;
    while (bytes.size() < count) {
        if (in.atEnd()) throw GameError{error::inputPastEnd};
        bytes += in.take();
    }
    return bytes;
}

}  // namespace

std::string readRawPicture(ByteStream& in) {
    constexpr std::size_t headerSize = 7;
    std::string header = readBytes(in, headerSize);
    std::size_t count = std::uint8_t(header[5]) | std::size_t(std::uint8_t(header[6])) << 8;
    return readBytes(in, count);
}
