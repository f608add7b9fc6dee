// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <optional>
#include <string>

// The rescue copy of the editor's changes kept ready for a crash (SEGV, BUS,
// FPE, ILL, ABRT, ...), whose handler may do nothing but write what was made
// ready before: the bytes, the names to try and the words that say where they
// went. While it is in force, a crash writes the copy beside the screen's file
// as the rescue after a signal does (NAME.rescue, then -2, -3, ...), then the
// terminal is given back, then standard error says where the copy is.
class CrashRescue {
  public:
    CrashRescue();
    ~CrashRescue();
    CrashRescue(const CrashRescue&) = delete;
    CrashRescue& operator=(const CrashRescue&) = delete;

    // The screen's bytes to keep under the file's name, or nothing while
    // every change is saved. Called after every change.
    void keep(const std::string& name, const std::optional<std::string>& bytes);
};
