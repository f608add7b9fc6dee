// SPDX-License-Identifier: GPL-2.0-or-later
#include "device/backend/terminal/terminal_type.h"

#include <curses.h>
#include <term.h>
#include <unistd.h>

bool canPlaceCursor(const char* type) {
    if (type == nullptr || *type == 0) return false;
    // The description is read aside: curses is not started yet.
    TERMINAL* before = cur_term;
    int found = 0;
    if (setupterm(type, STDOUT_FILENO, &found) != OK || found != 1) {
        set_curterm(before);
        return false;
    }
    const char* address = tigetstr("cup");
    bool places = address != nullptr && address != reinterpret_cast<const char*>(-1);
    del_curterm(set_curterm(before));
    return places;
}
