// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "device/error.h"

// A fresh working directory for one test: the game opens its files by name in
// the working directory, so each test gets its own and leaves it afterwards.
class WorkingDirectory {
  public:
    WorkingDirectory() {
        std::string pattern = (std::filesystem::temp_directory_path() / "garvolk-XXXXXX").string();
        path_ = mkdtemp(pattern.data());
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(path_);
    }
    ~WorkingDirectory() {
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(path_);
    }
    WorkingDirectory(const WorkingDirectory&) = delete;
    WorkingDirectory& operator=(const WorkingDirectory&) = delete;

    const std::filesystem::path& path() const { return path_; }

    void write(const std::string& name, const std::string& bytes) const {
        std::ofstream(path_ / name, std::ios::binary) << bytes;
    }
    std::string read(const std::string& name) const {
        std::ifstream in(path_ / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

  private:
    std::filesystem::path path_;
    std::filesystem::path previous_;
};

// The number of the GameError an action raises, or 0 when it raises none.
inline int errorOf(auto&& action) {
    try {
        action();
    } catch (const GameError& e) {
        return e.number;
    }
    return 0;
}
