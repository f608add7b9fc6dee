// SPDX-License-Identifier: GPL-2.0-or-later
#include "device/backend/audio/audio_port.h"

#if GARVOLK_HAVE_ALSA

#include <alsa/asoundlib.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "device/backend/audio/tone_queue.h"

namespace {

// Frames the card takes at a time: about 11 ms at 48 kHz, so a tone asked for
// is handed to the card within a period or two of its call.
constexpr snd_pcm_uframes_t periodFrames = 512;
constexpr unsigned wantedRate = 48000;
// A wait for the card to take samples that lasts this long (a sound server
// that hangs, a card that stopped) is taken as the card gone.
constexpr int waitMs = 100;
constexpr int stalledWaits = 20;
// Recoveries in a row without a sample taken before the card counts as gone.
constexpr int recoveriesInARow = 8;

// ALSA's library reports every trouble on standard error ("ALSA lib
// confmisc.c:..." on a machine without a card); the game tells the player what
// matters itself, so those lines are never written.
extern "C" void quietly(const char*, int, const char*, int, const char*, ...) {}

double wallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The sound card through ALSA: the game thread queues the speaker's sounds,
// one sound thread turns them into samples and hands them to the card; the
// queue, under its lock, is all the two share.
//
// A quiet speaker costs nothing: once the queue rests, the sound thread sleeps
// on the queue's lock until a sound is queued, and writes nothing. The card
// then plays out what it holds (the last of it silence, as the voice has come
// to rest) and stops by itself on the underrun; the next sound restarts it.
//
// A card that goes away (unplugged, its sound server gone) leaves the speaker
// silent: the sound thread ends, sounds are no longer queued, and the game
// plays on with the speaker's timing, as without a card.
class AlsaAudio final : public AudioPort {
  public:
    static std::unique_ptr<AudioPort> open();
    // It owns the card's device and the thread that feeds it: one of each.
    AlsaAudio(const AlsaAudio&) = delete;
    AlsaAudio& operator=(const AlsaAudio&) = delete;
    ~AlsaAudio() override;

    void sound(int hz, double seconds) override;

  private:
    AlsaAudio(snd_pcm_t* pcm, int rate, snd_pcm_uframes_t period, bool floats);
    // The sound thread.
    void play();
    // Hands the block to the card, waiting while the card is full. False when
    // the card is gone.
    bool write();
    bool closing();

    snd_pcm_t* pcm_;
    snd_pcm_uframes_t period_;
    bool floats_;  // the card takes floats; otherwise 16-bit samples
    std::vector<float> block_;
    std::vector<std::int16_t> shorts_;
    std::mutex mutex_;
    std::condition_variable queued_;  // a sound came, or the device closes
    ToneQueue queue_;
    bool closing_ = false;
    bool gone_ = false;
    std::thread thread_;
};

// The card's settings: mono at the rate nearest 48 kHz the card gives, in
// floats where it takes them, in periods of about 512 frames, two of them
// buffered. False when the card takes none of it.
bool configure(snd_pcm_t* pcm, unsigned& rate, snd_pcm_uframes_t& period, bool& floats) {
    snd_pcm_hw_params_t* hw = nullptr;
    if (snd_pcm_hw_params_malloc(&hw) < 0) return false;
    bool set = false;
    for (snd_pcm_format_t format : {SND_PCM_FORMAT_FLOAT, SND_PCM_FORMAT_S16}) {
        snd_pcm_uframes_t buffer = periodFrames * 2;
        rate = wantedRate;
        period = periodFrames;
        int dir = 0;
        set = snd_pcm_hw_params_any(pcm, hw) >= 0 &&
              snd_pcm_hw_params_set_access(pcm, hw, SND_PCM_ACCESS_RW_INTERLEAVED) >= 0 &&
              snd_pcm_hw_params_set_format(pcm, hw, format) >= 0 &&
              snd_pcm_hw_params_set_channels(pcm, hw, 1) >= 0 &&
              snd_pcm_hw_params_set_rate_near(pcm, hw, &rate, &dir) >= 0 &&
              snd_pcm_hw_params_set_period_size_near(pcm, hw, &period, &dir) >= 0 &&
              snd_pcm_hw_params_set_buffer_size_near(pcm, hw, &buffer) >= 0 &&
              snd_pcm_hw_params(pcm, hw) >= 0 &&
              snd_pcm_hw_params_get_period_size(hw, &period, &dir) >= 0 && period > 0;
        if (set) {
            floats = format == SND_PCM_FORMAT_FLOAT;
            break;
        }
    }
    snd_pcm_hw_params_free(hw);
    return set && rate > 0;
}

std::unique_ptr<AudioPort> AlsaAudio::open() {
    snd_lib_error_set_handler(quietly);
    snd_pcm_t* pcm = nullptr;
    // Without waiting: a card another program holds is no card for the game.
    if (snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) {
        // ALSA keeps its whole configuration read in; without a card the game
        // has no use for it.
        snd_config_update_free_global();
        return nullptr;
    }
    unsigned rate = 0;
    snd_pcm_uframes_t period = 0;
    bool floats = true;
    if (!configure(pcm, rate, period, floats)) {
        snd_pcm_close(pcm);
        snd_config_update_free_global();
        return nullptr;
    }
    return std::unique_ptr<AudioPort>(new AlsaAudio(pcm, int(rate), period, floats));
}

AlsaAudio::AlsaAudio(snd_pcm_t* pcm, int rate, snd_pcm_uframes_t period, bool floats)
    : pcm_(pcm), period_(period), floats_(floats), block_(period), queue_(rate) {
    if (!floats_) shorts_.resize(period);
    thread_ = std::thread([this] { play(); });
}

AlsaAudio::~AlsaAudio() {
    {
        const std::lock_guard lock(mutex_);
        closing_ = true;
    }
    queued_.notify_one();
    thread_.join();
    snd_pcm_close(pcm_);
}

void AlsaAudio::sound(int hz, double seconds) {
    {
        const std::lock_guard lock(mutex_);
        if (gone_) return;
        queue_.add(hz, seconds, wallSeconds());
    }
    queued_.notify_one();
}

bool AlsaAudio::closing() {
    const std::lock_guard lock(mutex_);
    return closing_;
}

void AlsaAudio::play() {
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            // The queue is looked at under its lock and the wait lets go of it
            // only while asleep, so a sound queued at any moment wakes the
            // thread.
            queued_.wait(lock, [&] { return closing_ || !queue_.resting(); });
            if (closing_) return;
            queue_.render(block_.data(), int(period_));
        }
        if (!write()) {
            const std::lock_guard lock(mutex_);
            gone_ = true;
            return;
        }
    }
}

bool AlsaAudio::write() {
    const void* data = block_.data();
    if (!floats_) {
        for (std::size_t i = 0; i < block_.size(); ++i)
            shorts_[i] = std::int16_t(std::lround(std::clamp(block_[i], -1.0f, 1.0f) * 32767.0f));
        data = shorts_.data();
    }
    const std::size_t frameBytes = floats_ ? sizeof(float) : sizeof(std::int16_t);
    snd_pcm_uframes_t done = 0;
    int waits = 0;
    int recoveries = 0;
    while (done < period_) {
        const auto* from = static_cast<const char*>(data) + done * frameBytes;
        const snd_pcm_sframes_t taken = snd_pcm_writei(pcm_, from, period_ - done);
        if (taken >= 0) {
            done += snd_pcm_uframes_t(taken);
            waits = 0;
            recoveries = 0;
            continue;
        }
        int error = int(taken);
        if (error == -EAGAIN) {
            // The card is full: wait for it to take a period.
            if (closing()) return true;
            error = snd_pcm_wait(pcm_, waitMs);
            if (error == 0 && ++waits >= stalledWaits) return false;
            if (error >= 0) continue;
        }
        // An underrun (the card played out all it had, as it does after every
        // rest) or a suspend is put right and the samples written again; any
        // other error is a card that is gone.
        if (++recoveries > recoveriesInARow || snd_pcm_recover(pcm_, error, 1) < 0) return false;
    }
    return true;
}

}  // namespace

std::unique_ptr<AudioPort> makeAudio() {
    return AlsaAudio::open();
}

#else

// Built without ALSA: no sound card, and the speaker keeps its timing silently.
std::unique_ptr<AudioPort> makeAudio() {
    return nullptr;
}

#endif
