/*
 * Keeps one descriptor open for the object's life and reads at absolute offsets, so records can be
 * read in any order.
 */
#include "display/sprite_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "device/error.h"
#include "device/files.h"

SpriteFile::SpriteFile(const char* name) {
    fd_ = ::open(name, O_RDWR | O_CLOEXEC);
    if (fd_ < 0 && (errno == EACCES || errno == EROFS)) fd_ = ::open(name, O_RDONLY | O_CLOEXEC);
    // Only a missing file is created; any other failure keeps its errno for the throw below.
    if (fd_ < 0 && errno == ENOENT) fd_ = ::open(name, O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd_ < 0) throw GameError{errnoToErrorNumber(errno)};
}

SpriteFile::~SpriteFile() {
    ::close(fd_);
}

void SpriteFile::readRecord(std::size_t offset, std::uint8_t* record, std::size_t size) const {
    // Zeroed first, so when 5 of 8 bytes exist the last 3 stay 0.
    std::memset(record, 0, size);
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = ::pread(fd_, record + got, size - got, off_t(offset + got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw GameError{errnoToErrorNumber(errno)};
        // End of file is no error.
        if (n == 0) break;
        got += std::size_t(n);
    }
}
