// SPDX-License-Identifier: GPL-2.0-or-later
#include "device/play_folder.h"

// The number is written without padding, so 1 gives "screen1.asc".
std::string screenFileName(int screenNumber) {
    return "screen" + std::to_string(screenNumber) + ".asc";
}
