// SPDX-License-Identifier: GPL-2.0-or-later
#include "screens/screen_file.h"

#include "device/console.h"
#include "device/devices.h"
#include "device/files.h"
#include "screens/screen_parser.h"
#include "state/state.h"

void loadScreen() {
    FileStream file = machineFile(screenFileName(static_cast<int>(state.screenNumber)));
    ScreenText screen = parseScreen(file);
    if (mapSum(screen) != screen.header.checksum) {
        printLine("Corrupt Screen - Game ends");
        throw ProgramEnd{1,
                         "Corrupt Screen - Game ends (" + screenFileName(state.screenNumber) + ")"};
    }
    // The rest of the game walks the map from the dump point: one outside the
    // map is refused here, so nothing ever reads beyond it.
    checkDumpPoint(screen);
    state.header = screen.header;
    state.map = std::move(screen.map);
}

void countItems() {
    state.itemsOnScreen = itemCount(state.map);
}
