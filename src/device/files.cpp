#include "device/files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "device/error.h"

int errnoToErrorNumber(int errnoValue) {
    switch (errnoValue) {
        case ENOENT:
            return 53;  // File not found
        case EACCES:
        case EPERM:
        case EROFS:
        case ETXTBSY:
            return 70;  // Permission denied
        case EISDIR:
            return 75;  // Path/File access error
        case ENOTDIR:
        case ELOOP:
            return 76;  // Path not found
        case ENAMETOOLONG:
            return 64;  // Bad file name
        case EMFILE:
        case ENFILE:
            return 67;  // Too many files
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return 61;  // Disk full
        case ENOMEM:
            return 7;  // Out of memory
        case ENXIO:
        case ENODEV:
            return 68;  // Device unavailable
        default:
            return 57;  // Device I/O error
    }
}

namespace {

// Closes the file however the reading ends.
class OpenFile {
  public:
    explicit OpenFile(const std::string& name) {
        do fd_ = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
        while (fd_ < 0 && errno == EINTR);
        if (fd_ < 0) throw GameError{errnoToErrorNumber(errno)};
    }
    ~OpenFile() { ::close(fd_); }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;

    int fd() const { return fd_; }

  private:
    int fd_ = -1;
};

}  // namespace

std::string readWholeFile(const std::string& name) {
    OpenFile file(name);
    std::string content;
    char buffer[65536];
    for (;;) {
        ssize_t got = ::read(file.fd(), buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            throw GameError{errnoToErrorNumber(errno)};
        }
        if (got == 0) return content;
        content.append(buffer, static_cast<std::size_t>(got));
    }
}
