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
#include "device/play_folder.h"
#include "editor/save_file.h"
#include "launcher/install_paths.h"

namespace fs = std::filesystem;

namespace {

bool isProgram(const fs::path& path) {
    struct stat st = {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

// The first data file the folder lacks, or nothing.
std::optional<fs::path> missingData(const fs::path& folder) {
    for (const char* name : playFolderData) {
        std::error_code ec;
        if (!fs::is_regular_file(folder / name, ec)) return folder / name;
    }
    return std::nullopt;
}

}  // namespace

std::optional<GamePlace> findGame(const std::string& toolFolder, std::string& looked) {
    // The build's own first, where the tool stands beside the game it built;
    // else the install the tool belongs to.
    const Install places[] = {builtBeside(toolFolder), installBeside(toolFolder)};
    looked.clear();
    for (const Install& place : places) {
        std::string lacking;
        if (!isProgram(place.game)) {
            lacking = "no game program " + place.game.string();
        } else if (std::optional<fs::path> missing = missingData(place.data)) {
            lacking = "no " + missing->string();
        } else {
            return GamePlace{place.game, place.data};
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
        saveScreenFile((folder / screenFileName(1)).string(), screenBytes);
        for (const char* name : playFolderData) {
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
