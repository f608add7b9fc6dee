// SPDX-License-Identifier: GPL-2.0-or-later
// The speaker's voice on the sound's own thread: the native voice
// (voice.wasm) renders every block the moment the sound takes it, so however
// long the page's thread is busy (drawing the chart after the siren) the
// sound is never starved. The page hands over each sound as the speaker
// starts it; this tells the page when the voice has come to rest, and, for
// the tests, what it played.
'use strict';
class GarvolkVoice extends AudioWorkletProcessor {
    constructor(options) {
        super();
        const { wasm, keep } = options.processorOptions;
        const instance = new WebAssembly.Instance(new WebAssembly.Module(wasm), {
            env: { emscripten_notify_memory_growth() {} },
            wasi_snapshot_preview1: { proc_exit(code) { throw new Error('voice.wasm ended: ' + code); } },
        });
        this.voice = instance.exports;
        this.voice._initialize();
        this.voice.voice_start(sampleRate);
        this.keep = keep;
        this.added = 0;
        this.resting = true;
        this.port.onmessage = (e) => {
            const [hz, seconds, now] = e.data;
            this.voice.voice_add(hz, seconds, now);
            this.added += 1;
        };
    }

    process(inputs, outputs) {
        const out = outputs[0][0];
        const at = this.voice.voice_render(out.length);
        out.set(new Float32Array(this.voice.memory.buffer, at, out.length));
        const resting = this.voice.voice_resting() === 1;
        if (this.keep && !(resting && this.resting))
            this.port.postMessage({ frame: currentFrame, samples: out.slice() });
        if (resting && !this.resting) this.port.postMessage({ resting: this.added });
        this.resting = resting;
        return true;
    }
}
registerProcessor('garvolk-voice', GarvolkVoice);
