// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <string>
#include <vector>

#include "device/backend/recording/recording.h"

// The name of a set of screens, the same for the check of a recording, the
// shared chart's boards and the web page's charts: SHA-256 over the screens
// from screen1.asc up to the first missing number, each as its length in 8
// bytes, little-endian, followed by its bytes; 64 lowercase hex digits.
namespace recording {

std::string screensDigest(const std::vector<std::string>& screens);
// The screens the recording holds.
std::string screensDigest(const Recording& rec);
// The screens of a folder, as a recording made there would hold them.
std::string folderScreensDigest(const std::string& folder);

}  // namespace recording
