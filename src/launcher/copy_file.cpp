// SPDX-License-Identifier: GPL-2.0-or-later
#include "launcher/copy_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace {

[[noreturn]] void fail(const std::filesystem::path& path, const char* what, int number) {
    throw std::runtime_error(path.string() + ": " + what + ": " + std::strerror(number));
}

}  // namespace

std::string readFileBytes(const std::filesystem::path& file) {
    int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) fail(file, "cannot be read", errno);
    std::string bytes;
    char buffer[65536];
    for (;;) {
        ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            int number = errno;
            close(fd);
            fail(file, "cannot be read", number);
        }
        if (got == 0) break;
        bytes.append(buffer, std::size_t(got));
    }
    close(fd);
    return bytes;
}

void writeReplacing(const std::filesystem::path& target, const std::string& bytes) {
    // A hidden name of its own beside the target: .NAME.XXXXXX
    const std::string folder = target.parent_path().string();
    const std::string file = target.filename().string();
    std::vector<char> name(folder.begin(), folder.end());
    if (!folder.empty()) name.push_back('/');
    name.push_back('.');
    name.insert(name.end(), file.begin(), file.end());
    for (char c : std::string_view(".XXXXXX")) name.push_back(c);
    name.push_back('\0');
    int fd = mkstemp(name.data());
    if (fd < 0) fail(target, "cannot be written", errno);
    const std::filesystem::path temporary(name.data());
    auto abandon = [&](int number) {
        close(fd);
        unlink(temporary.c_str());
        fail(target, "cannot be written", number);
    };
    // mkstemp makes the file private; the game's data is as readable as any.
    mode_t mask = umask(0);
    umask(mask);
    if (fchmod(fd, 0666 & ~mask) != 0) abandon(errno);
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t put = write(fd, bytes.data() + done, bytes.size() - done);
        if (put < 0 && errno == EINTR) continue;
        if (put < 0) abandon(errno);
        done += std::size_t(put);
    }
    if (fsync(fd) != 0) abandon(errno);
    if (close(fd) != 0) {
        int number = errno;
        unlink(temporary.c_str());
        fail(target, "cannot be written", number);
    }
    if (rename(temporary.c_str(), target.c_str()) != 0) {
        int number = errno;
        unlink(temporary.c_str());
        fail(target, "cannot be written", number);
    }
}

bool isPresent(const std::filesystem::path& path) {
    std::error_code ignored;
    return std::filesystem::symlink_status(path, ignored).type() !=
           std::filesystem::file_type::not_found;
}

bool isPlainFile(const std::filesystem::path& path) {
    std::error_code ignored;
    return std::filesystem::symlink_status(path, ignored).type() ==
           std::filesystem::file_type::regular;
}
