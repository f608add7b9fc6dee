#include "editor/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "device/error.h"
#include "device/files.h"

namespace {

// Links deeper than this are a loop, as the system counts them.
constexpr int linkLimit = 40;

[[noreturn]] void failWith(int errnoValue) {
    throw GameError{errnoToErrorNumber(errnoValue)};
}

// The new file until it is renamed: removed if the save stops before that.
class NewFile {
  public:
    explicit NewFile(const std::filesystem::path& target)
        : path_((target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string()) {
        fd_ = mkstemp(path_.data());  // O_CREAT | O_EXCL, mode 0600
        if (fd_ < 0) failWith(errno);
    }
    ~NewFile() {
        if (fd_ >= 0) ::close(fd_);
        if (!renamed_) ::unlink(path_.c_str());
    }
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;

    int fd() const { return fd_; }
    void closeFile() {
        int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0) failWith(errno);
    }
    void renameOver(const std::filesystem::path& target) {
        if (std::rename(path_.c_str(), target.c_str()) != 0) failWith(errno);
        renamed_ = true;
    }

  private:
    std::string path_;
    int fd_ = -1;
    bool renamed_ = false;
};

void writeAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) failWith(errno);
        done += std::size_t(n);
    }
}

}  // namespace

std::string linkTarget(const std::string& name) {
    std::filesystem::path path = name;
    for (int depth = 0; depth < linkLimit; ++depth) {
        std::error_code ec;
        if (!std::filesystem::is_symlink(std::filesystem::symlink_status(path, ec))) return path;
        std::filesystem::path next = std::filesystem::read_symlink(path, ec);
        if (ec) failWith(ec.value());
        path = next.is_absolute() ? next : path.parent_path() / next;
    }
    failWith(ELOOP);
}

void replaceFile(const std::string& name, const std::string& bytes) {
    std::filesystem::path target = linkTarget(name);
    if (target.parent_path().empty()) target = std::filesystem::path(".") / target;
    struct stat old = {};
    bool exists = ::stat(target.c_str(), &old) == 0;
    if (!exists && errno != ENOENT) failWith(errno);
    if (exists && !S_ISREG(old.st_mode)) throw GameError{error::pathFileAccessError};
    if (exists && ::access(target.c_str(), W_OK) != 0) failWith(errno);

    NewFile file(target);
    mode_t mode = 0;
    if (exists) {
        mode = old.st_mode & 07777;
    } else {
        // A new file gets what the author's umask allows, as any new file.
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::fchmod(file.fd(), mode) != 0) failWith(errno);
    // The owner and group are kept where the system lets them be: the owner
    // of a file may give it only to groups of their own, and only root may
    // give it away; the save itself does not depend on it.
    if (exists && (old.st_uid != ::geteuid() || old.st_gid != ::getegid()))
        if (::fchown(file.fd(), old.st_uid, old.st_gid) != 0 && errno != EPERM) failWith(errno);
    writeAll(file.fd(), bytes);
    if (::fsync(file.fd()) != 0) failWith(errno);
    file.closeFile();
    file.renameOver(target);
}
