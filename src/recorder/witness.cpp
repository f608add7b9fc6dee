// SPDX-License-Identifier: GPL-2.0-or-later
#include "recorder/witness.h"

#include <algorithm>

#include "device/files.h"
#include "device/play_folder.h"
#include "scores/chart_format.h"
#include "screens/screen_file.h"
#include "state/state.h"

namespace witness {

namespace {

// The sprite sheet and the title picture, by the names the game opens them.
const char* const pictureFiles[] = {spriteFile, titlePictureFile};
constexpr int mostScreens = 32767;

}  // namespace

std::vector<std::string> counterNames() {
    return {"screenNumber",  "totalScore",  "screenScore",   "screenBonus", "timePenalty",
            "itemsOnScreen", "binsCarried", "linersCarried", "binsDumped",  "linersDumped",
            "viewTop",       "playerRow",   "playerCol"};
}

std::vector<std::int64_t> counters() {
    return {state.screenNumber, state.totalScore,    state.screenScore, state.screenBonus,
            state.timePenalty,  state.itemsOnScreen, state.binsCarried, state.linersCarried,
            state.binsDumped,   state.linersDumped,  state.viewTop,     state.playerRow,
            state.playerCol};
}

std::vector<std::string> playFolderFiles() {
    std::vector<std::string> names;
    for (int n = 1; n <= mostScreens && isRegularFile(screenFileName(n)); ++n)
        names.push_back(screenFileName(n));
    names.insert(names.end(), std::begin(pictureFiles), std::end(pictureFiles));
    names.push_back(chartFile);
    return names;
}

std::vector<std::string> watchedFiles() {
    return {chartFile};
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
