// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <deque>

#include "device/backend/audio/speaker_voice.h"

// The speaker's sounds waiting for the sound card, placed in sample time.
//
// The speaker starts a sound when the one before has ended by its clock, which
// shows only hundredths, so a sound that follows another arrives a little
// late. The card therefore plays a fixed lead behind the speaker, and a sound
// arriving within a short tolerance of the end of the one before is placed
// straight after it: a run of short tones (the siren) plays without a gap and
// lasts exactly as long as its tones. A sound after a longer pause starts the
// lead after it arrived.
class ToneQueue {
  public:
    explicit ToneQueue(int rate) : rate_(rate), voice_(rate) {}

    // A tone (hz > 0) or a silence (hz 0) the speaker started at wall-clock
    // time now (seconds), queued after whatever is sounding.
    void add(int hz, double seconds, double now);
    // The next count samples for the card.
    void render(float* out, int count);
    // Every sound and silence queued has been played out and the voice has
    // faded to rest: until the next add the card would take only zeros, so it
    // may stop taking samples without anything heard changing. A sound added
    // then is placed the lead after the samples taken so far, as after any
    // pause.
    bool resting();

    static constexpr double lead = 0.05;
    static constexpr double followTolerance = 0.025;

  private:
    struct Segment {
        std::int64_t begin;
        std::int64_t end;
        int hz;
    };

    int rate_;
    SpeakerVoice voice_;
    std::deque<Segment> segments_;
    std::int64_t rendered_ = 0;  // samples the card has taken
    double endSample_ = 0;       // where the last sound ends, exactly
    double endTime_ = 0;         // when the speaker has it end
    bool started_ = false;
};
