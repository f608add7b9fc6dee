#include "device/backend/terminal/held_messages.h"

#include <unistd.h>

HeldMessages::HeldMessages() {
    if (!isatty(STDERR_FILENO)) return;
    held_ = std::tmpfile();
    if (held_ == nullptr) return;
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    if (saved_ < 0 || dup2(fileno(held_), STDERR_FILENO) < 0) {
        std::fclose(held_);
        held_ = nullptr;
    }
}

void HeldMessages::release() {
    if (held_ == nullptr) return;
    std::fflush(stderr);
    dup2(saved_, STDERR_FILENO);
    close(saved_);
    std::rewind(held_);
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, held_)) > 0) std::fwrite(buffer, 1, n, stderr);
    std::fclose(held_);
    held_ = nullptr;
}
