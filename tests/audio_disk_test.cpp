// SPDX-License-Identifier: GPL-2.0-or-later
// The sound card end to end: SDL's disk audio driver writes what the card
// would play to a file, and the recording is checked for the tone the speaker
// was asked for.
#if GARVOLK_HAVE_SDL

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "device/backend/audio/tone_queue.h"
#include "device/backend/window_port.h"
#include "device/machine.h"
#include "device/speaker.h"

namespace {

// A machine with a real clock and the sound card, and nothing else.
class CardMachine : public Machine {
  public:
    explicit CardMachine(AudioPort& audio) : audio_(audio) {}
    std::string pollKey() override { return ""; }
    void idle(double) override { std::this_thread::sleep_for(std::chrono::milliseconds(2)); }
    double clock() override {
        const double s =
            std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
                .count();
        return std::floor(s * 100) / 100;
    }
    bool openWindow() override { return false; }
    void sound(int hz, double seconds) override { audio_.sound(hz, seconds); }

  private:
    AudioPort& audio_;
};

TEST(DiskAudio, SpeakerToneIsRecordedWithItsPitchAndLength) {
    char path[] = "/tmp/garvolk-disk-audio-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", path, 1);
    {
        auto audio = makeAudio();
        ASSERT_NE(audio, nullptr);
        CardMachine machine(*audio);
        Speaker speaker(machine);
        speaker.tone(523, 0.4 * 18.2);
        speaker.tone(523, 0);  // waits for its end
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");

    // The card plays mono 32-bit floats.
    std::ifstream in(path, std::ios::binary);
    std::vector<float> samples;
    for (float x; in.read(reinterpret_cast<char*>(&x), sizeof x);) samples.push_back(x);
    std::remove(path);
    const double rate = 48000;

    std::size_t first = SIZE_MAX, last = 0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (std::fabs(samples[i]) <= 0.02f) continue;
        first = std::min(first, i);
        last = i;
    }
    ASSERT_LT(first, last);
    EXPECT_NEAR(double(last + 1 - first) / rate, 0.4, 0.010);
    // The card sleeps while the speaker is quiet: the quarter second waited
    // after the tone is not in the recording. (How soon a tone sounds after
    // its call is a figure of the benchmark; a busy machine delays it.)
    EXPECT_LT(double(samples.size()) / rate, ToneQueue::lead + 0.4 + 0.15);

    std::size_t crossings = 0, firstCrossing = 0, lastCrossing = 0;
    bool low = true;
    for (std::size_t i = first; i <= last; ++i) {
        if (low && samples[i] > 0.05f) {
            if (crossings++ == 0) firstCrossing = i;
            lastCrossing = i;
            low = false;
        } else if (samples[i] < -0.05f) {
            low = true;
        }
    }
    ASSERT_GT(crossings, 2u);
    const double hz = double(crossings - 1) * rate / double(lastCrossing - firstCrossing);
    EXPECT_NEAR(hz, 523, 523 * 0.02);
}

}  // namespace

#endif
