#include "device/files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "device/error.h"

int errnoToErrorNumber(int errnoValue) {
    switch (errnoValue) {
        case ENOENT:
            return error::fileNotFound;
        case EACCES:
        case EPERM:
        case EROFS:
        case ETXTBSY:
            return error::permissionDenied;
        case EISDIR:
            return error::pathFileAccessError;
        case ENOTDIR:
        case ELOOP:
            return error::pathNotFound;
        case ENAMETOOLONG:
            return error::badFileName;
        case EMFILE:
        case ENFILE:
            return error::tooManyFiles;
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return error::diskFull;
        case ENOMEM:
            return error::outOfMemory;
        case ENXIO:
        case ENODEV:
            return error::deviceUnavailable;
        default:
            return error::deviceIoError;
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
