// SPDX-License-Identifier: GPL-2.0-or-later
#include "recorder/witness.h"

#include <algorithm>

#include "device/error.h"
#include "device/files.h"
#include "device/play_folder.h"
#include "scores/chart_format.h"
#include "screens/screen_file.h"
#include "state/state.h"

namespace witness {

namespace {

// The sprite sheet and the title picture, by the names the game opens them.
const char* const pictureFiles[] = {spriteFile, titlePictureFile};
// Bounds the search in playFolderFiles even if no number is missing.
constexpr int mostScreens = 32767;

}  // namespace

std::vector<std::string> counterNames() {
    return {"screenNumber",  "totalScore",  "screenScore",   "screenBonus", "timePenalty",
            "itemsOnScreen", "binsCarried", "linersCarried", "binsDumped",  "linersDumped",
            "viewTop",       "playerRow",   "playerCol"};
}

// Values are matched to counterNames by position: the fifth is timePenalty in both. A counter
// added, removed or moved here needs the same change there.
std::vector<std::int64_t> counters() {
    return {state.screenNumber, state.totalScore,    state.screenScore, state.screenBonus,
            state.timePenalty,  state.itemsOnScreen, state.binsCarried, state.linersCarried,
            state.binsDumped,   state.linersDumped,  state.viewTop,     state.playerRow,
            state.playerCol};
}

std::vector<recording::StoredFile> playFolderFiles(FileSide& files) {
    std::vector<recording::StoredFile> stored;
    auto store = [&](const std::string& name) {
        FileAnswer answer = files.readFile(name, FileWay::plain);
        const int error = answer.openError ? answer.openError : answer.readError;
        if (error)
            stored.push_back({name, false, {}, error});
        else
            stored.push_back({name, true, std::move(answer.bytes), 0});
        return error == 0;
    };
    for (int n = 1; n <= mostScreens; ++n) {
        if (store(screenFileName(n))) continue;
        // The first screen that cannot be read ends the screens; one that is
        // there but unreadable is kept as such.
        if (stored.back().error == error::fileNotFound) stored.pop_back();
        break;
    }
    for (const char* name : pictureFiles) store(name);
    store(chartFile);
    return stored;
}

int screensCleared() {
    // At the completion the screen number is already one past the last.
    return std::max(0, int(state.screenNumber) - 1);
}

std::int32_t totalScore() {
    return int(state.totalScore);
}

bool graphics() {
    return state.graphicsMode;
}

}  // namespace witness
