// SPDX-License-Identifier: GPL-2.0-or-later
#include "device/backend/recording/recording_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "device/backend/recording/recording.h"

namespace recording {

RecordingFile::RecordingFile(const std::string& path, bool replace) {
    // O_EXCL makes the open fail with EEXIST when the name is taken, which the message about
    // --force relies on. O_NOFOLLOW refuses a name that is itself a symbolic link.
    int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | (replace ? O_TRUNC : O_EXCL);
    do fd_ = ::open(path.c_str(), flags, 0644);
    while (fd_ < 0 && errno == EINTR);
    if (fd_ < 0 && errno == EEXIST) throw RecordingError{"it exists already (--force replaces it)"};
    if (fd_ < 0) throw RecordingError{std::string("it cannot be made: ") + std::strerror(errno)};
    struct stat st = {};
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd_);
        // The destructor does not run when a constructor throws, so the descriptor has to be
        // closed here.
        fd_ = -1;
        throw RecordingError{"it is no regular file"};
    }
}

RecordingFile::~RecordingFile() {
    if (fd_ >= 0) ::close(fd_);
}

void RecordingFile::write(std::string_view bytes) {
    // One write may take only part of the bytes, so the rest is offered again. A failure left by
    // an earlier call keeps the loop from starting.
    while (failure_.empty() && !bytes.empty()) {
        ssize_t put = ::write(fd_, bytes.data(), bytes.size());
        if (put < 0 && errno == EINTR) continue;
        if (put < 0) {
            failure_ = std::strerror(errno);
            return;
        }
        bytes.remove_prefix(std::size_t(put));
    }
}

std::string readRecordingFile(const std::string& path) {
    int fd;
    // O_NONBLOCK keeps the open from waiting for a writer when the path is a pipe, so the check
    // for a regular file below is reached.
    do fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) throw RecordingError{std::string("it cannot be read: ") + std::strerror(errno)};
    struct stat st = {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw RecordingError{"it is no regular file"};
    }
    std::string bytes;
    char block[65536];
    for (;;) {
        ssize_t got = ::read(fd, block, sizeof block);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            // Saved first, as close may change errno.
            int err = errno;
            ::close(fd);
            throw RecordingError{std::string("it cannot be read: ") + std::strerror(err)};
        }
        if (got == 0) break;
        bytes.append(block, std::size_t(got));
        // Checked after each block, so an oversized file is given up at most one block past the
        // limit.
        if (bytes.size() > largestRecording) {
            ::close(fd);
            throw RecordingError{"it is larger than any recording"};
        }
    }
    ::close(fd);
    return bytes;
}

}  // namespace recording
