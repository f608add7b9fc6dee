// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>

struct Displays;

namespace recording {

// A digest of what the displays show: which one is selected, the caret, both
// text screens' cells, and the planar screen while graphics is selected.
std::uint64_t displaysDigest(const Displays& displays);

}  // namespace recording
