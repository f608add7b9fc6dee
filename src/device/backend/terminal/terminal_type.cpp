// SPDX-License-Identifier: GPL-2.0-or-later
#include "device/backend/terminal/terminal_type.h"

#include <curses.h>
#include <fcntl.h>
#include <term.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>

namespace {

// The description is a file of the terminal database; when it cannot be read,
// the cause is told if it is that no file can be opened at all. Curses keeps
// no errno of its own: a file opened here shows it.
std::string unreadableBecause() {
    int probe = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (probe >= 0) {
        close(probe);
        return "";
    }
    if (errno != EMFILE && errno != ENFILE) return "";
    std::string cause = std::strerror(errno);
    if (!cause.empty()) cause[0] = char(std::tolower(static_cast<unsigned char>(cause[0])));
    return cause;
}

}  // namespace

std::string typeTrouble(const char* type) {
    if (type == nullptr || *type == 0) return "a terminal of no known type (TERM is not set)";
    std::string named = std::string("(TERM=") + type + ")";
    // The description is read aside: curses is not started yet.
    TERMINAL* before = cur_term;
    int found = 0;
    if (setupterm(type, STDOUT_FILENO, &found) != OK || found != 1) {
        set_curterm(before);
        std::string cause = unreadableBecause();
        if (!cause.empty())
            return "a terminal whose description cannot be read " + named + ": " + cause;
        return "a terminal that cannot place the cursor " + named;
    }
    const char* address = tigetstr("cup");
    bool places = address != nullptr && address != reinterpret_cast<const char*>(-1);
    del_curterm(set_curterm(before));
    return places ? "" : "a terminal that cannot place the cursor " + named;
}
