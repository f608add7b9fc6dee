// SPDX-License-Identifier: GPL-2.0-or-later
#include "device/backend/recording/observed.h"

namespace recording {

Checkpoint Observed::checkpoint(std::int32_t at) const {
    Checkpoint point;
    // Without attached displays, or with an empty counters function, whose call would throw, that
    // part keeps its default.
    if (displays_) point.screen = digest_(*displays_);
    if (counters_) point.counters = counters_();
    point.at = at;
    return point;
}

}  // namespace recording
