// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "device/files.h"
#include "file_trials.h"
#include "launcher/copy_file.h"
#include "launcher/data_folder.h"
#include "launcher/manifest.h"
#include "support.h"

namespace {

namespace fs = std::filesystem;

// An install of a few small files and the player's data folder beside it.
class DataFolder : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::create_directories(install);
        for (const char* name :
             {"screen1.asc", "screen2.asc", "sprite.grf", "garvolk", "highscr.dat"})
            offer(name, std::string("the install's ") + name);
    }

    void offer(const std::string& name, const std::string& bytes) const {
        std::ofstream(install / name, std::ios::binary) << bytes;
    }
    std::string inFolder(const std::string& name) const { return dir.read("data/" + name); }
    std::string installs(const std::string& name) const { return dir.read("install/" + name); }
    Preparation prepare() const { return prepareDataFolder(install, folder); }
    // The manifest's line for a file of these bytes.
    static std::string line(const std::string& bytes, const std::string& name) {
        char hex[17];
        std::snprintf(hex, sizeof hex, "%016llx",
                      static_cast<unsigned long long>(fingerprintOf(bytes)));
        return std::string(hex) + ' ' + name + '\n';
    }
    std::string manifest() const { return inFolder(Manifest::fileName); }
    // The manifest's entries, without its comments.
    std::string entries() const {
        std::istringstream lines(manifest());
        std::string kept, one;
        while (std::getline(lines, one))
            if (one.empty() || one[0] != '#') kept += one + '\n';
        return kept;
    }

    WorkingDirectory dir;
    const fs::path install = dir.path() / "install";
    const fs::path folder = dir.path() / "data";
};

bool said(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Only plain names inside the folder are ever created, replaced or removed: a
// line naming anything else marks the manifest as damaged, and a damaged
// manifest is rebuilt from the files that match the install's.
TEST_F(DataFolder, AManifestNamingAnythingElseIsRebuiltAndRemovesNothing) {
    const std::string victim = "a file of the player's elsewhere";
    dir.write("victim", victim);
    fs::create_directory(folder);
    fs::create_directory(folder / "sub");
    dir.write("data/sub/victim", victim);
    dir.write("data/.hidden", victim);
    dir.write("data/screen2.asc", "the player's own screen 2");
    dir.write("data/highscr.dat", installs("highscr.dat"));
    for (const std::string& name :
         {(dir.path() / "victim").string(), std::string("../victim"), std::string("sub/victim"),
          std::string(".hidden"), std::string(".."), std::string(Manifest::fileName)}) {
        SCOPED_TRACE(name);
        dir.write("data/.garvolk-manifest", line(victim, name));
        const Preparation done = prepare();
        EXPECT_TRUE(said(done.done,
                         ".garvolk-manifest is damaged: rebuilt from the files that "
                         "match the install's"));
        EXPECT_EQ(dir.read("victim"), victim);
        EXPECT_EQ(inFolder("sub/victim"), victim);
        EXPECT_EQ(inFolder(".hidden"), victim);
        EXPECT_EQ(inFolder("screen2.asc"), "the player's own screen 2");
        EXPECT_EQ(entries(), line(installs("garvolk"), "garvolk") +
                                 line(installs("highscr.dat"), "highscr.dat") +
                                 line(installs("screen1.asc"), "screen1.asc") +
                                 line(installs("sprite.grf"), "sprite.grf"));
        fs::remove(folder / "screen1.asc");
    }
}

// A manifest that is no regular file is damaged at once: a FIFO is never
// opened to wait for a writer, a link is never read or written through.
TEST_F(DataFolder, AManifestThatIsNoRegularFileIsDamagedAtOnce) {
    dir.write("outside", line(installs("screen2.asc"), "../outside"));
    struct Case {
        const char* what;
        std::function<void()> place;
    } cases[] = {
        {"a FIFO", [&] { ASSERT_EQ(mkfifo((folder / Manifest::fileName).c_str(), 0600), 0); }},
        {"a link",
         [&] { fs::create_symlink(dir.path() / "outside", folder / Manifest::fileName); }},
        {"larger than a file may be",
         [&] { makeSparseFile((folder / Manifest::fileName).string(), fileByteBound + 1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(folder);
        fs::create_directory(folder);
        c.place();
        EXPECT_TRUE(Manifest::readFrom(folder).damaged());
        prepare();
        EXPECT_TRUE(isPlainFile(folder / Manifest::fileName));
        EXPECT_NE(manifest().find(line(installs("screen2.asc"), "screen2.asc")), std::string::npos);
        EXPECT_EQ(dir.read("outside"), line(installs("screen2.asc"), "../outside"));
    }
}

// A first copy that stopped before the manifest was written (a full disk, a
// second launcher) leaves files that match the install's: they count as
// copied, so a newer install still brings in its files.
TEST_F(DataFolder, AnUnlistedFileThatMatchesTheInstallsCountsAsCopied) {
    fs::create_directory(folder);
    dir.write("data/screen1.asc", installs("screen1.asc"));
    dir.write("data/screen2.asc", "the player's own");
    const Preparation done = prepare();
    EXPECT_TRUE(said(done.done, "counted screen1.asc as copied: it is the install's"));
    EXPECT_TRUE(said(done.done, "kept screen2.asc, which is yours"));
    EXPECT_NE(manifest().find(line(installs("screen1.asc"), "screen1.asc")), std::string::npos);
    EXPECT_EQ(manifest().find("screen2.asc"), std::string::npos);

    offer("screen1.asc", "a newer screen 1");
    offer("screen2.asc", "a newer screen 2");
    prepare();
    EXPECT_EQ(inFolder("screen1.asc"), "a newer screen 1");
    EXPECT_EQ(inFolder("screen2.asc"), "the player's own");
}

// An install file the game can play without is left out, and said; the rest
// is copied. A screen that cannot be read still stops the launcher, or the
// game would end early as completed.
TEST_F(DataFolder, AnUnreadableInstallFileIsLeftOutUnlessItIsAScreen) {
    makeSparseFile((install / "sprite.grf").string(), std::uintmax_t(8) << 30);
    const Preparation done = prepare();
    EXPECT_EQ(done.leftOut,
              std::vector<std::string>{"left out sprite.grf: " + (install / "sprite.grf").string() +
                                       " cannot be read (larger than the " +
                                       std::to_string(fileByteBound) +
                                       " bytes the game reads of a file); the game plays "
                                       "without it"});
    EXPECT_FALSE(isPresent(folder / "sprite.grf"));
    EXPECT_EQ(inFolder("screen2.asc"), installs("screen2.asc"));
    EXPECT_EQ(manifest().find("sprite.grf"), std::string::npos);

    const fs::path here = dir.path() / "here";
    fs::create_directory(here);
    EXPECT_EQ(prepareHere(install, here).leftOut, done.leftOut);
    EXPECT_EQ(dir.read("here/garvolk"), installs("garvolk"));
    EXPECT_EQ(dir.read("here/highscr.dat"), installs("highscr.dat"));

    // One the player may not read, where the superuser can give that up.
    chmod((install / "highscr.dat").c_str(), 0);
    {
        AsOrdinaryPlayer player;
        if (player.able()) {
            fs::remove(folder / "highscr.dat");
            EXPECT_EQ(prepare().leftOut.front(),
                      "left out highscr.dat: " + (install / "highscr.dat").string() +
                          " cannot be read (Permission denied); the game plays without it");
            EXPECT_FALSE(isPresent(folder / "highscr.dat"));
        }
    }

    fs::remove(folder / "screen2.asc");
    makeSparseFile((install / "screen2.asc").string(), fileByteBound + 1);
    try {
        prepare();
        ADD_FAILURE() << "a screen that cannot be read was left out";
    } catch (const std::runtime_error& failure) {
        EXPECT_EQ(std::string(failure.what()),
                  (install / "screen2.asc").string() + ": cannot be read: larger than the " +
                      std::to_string(fileByteBound) + " bytes the game reads of a file");
    }
}

// A lock file the launcher cannot open is named as what is wrong; only a lock
// another launcher holds past the wait is put down to that launcher.
TEST_F(DataFolder, ALockFileThatCannotBeOpenedIsToldFromAnotherLaunchersLock) {
    const std::string lockFile = (folder / Manifest::fileName).string() + ".lock";
    struct Case {
        const char* what;
        std::function<void()> place;
        std::string said;
    };
    const Case cases[] = {
        {"a lock file the player may not read",
         [&] {
             std::ofstream(lockFile).close();
             ::chmod(lockFile.c_str(), 0);
         },
         lockFile + ": cannot be opened: Permission denied"},
        {"a FIFO", [&] { ::mkfifo(lockFile.c_str(), 0666); },
         lockFile + ": cannot be opened: Path/File access error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(folder);
        fs::create_directories(folder);
        c.place();
        AsOrdinaryPlayer player;
        if (!player.able()) GTEST_SKIP() << "cannot give up the superuser's powers";
        try {
            prepare();
            ADD_FAILURE() << "the folder was prepared";
        } catch (const std::runtime_error& failure) {
            EXPECT_EQ(std::string(failure.what()), c.said);
        }
        EXPECT_FALSE(fs::exists(folder / "screen1.asc"));
    }
}

// Launchers started together on an empty data folder take turns: each finds
// the folder whole, and the manifest lists every file of the install.
TEST_F(DataFolder, LaunchersStartedTogetherKeepEveryEntry) {
    for (int n = 1; n <= 12; ++n)
        offer("screen" + std::to_string(n) + ".asc", std::string(50'000, char('a' + n)));
    const std::vector<std::string> names = installedData(install);
    constexpr int launchers = 4;
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        fs::remove_all(folder);
        std::vector<pid_t> started;
        for (int i = 0; i < launchers; ++i) {
            const pid_t child = fork();
            if (child == 0) {
                try {
                    prepare();
                } catch (...) {
                    _exit(1);
                }
                _exit(0);
            }
            started.push_back(child);
        }
        for (pid_t child : started) {
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a launcher failed";
        }
        std::string listed;
        for (const std::string& name : names) {
            EXPECT_EQ(inFolder(name), installs(name)) << name;
            listed += line(installs(name), name);
        }
        EXPECT_EQ(entries(), listed);
    }
}

}  // namespace
