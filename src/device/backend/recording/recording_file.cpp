// SPDX-License-Identifier: GPL-2.0-or-later
#include "device/backend/recording/recording_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "device/backend/recording/recording.h"

namespace recording {

namespace {

// What a path that is no regular file is, for the refusal.
std::string notRegular(mode_t mode) {
    if (S_ISFIFO(mode)) return "it is a FIFO, not a regular file";
    if (S_ISLNK(mode)) return "it is a link, not a regular file";
    if (S_ISDIR(mode)) return "it is a folder, not a regular file";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "it is a device, not a regular file";
    return "it is no regular file";
}

}  // namespace

// The path is looked at twice: lstat sees what stands there before anything is opened, and fstat
// after the open sees what was really opened, since the path may have changed in between.
RecordingFile::RecordingFile(const std::string& path, bool replace) : path_(path) {
    struct stat st = {};
    // Any lstat failure counts as nothing there; if the cause is a real one, such as a folder that
    // is missing, the open below meets it and names it.
    const bool there = ::lstat(path.c_str(), &st) == 0;
    // What no --force could replace is told as what it is.
    if (there && !S_ISREG(st.st_mode)) throw RecordingError{notRegular(st.st_mode)};
    if (there && !replace) throw RecordingError{"it exists already (--force replaces it)"};
    // Opened without waiting, should a FIFO take the file's place meanwhile.
    int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK |
                (replace ? 0 : O_EXCL);
    do fd_ = ::open(path.c_str(), flags, 0644);
    while (fd_ < 0 && errno == EINTR);
    // With O_EXCL, a file that came after the lstat is refused here rather than taken over.
    if (fd_ < 0 && errno == EEXIST) throw RecordingError{"it exists already (--force replaces it)"};
    // A FIFO that no one reads gives ENXIO when opened for writing with O_NONBLOCK.
    if (fd_ < 0 && errno == ENXIO) throw RecordingError{notRegular(S_IFIFO)};
    if (fd_ < 0) throw RecordingError{std::string("it cannot be made: ") + std::strerror(errno)};
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd_);
        // The destructor does not run for a constructor that throws, so the descriptor is closed
        // here by hand.
        fd_ = -1;
        throw RecordingError{notRegular(st.st_mode)};
    }
    // O_NONBLOCK means nothing to a regular file's writes, so it may stay.
    made_ = !there;
    // A file made here is empty already, so the first write need not truncate it.
    emptied_ = made_;
}

RecordingFile::~RecordingFile() {
    if (fd_ >= 0) ::close(fd_);
}

void RecordingFile::discard() {
    if (fd_ < 0) return;
    ::close(fd_);
    fd_ = -1;
    // A file that was there before stays, with its old bytes if nothing was written yet.
    if (made_) ::unlink(path_.c_str());
}

void RecordingFile::write(std::string_view bytes) {
    // The first call empties a replaced file, even when it brings no bytes.
    if (failure_.empty() && !emptied_) {
        emptied_ = true;
        if (::ftruncate(fd_, 0) != 0) failure_ = std::strerror(errno);
    }
    while (failure_.empty() && !bytes.empty()) {
        ssize_t put = ::write(fd_, bytes.data(), bytes.size());
        if (put < 0 && errno == EINTR) continue;
        if (put < 0) {
            failure_ = std::strerror(errno);
            return;
        }
        // A write may take only a part: of 10 bytes with 4 taken, the loop goes on with the last
        // 6.
        bytes.remove_prefix(std::size_t(put));
    }
}

std::string readRecordingFile(const std::string& path) {
    int fd;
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
            // Kept before close, which may change errno.
            int err = errno;
            ::close(fd);
            throw RecordingError{std::string("it cannot be read: ") + std::strerror(err)};
        }
        if (got == 0) break;
        bytes.append(block, std::size_t(got));
        // Bytes that are no recording are told by their first line, not read
        // to their end.
        try {
            // All bytes so far are checked, as a first read may be too short to tell.
            checkFirstLine(bytes);
        } catch (const RecordingError&) {
            ::close(fd);
            throw;
        }
        // Checked after each block, so memory passes the bound by one block at most; a file of
        // exactly the bound is still read.
        if (bytes.size() > largestRecording) {
            ::close(fd);
            throw RecordingError{"it is larger than any recording (" + mib(largestRecording) + ")"};
        }
    }
    ::close(fd);
    return bytes;
}

}  // namespace recording
