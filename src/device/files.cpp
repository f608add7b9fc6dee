#include "device/files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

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

[[noreturn]] void failWith(int errnoValue) {
    throw GameError{errnoToErrorNumber(errnoValue)};
}

// open(2), carried on when a signal interrupts it; -1 and errno on failure.
int openFile(const char* name, int flags, mode_t mode = 0) {
    int fd;
    do fd = ::open(name, flags | O_CLOEXEC, mode);
    while (fd < 0 && errno == EINTR);
    return fd;
}

// Closes the file however the reading ends.
class OpenFile {
  public:
    explicit OpenFile(const std::string& name) : fd_(openFile(name.c_str(), O_RDONLY)) {
        if (fd_ < 0) failWith(errno);
    }
    ~OpenFile() { ::close(fd_); }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;

    int fd() const { return fd_; }

  private:
    int fd_;
};

// 0 when every byte is written, otherwise the errno of the failed write.
int writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t put = ::write(fd, bytes.data(), bytes.size());
        if (put < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        bytes.remove_prefix(std::size_t(put));
    }
    return 0;
}

}  // namespace

std::string readWholeFile(const std::string& name) {
    OpenFile file(name);
    std::string content;
    char buffer[65536];
    for (;;) {
        ssize_t got = ::read(file.fd(), buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            failWith(errno);
        }
        if (got == 0) return content;
        content.append(buffer, static_cast<std::size_t>(got));
    }
}

RecordFile::RecordFile(const std::string& name) {
    fd_ = openFile(name.c_str(), O_RDWR);
    if (fd_ < 0 && (errno == EACCES || errno == EROFS)) fd_ = openFile(name.c_str(), O_RDONLY);
    if (fd_ < 0 && errno == ENOENT) fd_ = openFile(name.c_str(), O_RDWR | O_CREAT, 0666);
    if (fd_ < 0) failWith(errno);
}

RecordFile::~RecordFile() {
    ::close(fd_);
}

void RecordFile::read(std::size_t offset, std::uint8_t* record, std::size_t size) const {
    std::memset(record, 0, size);
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = ::pread(fd_, record + got, size - got, off_t(offset + got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) failWith(errno);
        if (n == 0) break;
        got += std::size_t(n);
    }
}

void replaceFile(const std::string& name, const std::string& newName, std::string_view bytes) {
    // A failed replacement leaves no half-written new file behind.
    auto abandon = [&](int fd, int err) {
        if (fd >= 0) ::close(fd);
        ::unlink(newName.c_str());
        failWith(err);
    };
    int fd = openFile(newName.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (fd < 0) abandon(-1, errno);
    if (int err = writeAll(fd, bytes)) abandon(fd, err);
    if (::fsync(fd) != 0) abandon(fd, errno);
    if (::close(fd) != 0) abandon(-1, errno);
    if (::rename(newName.c_str(), name.c_str()) != 0) abandon(-1, errno);
}
