// SPDX-License-Identifier: GPL-2.0-or-later
#include "device/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <utility>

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
        case EEXIST:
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

// Large enough that a long file is read in few calls, small enough that
// reading costs nothing worth counting.
constexpr std::size_t blockSize = 65536;

[[noreturn]] void failWith(int errnoValue) {
    throw GameError{errnoToErrorNumber(errnoValue)};
}

// open(2), carried on when a signal interrupts it; -1 and errno on failure.
// It never waits (a FIFO without a writer would hold it for good) and never
// makes a terminal the program's own.
int openFile(const char* name, int flags, mode_t mode = 0) {
    int fd;
    do fd = ::open(name, flags | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, mode);
    while (fd < 0 && errno == EINTR);
    return fd;
}

// The open file's status when it is a regular file; anything else is closed
// and refused.
struct stat regularFileStatus(int fd) {
    struct stat status = {};
    if (::fstat(fd, &status) != 0) {
        int err = errno;
        ::close(fd);
        failWith(err);
    }
    if (!S_ISREG(status.st_mode)) {
        ::close(fd);
        throw GameError{error::pathFileAccessError};
    }
    return status;
}

// The bytes of one read, carried on when a signal interrupts it; -1 and errno
// on failure.
ssize_t readBlock(int fd, char* buffer, std::size_t size) {
    ssize_t got;
    do got = ::read(fd, buffer, size);
    while (got < 0 && errno == EINTR);
    return got;
}

// The file opened the way asked for reading, or -1 and errno.
int openToRead(const std::string& name, FileWay way) {
    switch (way) {
        case FileWay::plain:
            break;
        case FileWay::noLink:
        case FileWay::replaced:
            return openFile(name.c_str(), O_RDONLY | O_NOFOLLOW);
        case FileWay::records: {
            int fd = openFile(name.c_str(), O_RDWR);
            if (fd < 0 && (errno == EACCES || errno == EROFS))
                fd = openFile(name.c_str(), O_RDONLY);
            // A link to nowhere is not a missing file: the new file is never
            // made where a link points.
            if (fd < 0 && errno == ENOENT)
                fd = openFile(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, 0666);
            return fd;
        }
    }
    return openFile(name.c_str(), O_RDONLY);
}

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

// The file about to be replaced, open while it is, or none.
struct OldFile {
    int fd = -1;
    struct stat status = {};

    explicit OldFile(const std::string& name) {
        fd = openFile(name.c_str(), O_RDONLY | O_NOFOLLOW);
        if (fd < 0 && errno == ENOENT) return;
        // A link, to a file or to nowhere, stands where a file of the game's
        // own should be: neither is read, and nothing replaces it.
        if (fd < 0 && errno == ELOOP) throw GameError{error::pathFileAccessError};
        if (fd < 0) failWith(errno);
        status = regularFileStatus(fd);
    }
    ~OldFile() {
        if (fd >= 0) ::close(fd);
    }
    OldFile(const OldFile&) = delete;
    OldFile& operator=(const OldFile&) = delete;

    bool exists() const { return fd >= 0; }

    // A file with every write bit off says it is not to be changed, and the
    // superuser heeds it too; renaming over a file this program may not write
    // would succeed in a folder it may write, so that is asked as well.
    void checkWritable(const std::string& name) const {
        if ((status.st_mode & 0222) == 0) throw GameError{error::permissionDenied};
        if (::faccessat(AT_FDCWD, name.c_str(), W_OK, AT_EACCESS) != 0) failWith(errno);
    }

    // The new file gets the old one's owner and group where this program may
    // give them (the superuser editing a player's file), or its group alone (a
    // player of the file's group); otherwise the new file is the player's, as
    // any file the player makes. Then the old permissions, which a change of
    // owner may have cut.
    int keepOwnerAndPermissions(int newFd) const {
        struct stat made = {};
        if (::fstat(newFd, &made) != 0) return errno;
        // Either change may be refused; the file is then the player's.
        auto give = [newFd](uid_t owner, gid_t group) {
            return ::fchown(newFd, owner, group) == 0;
        };
        if ((made.st_uid != status.st_uid || made.st_gid != status.st_gid) &&
            !give(status.st_uid, status.st_gid) && made.st_gid != status.st_gid)
            give(uid_t(-1), status.st_gid);
        if (::fchmod(newFd, status.st_mode & 0777) != 0) return errno;
        return 0;
    }
};

}  // namespace

FileAnswer readFolderFile(const std::string& name, FileWay way) {
    FileAnswer answer;
    int fd = openToRead(name, way);
    if (fd < 0) {
        // A link, to a file or to nowhere, stands where a file of the game's
        // own should be: it is not read.
        answer.openError = errno == ELOOP && way != FileWay::plain ? error::pathFileAccessError
                                                                   : errnoToErrorNumber(errno);
        return answer;
    }
    struct stat status = {};
    if (::fstat(fd, &status) != 0)
        answer.openError = errnoToErrorNumber(errno);
    else if (!S_ISREG(status.st_mode))
        answer.openError = error::pathFileAccessError;
    // A byte past the bound is read, never more, so a reader that wants it
    // knows there is one.
    const std::size_t most = fileByteBound + 1;
    if (answer.openError == 0) {
        answer.bytes.reserve(std::min(most, std::size_t(std::max<off_t>(status.st_size, 0))));
        char block[blockSize];
        while (answer.bytes.size() < most) {
            const ssize_t got =
                readBlock(fd, block, std::min(blockSize, most - answer.bytes.size()));
            if (got < 0) {
                answer.readError = errnoToErrorNumber(errno);
                break;
            }
            if (got == 0) break;
            answer.bytes.append(block, std::size_t(got));
        }
    }
    ::close(fd);
    return answer;
}

FileStream::FileStream(FileAnswer answer, std::function<void()> beforeBlock)
    : answer_(std::move(answer)), beforeBlock_(std::move(beforeBlock)) {
    if (answer_.openError) throw GameError{answer_.openError};
}

FileStream::FileStream(const std::string& name)
    : FileStream(readFolderFile(name, FileWay::plain)) {}

// The file's bytes a block at a time, as they were read. No more than
// fileByteBound bytes are ever taken: a reader that wants more than that gets
// them only when the file ends there.
std::string_view FileStream::nextBlock() {
    if (beforeBlock_) beforeBlock_();
    const std::size_t readable = std::min(answer_.bytes.size(), fileByteBound);
    if (taken_ == readable) {
        if (answer_.readError) throw GameError{answer_.readError};
        if (answer_.bytes.size() > fileByteBound) throw GameError{error::outOfMemory};
        return {};
    }
    const std::size_t size = std::min(blockSize, readable - taken_);
    const std::string_view block(answer_.bytes.data() + taken_, size);
    taken_ += size;
    return block;
}

std::string readWholeFile(const std::string& name) {
    FileStream file(name);
    std::string content;
    while (!file.atEnd()) content += file.take();
    return content;
}

RecordFile::RecordFile(FileAnswer answer) : answer_(std::move(answer)) {
    if (answer_.openError) throw GameError{answer_.openError};
}

void RecordFile::read(std::size_t offset, std::uint8_t* record, std::size_t size) const {
    std::memset(record, 0, size);
    const std::size_t readable = std::min(answer_.bytes.size(), fileByteBound);
    if (offset + size > readable) {
        if (answer_.readError) throw GameError{answer_.readError};
        if (answer_.bytes.size() > fileByteBound) throw GameError{error::outOfMemory};
    }
    if (offset < readable)
        std::memcpy(record, answer_.bytes.data() + offset, std::min(size, readable - offset));
}

void replaceFile(const std::string& name, const std::string& newName, std::string_view bytes) {
    const OldFile old(name);
    if (old.exists()) old.checkWritable(name);
    // A stale new file, or a link someone left in its place, goes first: the
    // new file is made afresh and is ours alone.
    if (::unlink(newName.c_str()) != 0 && errno != ENOENT) failWith(errno);
    int fd = openFile(newName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0666);
    if (fd < 0) failWith(errno);
    // From here a failure leaves no half-written new file behind.
    auto abandon = [&](int openFd, int err) {
        if (openFd >= 0) ::close(openFd);
        ::unlink(newName.c_str());
        failWith(err);
    };
    if (old.exists())
        if (int err = old.keepOwnerAndPermissions(fd)) abandon(fd, err);
    if (int err = writeAll(fd, bytes)) abandon(fd, err);
    if (::fsync(fd) != 0) abandon(fd, errno);
    if (::close(fd) != 0) abandon(-1, errno);
    if (::rename(newName.c_str(), name.c_str()) != 0) abandon(-1, errno);
}

std::string newNameBeside(const std::string& name) {
    const std::filesystem::path path(name);
    return (path.parent_path() / ("." + path.filename().string() + ".new")).string();
}
