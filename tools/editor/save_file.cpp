// SPDX-License-Identifier: GPL-2.0-or-later
#include "editor/save_file.h"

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

void saveScreenFile(const std::string& name, const std::string& bytes) {
    std::filesystem::path target = linkTarget(name);
    if (target.parent_path().empty()) target = std::filesystem::path(".") / target;
    // Renaming over a write-protected file would succeed; its protection
    // says it is not to be changed.
    if (::access(target.c_str(), F_OK) == 0 && ::access(target.c_str(), W_OK) != 0) failWith(errno);
    std::filesystem::path newFile =
        target.parent_path() / ("." + target.filename().string() + ".new");
    replaceFile(target.string(), newFile.string(), bytes);
}
