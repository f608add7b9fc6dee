// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "device/backend/recording/recording.h"

// The digests that name a board and a run.
namespace chart {

// The SHA-256 of bytes, as 64 lower-case hex digits.
std::string sha256Hex(std::string_view bytes);

// The board a recording was played on: the digest of the screen files it
// holds, screen1.asc up to the first missing number.
std::string boardOf(const recording::Recording& rec);

// The same digest of the screen files in a folder, as the game would read
// them there.
std::string boardOfFolder(const std::string& folder);

// Whether text is a digest as sha256Hex writes one.
bool isDigest(std::string_view text);

}  // namespace chart
