// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "device/error.h"
#include "device/file_lock.h"
#include "device/files.h"

// Hostile and huge files for the file services' tests.

// A file of the given size that holds only NUL bytes and takes no room on the
// disk.
inline void makeSparseFile(const std::string& name, std::uintmax_t size) {
    std::filesystem::remove(name);
    std::ofstream(name, std::ios::binary).close();
    std::filesystem::resize_file(name, size);
}

// The most memory this process has held at once, in kilobytes.
inline long peakMemoryKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// While it lives the process meets file permissions as an ordinary player
// does: the superuser gives up reading and writing past them, and takes the
// power back afterwards. able() is false where that cannot be done.
class AsOrdinaryPlayer {
  public:
    AsOrdinaryPlayer() {
        if (geteuid() != 0) {
            able_ = true;
            return;
        }
        header_.version = _LINUX_CAPABILITY_VERSION_3;
        if (syscall(SYS_capget, &header_, saved_) != 0) return;
        __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
        const std::uint32_t overrides = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);
        reduced[0].effective &= ~overrides;
        dropped_ = syscall(SYS_capset, &header_, reduced) == 0;
        able_ = dropped_;
    }
    ~AsOrdinaryPlayer() {
        if (dropped_) syscall(SYS_capset, &header_, saved_);
    }
    AsOrdinaryPlayer(const AsOrdinaryPlayer&) = delete;
    AsOrdinaryPlayer& operator=(const AsOrdinaryPlayer&) = delete;

    bool able() const { return able_; }

  private:
    __user_cap_header_struct header_{};
    __user_cap_data_struct saved_[2]{};
    bool dropped_ = false;
    bool able_ = false;
};

// The machine of a program that has been asked to end (an ending signal is
// pending): the next block of any file read ends it.
template <typename Machine>
class AskedToEnd : public Machine {
  public:
    void beforeFileBlock() override { throw ProgramEnd{128 + SIGTERM}; }
};
