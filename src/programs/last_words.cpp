// SPDX-License-Identifier: GPL-2.0-or-later
#include "programs/last_words.h"

#include "device/backend/window_port.h"
#include "game/startup.h"

std::string lastWords(const ProgramOutcome& outcome) {
    std::string said;
    // The library is loaded as the window first opens, so when it could not
    // be, that is why the game played in the terminal, whatever display there
    // was: the player mends it by installing what is named.
    const std::string missing = windowLibraryFailure();
    if (!fallbackNote().empty() && !missing.empty())
        said += "garvolk: played in the text display: the window's library could not be loaded: " +
                missing + "\n";
    else if (!fallbackNote().empty())
        said += "garvolk: " + fallbackNote() + "\n";
    if (!outcome.message.empty()) said += "garvolk: " + outcome.message + "\n";
    return said;
}
