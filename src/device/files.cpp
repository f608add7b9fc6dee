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

// An existing regular file, opened for reading.
int openForReading(const std::string& name, const ReadCheck& check) {
    if (check.opening) check.opening(name);
    int fd = openFile(name.c_str(), O_RDONLY);
    if (fd < 0) failWith(errno);
    regularFileStatus(fd);
    return fd;
}

// The bytes of one read, carried on when a signal interrupts it.
std::size_t readBlock(int fd, char* buffer, std::size_t size) {
    for (;;) {
        ssize_t got = ::read(fd, buffer, size);
        if (got >= 0) return std::size_t(got);
        if (errno != EINTR) failWith(errno);
    }
}

// The next block of a file read from its start, of which taken bytes are
// read already, into a buffer of blockSize bytes; empty at the end. No more
// than fileByteBound bytes are ever taken.
std::string_view boundedBlock(int fd, char* buffer, std::size_t& taken) {
    if (taken == fileByteBound) {
        // The reader wants more than a file may give: only a file that ends
        // here gives it nothing more. The byte is looked at, never taken, so
        // every later look fails alike.
        char beyond;
        ssize_t got;
        do got = ::pread(fd, &beyond, 1, off_t(fileByteBound));
        while (got < 0 && errno == EINTR);
        if (got < 0) failWith(errno);
        if (got > 0) throw GameError{error::outOfMemory};
        return {};
    }
    const std::size_t got = readBlock(fd, buffer, std::min(blockSize, fileByteBound - taken));
    taken += got;
    return {buffer, got};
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

// The file about to be replaced, open for reading while it is, or none.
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

// The old file's bytes, from its start, as a file stream reads them but with
// no check.
class OldFileStream : public ByteStream {
  public:
    explicit OldFileStream(int fd) : fd_(fd), buffer_(std::make_unique<char[]>(blockSize)) {}

  protected:
    std::string_view nextBlock() override { return boundedBlock(fd_, buffer_.get(), taken_); }

  private:
    int fd_;
    std::unique_ptr<char[]> buffer_;
    std::size_t taken_ = 0;
};

}  // namespace

FileStream::FileStream(const std::string& name, ReadCheck check)
    : fd_(openForReading(name, check)),
      check_(std::move(check)),
      buffer_(std::make_unique<char[]>(blockSize)) {}

FileStream::~FileStream() {
    ::close(fd_);
}

std::string_view FileStream::nextBlock() {
    if (check_.beforeBlock) check_.beforeBlock();
    return boundedBlock(fd_, buffer_.get(), taken_);
}

std::string readWholeFile(const std::string& name) {
    FileStream file(name, {});
    std::string content;
    while (!file.atEnd()) content += file.take();
    return content;
}

RecordFile::RecordFile(const std::string& name, const ReadCheck& check) {
    if (check.opening) check.opening(name);
    fd_ = openFile(name.c_str(), O_RDWR);
    if (fd_ < 0 && (errno == EACCES || errno == EROFS)) fd_ = openFile(name.c_str(), O_RDONLY);
    // A link to nowhere is not a missing file: the new file is never made where
    // a link points.
    if (fd_ < 0 && errno == ENOENT)
        fd_ = openFile(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, 0666);
    if (fd_ < 0) failWith(errno);
    regularFileStatus(fd_);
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

void replaceFile(const std::string& name, const std::string& newName, const ComposeFile& compose) {
    const OldFile old(name);
    std::optional<std::string> composed;
    if (old.exists()) {
        OldFileStream stream(old.fd);
        composed = compose(&stream);
    } else {
        composed = compose(nullptr);
    }
    if (!composed) return;
    if (old.exists()) old.checkWritable(name);
    const std::string_view bytes = *composed;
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

void replaceFile(const std::string& name, const std::string& newName, std::string_view bytes) {
    replaceFile(name, newName, [&](ByteStream*) { return std::optional<std::string>(bytes); });
}

bool isLink(const std::string& name) {
    struct stat status = {};
    return ::lstat(name.c_str(), &status) == 0 && S_ISLNK(status.st_mode);
}

bool isRegularFile(const std::string& name) {
    struct stat status = {};
    return ::stat(name.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

std::string newNameBeside(const std::string& name) {
    const std::filesystem::path path(name);
    return (path.parent_path() / ("." + path.filename().string() + ".new")).string();
}
