#include "device/graphics.h"

#include <cerrno>
#include <cstdio>
#include <memory>

#include "device/devices.h"
#include "device/error.h"

namespace {

// The error number of a file that cannot be opened.
int openError(int err) {
    switch (err) {
        case ENOENT:
        case ENOTDIR:
            return 53;
        case EACCES:
        case EPERM:
            return 70;
        default:
            return 57;
    }
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

void drawBox(int x1, int y1, int x2, int y2, int colour, std::uint16_t style) {
    devices().planar.box(x1, y1, x2, y2, colour, style);
}

std::vector<std::uint8_t> getImage(int x1, int y1, int x2, int y2) {
    return devices().planar.get(x1, y1, x2, y2);
}

void putImage(int x, int y, const std::uint8_t* record, std::size_t available) {
    devices().planar.put(x, y, record, available);
}

void loadPicture(const std::string& file, int offset) {
    std::unique_ptr<std::FILE, FileCloser> in(std::fopen(file.c_str(), "rb"));
    if (!in) throw GameError{openError(errno)};
    unsigned char header[7];
    if (std::fread(header, 1, sizeof header, in.get()) != sizeof header) throw GameError{62};
    std::size_t count = std::size_t(header[5] | header[6] << 8);
    std::string bytes(count, '\0');
    std::size_t got = std::fread(bytes.data(), 1, count, in.get());
    if (std::ferror(in.get())) throw GameError{57};
    if (got != count) throw GameError{62};
    devices().planar.loadRaw(bytes, offset);
}
