#include "device/raw_picture.h"

#include "device/error.h"
#include "device/files.h"

std::string readRawPicture(const std::string& file) {
    std::string bytes = readWholeFile(file);
    constexpr std::size_t headerSize = 7;
    if (bytes.size() < headerSize) throw GameError{error::inputPastEnd};
    std::size_t count = std::uint8_t(bytes[5]) | std::size_t(std::uint8_t(bytes[6])) << 8;
    if (bytes.size() - headerSize < count) throw GameError{error::inputPastEnd};
    return bytes.substr(headerSize, count);
}
