// SPDX-License-Identifier: GPL-2.0-or-later
#include "device/file_lock.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "device/error.h"
#include "file_trials.h"
#include "support.h"

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// At namespace scope so that lambdas without captures can reach it, and atomic because one thread
// sets it while another polls it.
std::atomic<bool> endingSent{false};

TEST(FileLock, ASecondHolderWaitsUntilTheFirstLetsGo) {
    WorkingDirectory dir;
    // Held in an optional so that the other thread can end the lock's life with reset() at a
    // chosen moment.
    std::optional<FileLock> first(std::in_place, "chart");
    std::atomic<bool> letGo{false};
    std::thread holder([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        // Must be set before the release: the other way round, the second holder could get the
        // lock and still read false.
        letGo = true;
        first.reset();
    });
    {
        FileLock second("chart");
        EXPECT_TRUE(letGo);
    }
    holder.join();
    // The lock file stays for the next one, and the file it guards is never made.
    EXPECT_TRUE(std::filesystem::is_regular_file("chart.lock"));
    EXPECT_FALSE(std::filesystem::exists("chart"));
    // With no time to wait, this succeeds only if the second lock was released at the end of its
    // block, though chart.lock still exists.
    FileLock third("chart", 0.0);
}

TEST(FileLock, AWaitThatRunsOutOrIsAskedToEndIsPermissionDenied) {
    WorkingDirectory dir;
    FileLock held("chart");

    Clock::time_point start = Clock::now();
    EXPECT_EQ(errorOf([] { FileLock("chart", 0.2); }), error::permissionDenied);
    // The refusal must come after the full 0.2 seconds, not at the first failed try.
    EXPECT_GE(secondsSince(start), 0.2);

    endingSent = false;
    std::thread signal([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        endingSent = true;
    });
    start = Clock::now();
    // The flag turns true after about 0.1 seconds, so an end well short of the 60 allowed shows
    // that the request, not the time limit, stopped the wait.
    EXPECT_EQ(errorOf([] { FileLock("chart", 60.0, [] { return endingSent.load(); }); }),
              error::permissionDenied);
    signal.join();
    EXPECT_LT(secondsSince(start), 30.0);
}

// A save on the program's way out, already asked to end, still has its seconds
// to wait for another game's save.
TEST(FileLock, AProgramAlreadyEndingStillWaitsItsTurn) {
    WorkingDirectory dir;
    std::optional<FileLock> other(std::in_place, "chart");
    std::thread holder([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        other.reset();
    });
    // The request to end is true from the first look, yet the lock must still be won once the
    // holder lets go after 100 milliseconds.
    EXPECT_EQ(errorOf([] { FileLock("chart", FileLock::patience, [] { return true; }); }), 0);
    holder.join();
}

// Another program holds the lock, and lets it go by ending, without a word.
TEST(FileLock, AnotherProgramsLockIsWaitedForAndEndsWithIt) {
    WorkingDirectory dir;
    int toChild[2];
    int fromChild[2];
    ASSERT_EQ(pipe(toChild), 0);
    ASSERT_EQ(pipe(fromChild), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        FileLock held("chart");
        char byte = 'l';
        // The byte sent says the lock is held; the read then keeps the child alive until the
        // parent answers. Leaving by _exit runs no destructors, so the lock goes only because the
        // process ends.
        if (write(fromChild[1], &byte, 1) != 1 || read(toChild[0], &byte, 1) != 1) _exit(1);
        _exit(0);
    }
    char byte = 0;
    // Blocks until the child holds the lock; without this the short try below could come first and
    // succeed.
    ASSERT_EQ(read(fromChild[0], &byte, 1), 1);
    EXPECT_EQ(errorOf([] { FileLock("chart", 0.05); }), error::permissionDenied);
    ASSERT_EQ(write(toChild[1], &byte, 1), 1);
    // The child may still be on its way out here, so this wait has to span its end.
    EXPECT_EQ(errorOf([] { FileLock("chart"); }), 0);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    for (int fd : {toChild[0], toChild[1], fromChild[0], fromChild[1]}) close(fd);
}

TEST(FileLock, TheLockFileIsMadeAsEveryFileOfTheGame) {
    struct Case {
        const char* what;
        void (*place)();
        int error;
    };
    // Links, a FIFO and a folder are refused in the lock file's place, but a lock file without
    // write permission still serves, since holding the lock needs no writing to it.
    const Case cases[] = {
        {"a link to a file elsewhere",
         [] { std::filesystem::create_symlink("private", "chart.lock"); },
         error::pathFileAccessError},
        {"a link to nowhere", [] { std::filesystem::create_symlink("nowhere", "chart.lock"); },
         error::pathFileAccessError},
        {"a FIFO", [] { mkfifo("chart.lock", 0666); }, error::pathFileAccessError},
        {"a folder", [] { std::filesystem::create_directory("chart.lock"); },
         error::pathFileAccessError},
        {"a read-only lock file",
         [] {
             std::ofstream("chart.lock").close();
             chmod("chart.lock", 0444);
         },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WorkingDirectory dir;
        dir.write("private", "secret");
        c.place();
        // Comes after the file is placed and is destroyed before the folder, so only the lock
        // attempt and the checks run with the reduced powers. Without it the superuser would pass
        // over the 0444 mode and that case would show nothing.
        AsOrdinaryPlayer player;
        if (!player.able()) GTEST_SKIP() << "cannot give up the superuser's powers";
        EXPECT_EQ(errorOf([] { FileLock("chart", 0.0); }), c.error);
        // Neither link may be followed: the file behind the first keeps its bytes, and the missing
        // target of the second is not created.
        EXPECT_EQ(dir.read("private"), "secret");
        EXPECT_FALSE(std::filesystem::exists("nowhere"));
    }
}

}  // namespace
