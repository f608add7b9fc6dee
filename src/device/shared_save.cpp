// SPDX-License-Identifier: GPL-2.0-or-later
#include "device/shared_save.h"

#include <utility>

namespace {
SharedSaveGuard guard;
}

void saveShared(const std::string& name, const std::function<void()>& save) {
    // Calling an empty std::function would throw std::bad_function_call, so without a guard the
    // save is called directly.
    if (guard)
        guard(name, save);
    else
        save();
}

void setSharedSaveGuard(SharedSaveGuard newGuard) {
    guard = std::move(newGuard);
}
