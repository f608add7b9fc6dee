// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <memory>

// The sound card as the real machine sees it: ALSA's, fed by a sound thread of
// its own. A game built without ALSA has its factory give nothing, and the
// speaker keeps its timing silently.
class AudioPort {
  public:
    virtual ~AudioPort() = default;
    // A square-wave tone (hz > 0) or a silence, queued after what is sounding.
    virtual void sound(int hz, double seconds) = 0;
};

std::unique_ptr<AudioPort> makeAudio();
