// SPDX-License-Identifier: GPL-2.0-or-later
#include "device/backend/window_port.h"

#if GARVOLK_HAVE_SDL

#include <SDL.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>

#include "device/backend/audio/tone_queue.h"

namespace {

// The sound card through SDL: the game thread queues the speaker's sounds, the
// card's callback thread turns them into samples; the queue, under its lock,
// is all the two share.
//
// A quiet speaker costs nothing: once the queue rests, the callback sleeps on
// the queue's lock until a sound is queued. Pausing the device would not do:
// SDL's thread still wakes for every buffer while paused, only to write the
// silence itself.
class SdlAudio final : public AudioPort {
  public:
    static std::unique_ptr<AudioPort> open();
    // It owns the sound card's device: one of it, never two.
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;
    ~SdlAudio() override;

    void sound(int hz, double seconds) override;

  private:
    SdlAudio() = default;
    static void fill(void* self, Uint8* stream, int bytes);

    SDL_AudioDeviceID device_ = 0;
    std::mutex mutex_;
    std::condition_variable queued_;  // a sound came, or the device closes
    std::optional<ToneQueue> queue_;
    bool closing_ = false;
};

double wallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::unique_ptr<AudioPort> SdlAudio::open() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;
    std::unique_ptr<SdlAudio> audio(new SdlAudio);
    SDL_AudioSpec want{};
    want.freq = 48000;
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = 512;  // about 11 ms: the card answers a tone quickly
    want.callback = &SdlAudio::fill;
    want.userdata = audio.get();
    SDL_AudioSpec have{};
    audio->device_ =
        SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (audio->device_ == 0) return nullptr;  // its end quits the subsystem
    audio->queue_.emplace(have.freq);
    SDL_PauseAudioDevice(audio->device_, 0);
    return audio;
}

SdlAudio::~SdlAudio() {
    // SDL closes the device only once the callback has returned.
    {
        const std::lock_guard lock(mutex_);
        closing_ = true;
    }
    queued_.notify_one();
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudio::sound(int hz, double seconds) {
    {
        const std::lock_guard lock(mutex_);
        queue_->add(hz, seconds, wallSeconds());
    }
    queued_.notify_one();
}

void SdlAudio::fill(void* self, Uint8* stream, int bytes) {
    auto& audio = *static_cast<SdlAudio*>(self);
    std::unique_lock lock(audio.mutex_);
    // The queue is looked at under its lock and the wait lets go of it only
    // while asleep, so a sound queued at any moment wakes the card.
    audio.queued_.wait(lock, [&] { return audio.closing_ || !audio.queue_->resting(); });
    audio.queue_->render(reinterpret_cast<float*>(stream), bytes / int(sizeof(float)));
}

}  // namespace

std::unique_ptr<AudioPort> makeAudio() {
    return SdlAudio::open();
}

#else

// Built without SDL: no sound card, and the speaker keeps its timing silently.
std::unique_ptr<AudioPort> makeAudio() {
    return nullptr;
}

#endif
