// SPDX-License-Identifier: GPL-2.0-or-later
#include "device/backend/terminal/held_messages.h"

#include <unistd.h>

#include <cstdlib>

HeldMessages* HeldMessages::holding_ = nullptr;

void HeldMessages::releaseAtExit() {
    if (holding_ != nullptr) holding_->release(true);
}

HeldMessages::HeldMessages() {
    held_ = std::tmpfile();
    if (held_ == nullptr) return;
    // Text already buffered belongs to the real standard error, so it is flushed before the
    // descriptor is turned to the file.
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    if (saved_ < 0 || dup2(fileno(held_), STDERR_FILENO) < 0) {
        if (saved_ >= 0) close(saved_);
        saved_ = -1;
        std::fclose(held_);
        held_ = nullptr;
        return;
    }
    static const bool hooked = std::atexit(releaseAtExit) == 0;
    (void)hooked;
    holding_ = this;
}

HeldMessages::~HeldMessages() {
    release(false);
}

void HeldMessages::release(bool failed) {
    // A second call, such as the destructor's after an explicit release, finds null here and does
    // nothing.
    if (held_ == nullptr) return;
    holding_ = nullptr;
    std::fflush(stderr);
    dup2(saved_, STDERR_FILENO);
    close(saved_);
    if (failed) {
        // The descriptor and held_ share one file offset, left at the end by the writes, so
        // reading must start again from the front.
        std::rewind(held_);
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, held_)) > 0)
            std::fwrite(buffer, 1, n, stderr);
        std::fflush(stderr);
    }
    std::fclose(held_);
    held_ = nullptr;
}
