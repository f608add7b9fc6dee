#include "device/raw_picture.h"

#include <cerrno>
#include <cstdio>
#include <memory>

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

std::string readRawPicture(const std::string& file) {
    std::unique_ptr<std::FILE, FileCloser> in(std::fopen(file.c_str(), "rb"));
    if (!in) throw GameError{openError(errno)};
    unsigned char header[7];
    std::size_t got = std::fread(header, 1, sizeof header, in.get());
    if (std::ferror(in.get())) throw GameError{57};
    if (got != sizeof header) throw GameError{62};
    std::string bytes(std::size_t(header[5] | header[6] << 8), '\0');
    got = std::fread(bytes.data(), 1, bytes.size(), in.get());
    if (std::ferror(in.get())) throw GameError{57};
    if (got != bytes.size()) throw GameError{62};
    return bytes;
}
