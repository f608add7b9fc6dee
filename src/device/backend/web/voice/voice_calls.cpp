// SPDX-License-Identifier: GPL-2.0-or-later
// The speaker's voice on the page's sound thread (voice.wasm, which the
// page's audio worklet runs): the native tone queue and voice, taking each
// sound as the speaker starts it and rendering each block as the sound takes
// it, as the native sound card's feeder does.
#include <emscripten/emscripten.h>

#include <cstddef>
#include <memory>
#include <vector>

#include "device/backend/audio/tone_queue.h"

namespace {

std::unique_ptr<ToneQueue> queue;
std::vector<float> block;

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void voice_start(int rate) {
    queue = std::make_unique<ToneQueue>(rate);
}

// A tone (hz > 0) or a silence the speaker started at now (steady seconds).
EMSCRIPTEN_KEEPALIVE void voice_add(int hz, double seconds, double now) {
    queue->add(hz, seconds, now);
}

// The next count samples; they stay valid until the next call.
EMSCRIPTEN_KEEPALIVE float* voice_render(int count) {
    block.resize(std::size_t(count));
    queue->render(block.data(), count);
    return block.data();
}

// Every sound queued has been played out and the voice is at rest.
EMSCRIPTEN_KEEPALIVE int voice_resting() {
    return queue->resting() ? 1 : 0;
}
}
