// SPDX-License-Identifier: GPL-2.0-or-later
#include "device/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "device/error.h"
#include "device/files.h"
#include "device/steady_seconds.h"

namespace {

// Short enough that a lock let go is taken at once, long enough that a wait
// costs nothing.
constexpr long tryEveryNs = 10'000'000;

// The lock file, made when there is none. It is only ever opened for reading,
// so a lock file another player made, or one left read-only, serves as well.
int openLockFile(const std::string& name) {
    int fd;
    do
        fd = ::open(name.c_str(),
                    O_RDONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0666);
    while (fd < 0 && errno == EINTR);
    // A link in the lock file's place is refused as anything else there is.
    if (fd < 0 && errno == ELOOP) throw LockFileError{{error::pathFileAccessError}};
    if (fd < 0) throw LockFileError{{errnoToErrorNumber(errno)}};
    struct stat status = {};
    int number = 0;
    if (::fstat(fd, &status) != 0)
        number = errnoToErrorNumber(errno);
    else if (!S_ISREG(status.st_mode))
        number = error::pathFileAccessError;
    if (number != 0) {
        ::close(fd);
        throw LockFileError{{number}};
    }
    return fd;
}

// True when the lock is taken; false while another holds it.
bool tryLock(int fd) {
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
        if (errno == EWOULDBLOCK) return false;
        if (errno != EINTR) throw GameError{errnoToErrorNumber(errno)};
    }
}

}  // namespace

FileLock::FileLock(const std::string& name, double patienceSeconds, const EndingAsked& endingAsked)
    : fd_(openLockFile(fileFor(name))) {
    const double giveUpAt = steadySeconds() + patienceSeconds;
    // A program already ending when it begins to wait (a save on its way out)
    // still waits its seconds; a request to end that comes during the wait
    // ends it.
    const bool endingBefore = endingAsked && endingAsked();
    try {
        while (!tryLock(fd_)) {
            if (steadySeconds() >= giveUpAt || (!endingBefore && endingAsked && endingAsked()))
                throw GameError{error::permissionDenied};
            // A signal cuts the sleep short, and the check above sees it.
            const timespec pause = {0, tryEveryNs};
            ::nanosleep(&pause, nullptr);
        }
    } catch (...) {
        ::close(fd_);
        throw;
    }
}

FileLock::~FileLock() {
    // Closing the only descriptor of the lock file lets the lock go.
    ::close(fd_);
}
