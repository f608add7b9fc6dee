// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <string>

#include "device/files.h"

// The data bytes of a raw picture file: a 7-byte header (a byte not examined,
// a segment and an offset, both ignored, then the little-endian count n) and n
// data bytes; anything after them is not read. Error 62 when the file is
// shorter than its header or its count.
std::string readRawPicture(ByteStream& in);
