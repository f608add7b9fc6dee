// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <functional>
#include <string>

#include "device/error.h"
#include "device/file_side.h"

// Holds a file for one program at a time while it lives: two games saving one
// chart, or two launchers filling one data folder, take turns rather than
// writing over each other's work. The lock is an exclusive flock on a lock
// file beside the file, its name and ".lock"; the lock file is made as every
// file of the game is made (never where a link points, a regular file only)
// and is left in place, so whoever waits next finds the same one.
//
// The wait for a lock another program holds lasts at most patienceSeconds and
// ends early when endingAsked says the program is asked to end (an ending
// signal) while it waits; either way the lock is not taken and the constructor throws GameError
// 70 ("Permission denied"). A lock file that cannot be made or opened fails as any file does,
// as a LockFileError, so the player is told of the lock file and not sent to
// look at a file that is sound, nor told of another program when none holds it.
// The lock is let go when its holder ends, however it ends.
struct LockFileError : GameError {};

class FileLock : public FileHold {
  public:
    using EndingAsked = std::function<bool()>;
    static constexpr double patience = 5.0;

    explicit FileLock(const std::string& name, double patienceSeconds = patience,
                      const EndingAsked& endingAsked = {});
    ~FileLock() override;
    // The lock file that holds the named file.
    static std::string fileFor(const std::string& name) { return name + ".lock"; }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

  private:
    int fd_;
};
