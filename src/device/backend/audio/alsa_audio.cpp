// SPDX-License-Identifier: GPL-2.0-or-later
#include "device/backend/audio/audio_port.h"

#if GARVOLK_HAVE_ALSA

#include <alsa/asoundlib.h>
#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "device/backend/audio/tone_queue.h"
#include "device/steady_seconds.h"

namespace {

// Frames the card takes at a time: about 11 ms at 48 kHz, so a tone asked for
// is handed to the card within a period or two of its call.
constexpr snd_pcm_uframes_t periodFrames = 512;
constexpr unsigned wantedRate = 48000;
// A wait for the card to take samples that lasts this long (a sound server
// that hangs, a card that stopped) is taken as the card gone.
constexpr int waitMs = 100;
constexpr int stalledWaits = 10;
// Recoveries in a row without a sample taken before the card counts as gone.
constexpr int recoveriesInARow = 8;

// ALSA's library reports every trouble on standard error ("ALSA lib
// confmisc.c:..." on a machine without a card); the game tells the player what
// matters itself, so those lines are never written.
extern "C" void quietly(const char*, int, const char*, int, const char*, ...) {}

// A card that has not opened in this long (a sound server that never answers,
// a device that blocks its opening) is no card; nor is one that takes longer
// than feedDeadline to take one period of samples.
constexpr double openDeadline = 2.0;
constexpr double feedDeadline = 1.0;

// A sound the speaker started before the card told its rate.
struct EarlySound {
    int hz;
    double seconds;
    double at;
};
// Sounds kept for a card still opening: the busiest play (the siren) makes
// far fewer before the opening's deadline.
constexpr std::size_t earlyKept = 1024;

// What the game thread and the sound thread share, under its lock. The sound
// thread holds it too, so that it outlives the card's port: the game ends
// without waiting for a thread caught in a call to the card that never
// returns, and the thread lets go of the card if ever the call does.
struct Feed {
    std::mutex mutex;
    std::condition_variable woken;  // a sound came, or the port closes
    enum class Stage { opening, playing, gone } stage = Stage::opening;
    bool closing = false;
    // When the sound thread went into a call to the card (the opening
    // included), or -1 while it waits for sounds.
    double inCallSince = -1;
    std::optional<ToneQueue> queue;  // once the card is open
    std::vector<EarlySound> early;   // sounds before that

    // The card has kept the sound thread past its deadline: it has stopped
    // answering, and the speaker goes silent for good.
    bool overdue(double now) const {
        const double deadline = stage == Stage::opening ? openDeadline : feedDeadline;
        return inCallSince >= 0 && now - inCallSince > deadline;
    }
};

// The sound card through ALSA: the game thread queues the speaker's sounds,
// one sound thread opens the card, turns the sounds into samples and hands
// them to the card; the feed, under its lock, is all the two share. The game
// thread never calls the card, so a card that hangs (a sound server that
// stopped, a device over a pipe no one reads) never holds up the game, its
// keys or its signals.
//
// A quiet speaker costs nothing: once the queue rests, the sound thread sleeps
// on the feed's lock until a sound is queued, and writes nothing. The card
// then plays out what it holds (the last of it silence, as the voice has come
// to rest) and stops by itself on the underrun; the next sound restarts it.
//
// A card that cannot be opened, goes away (unplugged, its sound server gone)
// or stops answering leaves the speaker silent: sounds are no longer queued,
// and the game plays on with the speaker's timing, as without a card.
class AlsaAudio final : public AudioPort {
  public:
    AlsaAudio();
    // It owns the thread that feeds the card: one of it.
    AlsaAudio(const AlsaAudio&) = delete;
    AlsaAudio& operator=(const AlsaAudio&) = delete;
    ~AlsaAudio() override;

    void sound(int hz, double seconds) override;

  private:
    std::shared_ptr<Feed> feed_ = std::make_shared<Feed>();
    std::thread thread_;
};

// The card as the sound thread holds it.
class Card {
  public:
    Card(snd_pcm_t* pcm, snd_pcm_uframes_t period, bool floats)
        : pcm_(pcm), period_(period), floats_(floats), block_(period) {
        if (!floats_) shorts_.resize(period);
    }
    Card(const Card&) = delete;
    Card& operator=(const Card&) = delete;
    ~Card() { snd_pcm_close(pcm_); }

    float* block() { return block_.data(); }
    int frames() const { return int(period_); }
    // Hands the block to the card, waiting while the card is full. False when
    // the card is gone.
    bool write(const std::function<bool()>& closing);

  private:
    snd_pcm_t* pcm_;
    snd_pcm_uframes_t period_;
    bool floats_;  // the card takes floats; otherwise 16-bit samples
    std::vector<float> block_;
    std::vector<std::int16_t> shorts_;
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

// Opens the card and tells its rate; nothing when there is no card to play on.
std::unique_ptr<Card> openCard(int& rate) {
    snd_pcm_t* pcm = nullptr;
    // Without waiting: a card another program holds is no card for the game.
    if (snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0)
        return nullptr;
    unsigned hz = 0;
    snd_pcm_uframes_t period = 0;
    bool floats = true;
    if (!configure(pcm, hz, period, floats)) {
        snd_pcm_close(pcm);
        return nullptr;
    }
    rate = int(hz);
    return std::make_unique<Card>(pcm, period, floats);
}

// The sound thread: opens the card, then feeds it the queue until the port
// closes or the card stops answering.
void feedCard(const std::shared_ptr<Feed>& feed) {
    int rate = 0;
    std::unique_ptr<Card> card = openCard(rate);
    std::unique_lock lock(feed->mutex);
    feed->inCallSince = -1;
    if (!card || feed->stage == Feed::Stage::gone || feed->closing) {
        feed->stage = Feed::Stage::gone;
        feed->early.clear();
        lock.unlock();
        card.reset();
        // ALSA keeps its whole configuration read in; without a card the game
        // has no use for it.
        snd_config_update_free_global();
        return;
    }
    feed->stage = Feed::Stage::playing;
    feed->queue.emplace(rate);
    for (const EarlySound& s : feed->early) feed->queue->add(s.hz, s.seconds, s.at);
    feed->early.clear();
    const auto closing = [&feed] {
        const std::lock_guard held(feed->mutex);
        return feed->closing || feed->stage == Feed::Stage::gone;
    };
    for (;;) {
        // The queue is looked at under the lock and the wait lets go of it
        // only while asleep, so a sound queued at any moment wakes the thread.
        feed->woken.wait(lock, [&] {
            return feed->closing || feed->stage == Feed::Stage::gone || !feed->queue->resting();
        });
        if (feed->closing || feed->stage == Feed::Stage::gone) break;
        feed->queue->render(card->block(), card->frames());
        feed->inCallSince = steadySeconds();
        lock.unlock();
        const bool taken = card->write(closing);
        lock.lock();
        feed->inCallSince = -1;
        if (!taken) feed->stage = Feed::Stage::gone;
    }
    lock.unlock();
    card.reset();
}

bool Card::write(const std::function<bool()>& closing) {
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

AlsaAudio::AlsaAudio() {
    snd_lib_error_set_handler(quietly);
    feed_->inCallSince = steadySeconds();
    // The signals that end the game go to the game thread, whose waits they
    // cut short; the sound thread takes none of them.
    sigset_t all;
    sigset_t before;
    sigfillset(&all);
    for (int crash : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGABRT})
        sigdelset(&all, crash);
    pthread_sigmask(SIG_BLOCK, &all, &before);
    thread_ = std::thread([feed = feed_] { feedCard(feed); });
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

AlsaAudio::~AlsaAudio() {
    bool inCall = false;
    {
        const std::lock_guard lock(feed_->mutex);
        feed_->closing = true;
        inCall = feed_->inCallSince >= 0;
    }
    feed_->woken.notify_one();
    // A thread asleep on the feed ends at once; one in a call to the card is
    // left to end when the call returns, or with the program.
    if (inCall)
        thread_.detach();
    else
        thread_.join();
}

void AlsaAudio::sound(int hz, double seconds) {
    const double now = steadySeconds();
    {
        const std::lock_guard lock(feed_->mutex);
        if (feed_->overdue(now)) {
            feed_->stage = Feed::Stage::gone;
            feed_->early.clear();
        }
        if (feed_->stage == Feed::Stage::gone) return;
        if (feed_->queue)
            feed_->queue->add(hz, seconds, now);
        else if (feed_->early.size() < earlyKept)
            feed_->early.push_back({hz, seconds, now});
    }
    feed_->woken.notify_one();
}

}  // namespace

std::unique_ptr<AudioPort> makeAudio() {
    return std::make_unique<AlsaAudio>();
}

#else

// Built without ALSA: no sound card, and the speaker keeps its timing silently.
std::unique_ptr<AudioPort> makeAudio() {
    return nullptr;
}

#endif
