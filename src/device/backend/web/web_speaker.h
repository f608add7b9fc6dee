// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <memory>
#include <vector>

#include "device/backend/audio/tone_queue.h"

// The speaker through the page's sound: the native speaker's voice. Where the
// page has an audio worklet, the voice runs there, on the sound's own thread,
// and is handed each sound as it starts. Elsewhere its samples are rendered
// here a little ahead of the sound's clock (as a sound card takes them) and
// handed over in small blocks, each placed at its own sample's time, so the
// blocks join without a gap while the page's thread keeps up. Until the
// visitor's first key or click the page plays no sound, and the speaker is
// silent with the same timing.
class WebSpeaker {
  public:
    // A tone (hz > 0) or a silence the speaker started at now (steady seconds).
    void sound(int hz, double seconds, double now);
    // Hands the page the samples due soon. Milliseconds until it must be
    // called again, -1 while the speaker rests.
    int feed();

  private:
    bool start();

    int rate_ = 0;
    std::unique_ptr<ToneQueue> queue_;
    std::vector<float> block_;
    // The audio clock's time of the next sample to render.
    double nextTime_ = 0;
};
