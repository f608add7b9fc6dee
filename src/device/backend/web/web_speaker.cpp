// SPDX-License-Identifier: GPL-2.0-or-later
#include "device/backend/web/web_speaker.h"

#include <algorithm>
#include <cmath>

#include "device/backend/web/page.h"

namespace {

// Samples handed over at a time, and how far ahead of the sound's clock they
// are rendered. A sound that follows the one before is placed where that one
// ends, which may be as late as the follow tolerance after the speaker's
// lead: rendering stays closer to the clock than that, so what a following
// sound needs is never already handed over as silence.
constexpr int blockFrames = 256;
constexpr double ahead = ToneQueue::lead - ToneQueue::followTolerance - 0.005;

}  // namespace

bool WebSpeaker::start() {
    if (queue_) return true;
    int rate = page_audio_rate();
    if (rate <= 0) return false;
    rate_ = rate;
    queue_ = std::make_unique<ToneQueue>(rate);
    block_.assign(blockFrames, 0.0f);
    nextTime_ = page_audio_time();
    return true;
}

void WebSpeaker::sound(int hz, double seconds, double now) {
    // A voice on the sound's own thread takes each sound as it comes and
    // renders as the sound takes it: nothing is rendered here.
    if (page_voice_ready()) {
        page_voice_add(hz, seconds, now);
        return;
    }
    if (!start()) return;
    // After a rest the sound's clock has run on while nothing was rendered:
    // the next samples start from now.
    if (queue_->resting()) nextTime_ = std::max(nextTime_, page_audio_time());
    queue_->add(hz, seconds, now);
    feed();
}

int WebSpeaker::feed() {
    if (!queue_ || queue_->resting()) return -1;
    const double now = page_audio_time();
    // A page that fell behind (a tab in the background) picks up from now.
    if (nextTime_ < now) nextTime_ = now;
    while (nextTime_ < now + ahead && !queue_->resting()) {
        queue_->render(block_.data(), blockFrames);
        page_audio_play(block_.data(), blockFrames, nextTime_);
        nextTime_ += double(blockFrames) / rate_;
    }
    if (queue_->resting()) return -1;
    return std::max(1, int(std::floor((nextTime_ - now - ahead / 2) * 1000)));
}
