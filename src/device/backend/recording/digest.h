// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>

struct Displays;

namespace recording {

// A digest of what the displays show: which one is selected, the caret, both
// text screens' cells, and the planar screen while graphics is selected. The
// part of each screen is kept until that screen changes, as a digest is
// asked for at every key.
class DisplaysDigest {
  public:
    std::uint64_t operator()(const Displays& displays);

  private:
    // The digest of one screen, kept while its version stays.
    struct Kept {
        const void* screen = nullptr;
        std::uint64_t version = 0;
        std::uint64_t digest = 0;
    };
    template <class Screen>
    std::uint64_t of(const Screen& screen, Kept& kept);

    Kept text_, grid_, planar_;
};

}  // namespace recording
