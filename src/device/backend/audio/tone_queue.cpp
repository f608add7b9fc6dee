// SPDX-License-Identifier: GPL-2.0-or-later
#include "device/backend/audio/tone_queue.h"

#include <algorithm>
#include <cmath>

void ToneQueue::add(int hz, double seconds, double now) {
    if (!(seconds > 0)) return;
    double begin = endSample_;
    if (!started_ || now - endTime_ > followTolerance) {
        begin = std::max(endSample_, double(rendered_) + lead * rate_);
        endTime_ = now;
        started_ = true;
    }
    endSample_ = begin + seconds * rate_;
    endTime_ += seconds;
    if (hz > 0) segments_.push_back({std::llround(begin), std::llround(endSample_), hz});
}

bool ToneQueue::resting() {
    // A queued silence keeps the card going, so a sound that follows it
    // straight after is heard when its time comes, not when the card wakes.
    return segments_.empty() && double(rendered_) >= endSample_ && voice_.resting();
}

void ToneQueue::render(float* out, int count) {
    // A quiet stretch between sounds costs next to nothing.
    if (segments_.empty() && voice_.resting()) {
        std::fill(out, out + count, 0.0f);
        rendered_ += count;
        return;
    }
    for (int i = 0; i < count; ++i) {
        const std::int64_t n = rendered_ + i;
        while (!segments_.empty() && segments_.front().end <= n) segments_.pop_front();
        const int hz =
            !segments_.empty() && segments_.front().begin <= n ? segments_.front().hz : 0;
        out[i] = voice_.next(hz);
    }
    rendered_ += count;
}
