// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "device/error.h"
#include "device/file_side.h"
#include "device/files.h"
#include "file_trials.h"
#include "support.h"

namespace {

struct stat statusOf(const char* name) {
    struct stat status = {};
    EXPECT_EQ(::lstat(name, &status), 0) << name;
    return status;
}

std::size_t filesIn(const WorkingDirectory& dir) {
    return std::size_t(std::distance(std::filesystem::directory_iterator(dir.path()),
                                     std::filesystem::directory_iterator()));
}

// The new bytes are made from the old file as it stands when it is replaced,
// and nothing at all is written when there is nothing new.
TEST(FileReplace, TheNewBytesAreMadeFromTheOldFile) {
    WorkingDirectory dir;
    auto appendNew = [](ByteStream* old) -> std::optional<std::string> {
        std::string bytes = "none";
        if (old)
            for (bytes.clear(); !old->atEnd();) bytes += old->take();
        return bytes + "+new";
    };
    replaceFile(playFolder(), "file", "file.new", appendNew);
    EXPECT_EQ(dir.read("file"), "none+new");
    replaceFile(playFolder(), "file", "file.new", appendNew);
    EXPECT_EQ(dir.read("file"), "none+new+new");

    const ino_t before = statusOf("file").st_ino;
    replaceFile(playFolder(), "file", "file.new",
                [](ByteStream*) { return std::optional<std::string>(); });
    EXPECT_EQ(statusOf("file").st_ino, before);
    EXPECT_EQ(dir.read("file"), "none+new+new");
    EXPECT_EQ(filesIn(dir), 1u);
}

// A file that says it is not to be changed, a file this program may not write
// and a link where a file should be are never replaced, by the superuser
// either: the old file stays byte for byte and no new file is left beside it.
TEST(FileReplace, AProtectedFileOrALinkIsNeverReplaced) {
    struct Case {
        const char* what;
        mode_t mode;
        uid_t owner;  // 0: the program's own
        bool asOrdinaryPlayer;
        int error;
    };
    const Case cases[] = {
        {"read-only, by the superuser", 0444, 0, false, error::permissionDenied},
        {"read-only, by a player", 0444, 0, true, error::permissionDenied},
        {"no bits at all, by the superuser", 0, 0, false, error::permissionDenied},
        {"only run bits, by the superuser", 0555, 0, false, error::permissionDenied},
        {"another's file only its owner writes", 0644, 12345, true, error::permissionDenied},
        {"one the group writes, by the superuser", 0464, 12345, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WorkingDirectory dir;
        dir.write("file", "old");
        if (c.owner != 0 && ::chown("file", c.owner, uid_t(-1)) != 0)
            GTEST_SKIP() << "files cannot be given to another owner here";
        ::chmod("file", c.mode);
        std::optional<AsOrdinaryPlayer> player;
        if (c.asOrdinaryPlayer) {
            player.emplace();
            if (!player->able()) GTEST_SKIP() << "cannot give up the superuser's powers";
        }
        EXPECT_EQ(errorOf([] { replaceFile("file", "file.new", "new"); }), c.error);
        player.reset();
        EXPECT_EQ(dir.read("file"), c.error ? "old" : "new");
        EXPECT_EQ(filesIn(dir), 1u);
    }

    for (const char* target : {"private", "nowhere"}) {
        SCOPED_TRACE(target);
        WorkingDirectory dir;
        dir.write("private", "someone's file");
        std::filesystem::create_symlink(target, "file");
        EXPECT_EQ(errorOf([] { replaceFile("file", "file.new", "new"); }),
                  error::pathFileAccessError);
        EXPECT_TRUE(std::filesystem::is_symlink("file"));
        EXPECT_EQ(dir.read("private"), "someone's file");
        EXPECT_FALSE(std::filesystem::exists("nowhere"));
        EXPECT_EQ(filesIn(dir), 2u);
    }
}

// The superuser editing a player's file leaves it the player's.
TEST(FileReplace, TheOwnerAndGroupAreKeptWhereTheProgramMayGiveThem) {
    if (geteuid() != 0) GTEST_SKIP() << "only the superuser may give a file away";
    WorkingDirectory dir;
    dir.write("file", "old");
    ASSERT_EQ(::chown("file", 12345, 23456), 0);
    ASSERT_EQ(::chmod("file", 0640), 0);
    replaceFile("file", "file.new", "new");
    const struct stat kept = statusOf("file");
    EXPECT_EQ(kept.st_uid, 12345u);
    EXPECT_EQ(kept.st_gid, 23456u);
    EXPECT_EQ(kept.st_mode & 07777, 0640u);
    EXPECT_EQ(dir.read("file"), "new");
}

}  // namespace
