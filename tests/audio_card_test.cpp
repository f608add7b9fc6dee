// SPDX-License-Identifier: GPL-2.0-or-later
// The sound card end to end, on a machine with no card: ALSA's file plugin
// writes what the card is handed to a file (its slave, ALSA's null device,
// takes the samples at once rather than in real time), and the recording is
// checked for the tones the speaker was asked for, placed where they belong.
#if GARVOLK_HAVE_ALSA

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "device/backend/audio/audio_port.h"
#include "device/backend/audio/tone_queue.h"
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

// ALSA reads the one configuration file given in ALSA_CONFIG_PATH in place of
// the system's, for the length of a test; only the devices built into ALSA's
// library (file, null, ...) are there to name.
class AlsaConfig {
  public:
    AlsaConfig() {
        char dir[] = "/tmp/garvolk-alsa-XXXXXX";
        EXPECT_NE(mkdtemp(dir), nullptr);
        dir_ = dir;
        setenv("ALSA_CONFIG_PATH", (dir_ / "asound.conf").c_str(), 1);
    }
    ~AlsaConfig() {
        unsetenv("ALSA_CONFIG_PATH");
        std::filesystem::remove_all(dir_);
    }
    void write(const std::string& text) const { std::ofstream(dir_ / "asound.conf") << text; }
    std::filesystem::path dir() const { return dir_; }

  private:
    std::filesystem::path dir_;
};

constexpr double rate = 48000;

std::vector<float> samplesOf(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<float> samples;
    for (float x; in.read(reinterpret_cast<char*>(&x), sizeof x);) samples.push_back(x);
    return samples;
}

// A stretch of sound in the recording: where it starts and ends (seconds) and
// its pitch, counted by its rising crossings.
struct Heard {
    double begin;
    double end;
    double hz;
};

// The stretches of sound, split where the recording is silent for 5 ms.
std::vector<Heard> heardIn(const std::vector<float>& samples) {
    std::vector<Heard> heard;
    const std::size_t gap = std::size_t(0.005 * rate);
    std::size_t i = 0;
    while (i < samples.size()) {
        if (std::fabs(samples[i]) <= 0.02f) {
            ++i;
            continue;
        }
        std::size_t first = i, last = i;
        std::size_t crossings = 0, firstCrossing = 0, lastCrossing = 0;
        bool low = true;
        for (; i < samples.size() && i - last < gap; ++i) {
            if (std::fabs(samples[i]) > 0.02f) last = i;
            if (low && samples[i] > 0.05f) {
                if (crossings++ == 0) firstCrossing = i;
                lastCrossing = i;
                low = false;
            } else if (samples[i] < -0.05f) {
                low = true;
            }
        }
        const double hz =
            crossings > 2 ? double(crossings - 1) * rate / double(lastCrossing - firstCrossing) : 0;
        heard.push_back({double(first) / rate, double(last + 1) / rate, hz});
    }
    return heard;
}

// Whether every thread of the test but this one sleeps.
bool othersAsleep() {
    const std::string self = std::to_string(gettid());
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        if (task.path().filename() == self) continue;
        std::ifstream stat(task.path() / "stat");
        std::string line;
        std::getline(stat, line);
        // The state follows the thread's name, in parentheses.
        const std::size_t name = line.rfind(')');
        if (name == std::string::npos || name + 2 >= line.size() || line[name + 2] != 'S')
            return false;
    }
    return true;
}

TEST(CardAudio, TonesAreRecordedOnTimeInOrderWithTheirPitchAndLength) {
    const AlsaConfig config;
    const auto recording = config.dir() / "card.raw";
    config.write("pcm.!default { type file slave.pcm { type null } file \"" + recording.string() +
                 "\" format \"raw\" }\n");
    {
        auto audio = makeAudio();
        ASSERT_NE(audio, nullptr);
        CardMachine machine(*audio);
        Speaker speaker(machine);
        speaker.tone(523, 0.4 * 18.2);
        speaker.tone(523, 0);  // waits for its end
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        speaker.tone(784, 0.2 * 18.2);
        speaker.tone(784, 0);
        // The card is closed once it has been handed the second tone whole:
        // the file holds nearly all of it (the file plugin writes a buffer of
        // the card at a time) and the sound thread sleeps, the queue at rest.
        // The tone ends no sooner than a lead after the first and a lead after
        // its own start.
        const double nearlyAll = 2 * ToneQueue::lead + 0.6 - 0.025;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        struct stat written {};
        while ((stat(recording.c_str(), &written) != 0 ||
                double(written.st_size) < nearlyAll * rate * sizeof(float) || !othersAsleep()) &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }

    const std::vector<float> samples = samplesOf(recording);
    const std::vector<Heard> heard = heardIn(samples);
    ASSERT_EQ(heard.size(), 2u);
    // The card plays the lead behind the speaker, from its first sample.
    EXPECT_NEAR(heard[0].begin, ToneQueue::lead, 0.005);
    EXPECT_NEAR(heard[0].end - heard[0].begin, 0.4, 0.010);
    EXPECT_NEAR(heard[0].hz, 523, 523 * 0.02);
    EXPECT_NEAR(heard[1].end - heard[1].begin, 0.2, 0.010);
    EXPECT_NEAR(heard[1].hz, 784, 784 * 0.02);
    // The card sleeps while the speaker is quiet: the quarter second waited
    // between the tones is not in the recording, only the lead the second
    // tone starts with, and nothing follows the second tone but the rest of
    // its period.
    const double gap = heard[1].begin - heard[0].end;
    EXPECT_GT(gap, ToneQueue::lead - 0.005);
    EXPECT_LT(gap, ToneQueue::lead + 0.05);
    EXPECT_LT(double(samples.size()) / rate, heard[1].end + 0.05);
}

// The threads of the test program.
int threads() {
    int count = 0;
    for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
        ++count;
    return count;
}

// Waits up to 20 s until the sound thread has ended; false if it never does.
bool soundThreadEnds() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (threads() > 1) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

TEST(CardAudio, NoCardIsASilentSpeakerWithoutALineOnStandardError) {
    // A configuration without a default device, as on a machine without a
    // card: ALSA's library would complain of it on standard error.
    const AlsaConfig config;
    config.write("");
    testing::internal::CaptureStderr();
    {
        auto audio = makeAudio();
        ASSERT_NE(audio, nullptr);
        audio->sound(440, 0.1);
        EXPECT_TRUE(soundThreadEnds());
        audio->sound(440, 0.1);
    }
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, "");
}

// A card over a pipe that no one reads: its opening blocks until a reader
// comes, or, with a reader that never reads, its writes block once the pipe
// is full. The game's calls to the card all return at once all the same, its
// end does not wait for the card, and the sound thread lets go of the card
// once the pipe is read.
TEST(CardAudio, ACardThatNeverAnswersHoldsUpNothing) {
    for (const bool heldOpen : {false, true}) {
        SCOPED_TRACE(heldOpen ? "a reader that never reads" : "no reader");
        const AlsaConfig config;
        const auto pipe = config.dir() / "card.fifo";
        ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
        config.write("pcm.!default { type file slave.pcm { type null } file \"" + pipe.string() +
                     "\" format \"raw\" }\n");
        // Read and write, so that its opening neither waits nor reads.
        const int reader = heldOpen ? ::open(pipe.c_str(), O_RDWR | O_NONBLOCK) : -1;
        // The calls a game makes, on a thread of their own: a call that never
        // returns leaves it behind, and fails the case.
        auto calls = std::make_shared<std::atomic<bool>>(false);
        std::thread([calls] {
            auto audio = makeAudio();
            for (int i = 0; i < 20; ++i) {
                audio->sound(523, 0.5);
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
            audio.reset();
            *calls = true;
        }).detach();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!*calls && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_TRUE(*calls) << "a call to the card did not return";
        // The sound thread, caught in the card, goes on by itself once the
        // pipe is read, and ends.
        const int drain = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
        ASSERT_GE(drain, 0);
        std::vector<char> bytes(1 << 16);
        const auto drained = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (threads() > 1 && std::chrono::steady_clock::now() < drained) {
            if (::read(drain, bytes.data(), bytes.size()) <= 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_EQ(threads(), 1);
        ::close(drain);
        if (reader >= 0) ::close(reader);
    }
}

}  // namespace

#endif
