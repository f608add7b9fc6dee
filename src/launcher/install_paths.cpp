// SPDX-License-Identifier: GPL-2.0-or-later
#include "launcher/install_paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <system_error>

namespace fs = std::filesystem;

// The build places these: the way from the folder of the installed programs to
// the game's data and to the game program, for the layout it installs.
#ifndef GARVOLK_DATA_FROM_LAUNCHER
#error "GARVOLK_DATA_FROM_LAUNCHER names the data folder relative to the launcher"
#endif
#ifndef GARVOLK_GAME_FROM_LAUNCHER
#error "GARVOLK_GAME_FROM_LAUNCHER names the game program relative to the launcher"
#endif

// Works out the paths a launch needs: the folder of the running program, the game's data and
// program as seen from there, and the folder for the player's own copy. main passes ownFolder's
// result to installBeside; builtBeside gives the same pair for a build tree. The paths of an
// install are only computed, not checked for existence, and lexically_normal folds any .. by text
// alone, without following links.
Install installBeside(const fs::path& programFolder) {
    return {(programFolder / GARVOLK_DATA_FROM_LAUNCHER).lexically_normal(),
            (programFolder / GARVOLK_GAME_FROM_LAUNCHER).lexically_normal()};
}

Install builtBeside(const fs::path& programFolder) {
    return {programFolder / "play", programFolder / "garvolk"};
}

fs::path ownFolder() {
    std::error_code failed;
    // On Linux this link leads to the running executable, whatever name it was started by.
    const fs::path self = fs::read_symlink("/proc/self/exe", failed);
    if (failed)
        throw std::runtime_error("cannot find where garvolk is installed: /proc/self/exe: " +
                                 failed.message());
    return self.parent_path();
}

fs::path playerDataFolder() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg && fs::path(xdg).is_absolute()) return fs::path(xdg) / "garvolk";
    const char* home = std::getenv("HOME");
    // With HOME unset or empty, the user's entry in the password database supplies the folder.
    if (!home || !*home) {
        const passwd* entry = getpwuid(getuid());
        home = entry ? entry->pw_dir : nullptr;
    }
    if (!home || !*home)
        throw std::runtime_error("no home folder to keep the game's data in (HOME is not set)");
    return fs::path(home) / ".local" / "share" / "garvolk";
}
