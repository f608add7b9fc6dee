// SPDX-License-Identifier: GPL-2.0-or-later
#include "editor/play.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "device/error.h"
#include "device/files.h"
#include "editor/save_file.h"

namespace fs = std::filesystem;

namespace {

// What the game reads besides its screens: the sprites and the title picture
// for the graphics display, and the chart, without which the first game would
// lose the display the player chose.
const char* const dataFiles[] = {"sprite.grf", "garvolk", "highscr.dat"};

bool isProgram(const fs::path& path) {
    struct stat st = {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

// The first data file the folder lacks, or nothing.
std::optional<fs::path> missingData(const fs::path& folder) {
    for (const char* name : dataFiles) {
        std::error_code ec;
        if (!fs::is_regular_file(folder / name, ec)) return folder / name;
    }
    return std::nullopt;
}

}  // namespace

std::string ownFolder() {
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string(".") : self.parent_path().string();
}

std::optional<GamePlace> findGame(const std::string& toolFolder, std::string& looked) {
    fs::path here = toolFolder;
    struct Layout {
        fs::path program;
        fs::path data;
    };
    fs::path prefix = here.parent_path();
    Layout standard{prefix / "lib" / "garvolk" / "garvolk", prefix / "share" / "garvolk"};
    Layout games{prefix / "lib" / "games" / "garvolk" / "garvolk",
                 prefix / "share" / "games" / "garvolk"};
    // A tool installed in games/ belongs to the games layout first.
    bool inGames = here.filename() == "games";
    const Layout layouts[] = {
        {here / "garvolk", here / "play"},
        inGames ? games : standard,
        inGames ? standard : games,
    };
    looked.clear();
    for (const Layout& l : layouts) {
        std::string lacking;
        if (!isProgram(l.program)) {
            lacking = "no game program " + l.program.string();
        } else if (std::optional<fs::path> missing = missingData(l.data)) {
            lacking = "no " + missing->string();
        } else {
            return GamePlace{l.program, l.data};
        }
        looked += (looked.empty() ? "" : "; ") + lacking;
    }
    return std::nullopt;
}

std::string makePlayFolder(const GamePlace& game, const std::string& screenBytes) {
    // TMPDIR may name no folder (none there, a file, an empty name): that is
    // this play's failure, told to the author, never the editor's end.
    std::error_code ec;
    fs::path temporary = fs::temp_directory_path(ec);
    if (ec) throw GameError{errnoToErrorNumber(ec.value())};
    std::string pattern = (temporary / "garvolk-play-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw GameError{errnoToErrorNumber(errno)};
    try {
        fs::path folder = pattern;
        saveScreenFile((folder / "screen1.asc").string(), screenBytes);
        for (const char* name : dataFiles) {
            std::error_code ec;
            fs::copy_file(fs::path(game.data) / name, folder / name, ec);
            if (ec) throw GameError{errnoToErrorNumber(ec.value())};
        }
    } catch (...) {
        removePlayFolder(pattern);
        throw;
    }
    return pattern;
}

void removePlayFolder(const std::string& folder) {
    std::error_code ec;
    fs::remove_all(folder, ec);
}

int runGame(const GamePlace& game, const std::string& folder) {
    // As system(3) does: the keys that interrupt are the game's while it runs.
    struct sigaction ignore = {}, oldInt = {}, oldQuit = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &oldInt);
    sigaction(SIGQUIT, &ignore, &oldQuit);
    pid_t child = ::fork();
    if (child == 0) {
        ::signal(SIGINT, SIG_DFL);
        ::signal(SIGQUIT, SIG_DFL);
        if (::chdir(folder.c_str()) == 0)
            ::execl(game.program.c_str(), "garvolk", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    pid_t waited = -1;
    if (child > 0) {
        do waited = ::waitpid(child, &status, 0);
        while (waited < 0 && errno == EINTR);
    }
    sigaction(SIGINT, &oldInt, nullptr);
    sigaction(SIGQUIT, &oldQuit, nullptr);
    if (child < 0 || waited < 0) return -1;
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    int code = WEXITSTATUS(status);
    return code == 127 ? -1 : code;
}
