// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <functional>
#include <string>

// A save of a file that another game may be saving at the same moment (the
// chart, with two games played side by side). The save reads what it needs
// afresh, places its entry and writes; the machine may keep it whole by
// holding a lock the other games honour while it runs, and by waiting until
// its storage holds what was written before letting go. A guard that cannot
// keep what was written throws the error a full disk gives.
using SharedSaveGuard =
    std::function<void(const std::string& name, const std::function<void()>& save)>;

// Runs save under the guard the machine set; without one it simply runs.
void saveShared(const std::string& name, const std::function<void()>& save);
// The machine's guard; an empty one for none.
void setSharedSaveGuard(SharedSaveGuard guard);
