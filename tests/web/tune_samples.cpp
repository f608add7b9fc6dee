// SPDX-License-Identifier: GPL-2.0-or-later
// The completion tune, or the siren of the dog ending with a key pressed
// during its first sweep, as the native sound card is handed it: the speaker
// plays it on a scripted machine, and its sounds go through the native
// speaker's voice at the given rate. Writes the samples, 32-bit floats in the
// machine's byte order, from the first sample that is not silent to the voice's
// rest, for the web test to hold the page's sound against.
//
//   web_tune_samples RATE FILE [siren]
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "device/backend/audio/tone_queue.h"
#include "device/backend/scripted/scripted_machine.h"
#include "device/devices.h"
#include "sound/tunes.h"

int main(int argc, char** argv) {
    const bool sirenAsked = argc == 4 && std::string(argv[3]) == "siren";
    if (argc != 3 && !sirenAsked) {
        std::fprintf(stderr, "usage: web_tune_samples RATE FILE [siren]\n");
        return 2;
    }
    const int rate = std::atoi(argv[1]);
    ScriptedMachine machine;
    installDevices(machine);
    if (sirenAsked) {
        // The key comes during the first sweep, which it ends.
        machine.keyAt(machine.clock() + 1, " ");
        siren();
    } else {
        completionTune();
    }

    ToneQueue queue(rate);
    for (const ScriptedMachine::Sound& s : machine.sounds()) queue.add(s.hz, s.seconds, s.start);
    std::vector<float> samples;
    std::vector<float> block(1024);
    while (samples.empty() || !queue.resting()) {
        queue.render(block.data(), int(block.size()));
        samples.insert(samples.end(), block.begin(), block.end());
    }
    std::size_t first = 0;
    while (first < samples.size() && std::fabs(samples[first]) < 1e-6f) ++first;
    std::ofstream out(argv[2], std::ios::binary);
    out.write(reinterpret_cast<const char*>(samples.data() + first),
              std::streamsize((samples.size() - first) * sizeof(float)));
    return out ? 0 : 1;
}
