// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The speaker as the sound card plays it, one sample at a time: a square wave
// at a moderate level, made without the harsh aliasing of a raw one, faded in
// and out over a millisecond and a half so that no tone starts or stops with a
// click, and softened by the gentle low-pass of the speaker's cone.
class SpeakerVoice {
  public:
    explicit SpeakerVoice(int rate);

    // The next sample of a tone of hz, or of silence for hz 0. A pitch the card
    // cannot reproduce (half its rate and above) is inaudible anyway and stays
    // silent.
    float next(int hz);
    // Silent, and settled so far that the next silent samples are all 0: the
    // card can then be handed silence without working each sample out.
    bool resting();

  private:
    double rate_;
    double rampStep_;
    double coneCoefficient_;
    double phase_ = 0;
    double step_ = 0;  // phase advance of the pitch last heard
    double envelope_ = 0;
    double cone_ = 0;
};
