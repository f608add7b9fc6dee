// SPDX-License-Identifier: GPL-2.0-or-later
#include "device/backend/audio/tone_queue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr int rate = 48000;
constexpr int block = 512;
constexpr float quiet = 0.02f;
// The fades at either end of a sound make its audible length differ a little.
constexpr double fade = 0.002;
// A sound is handed to the card with the next block it takes.
constexpr double blockSeconds = double(block) / rate;

struct Arrival {
    double at;  // wall-clock seconds the speaker hands the sound over
    int hz;
    double seconds;
};

// The queue as the card uses it: a block of samples taken every block's length
// of wall-clock time, each sound added once the clock reaches its arrival.
std::vector<float> playThrough(const std::vector<Arrival>& arrivals, double total) {
    ToneQueue queue(rate);
    std::vector<float> out;
    std::size_t next = 0;
    for (int b = 0; b * block < total * rate; ++b) {
        const double now = double(b) * block / rate;
        for (; next < arrivals.size() && arrivals[next].at <= now; ++next)
            queue.add(arrivals[next].hz, arrivals[next].seconds, arrivals[next].at);
        out.resize(out.size() + block);
        queue.render(out.data() + out.size() - block, block);
    }
    return out;
}

struct Span {
    std::size_t first = 0, last = 0;
    double seconds() const { return double(last + 1 - first) / rate; }
};

// From the first to the last sample that is not quiet, starting at from.
Span sounding(const std::vector<float>& s, std::size_t from = 0, std::size_t to = SIZE_MAX) {
    Span span{SIZE_MAX, 0};
    for (std::size_t i = from; i < std::min(to, s.size()); ++i) {
        if (std::fabs(s[i]) <= quiet) continue;
        span.first = std::min(span.first, i);
        span.last = i;
    }
    return span;
}

// Cycles a second, from the rising zero crossings within the span.
double pitch(const std::vector<float>& s, Span span) {
    std::vector<std::size_t> rising;
    bool low = true;
    for (std::size_t i = span.first; i <= span.last; ++i) {
        if (low && s[i] > 0.05f) {
            rising.push_back(i);
            low = false;
        } else if (s[i] < -0.05f) {
            low = true;
        }
    }
    if (rising.size() < 3) return 0;
    return double(rising.size() - 2) * rate / double(rising[rising.size() - 2] - rising[0]);
}

TEST(ToneQueue, ToneFromSilenceHasItsPitchAndLength) {
    for (int hz : {130, 440, 1000, 5000}) {
        SCOPED_TRACE(hz);
        const auto s = playThrough({{0.1, hz, 0.25}}, 0.6);
        const Span span = sounding(s);
        EXPECT_GE(double(span.first) / rate, 0.1 + ToneQueue::lead);
        EXPECT_LE(double(span.first) / rate, 0.1 + ToneQueue::lead + blockSeconds);
        EXPECT_NEAR(span.seconds(), 0.25, fade);
        EXPECT_NEAR(pitch(s, span), hz, hz * 0.005);
    }
}

// The siren: 326 tones of 0.3 ticks, each handed over up to 15 ms after the
// one before ended, as a clock of hundredths notices.
TEST(ToneQueue, LateTonesFollowTheirPredecessorsWithoutAGap) {
    const double length = 0.3 / 18.2;
    std::vector<Arrival> arrivals;
    for (int i = 0; i < 326; ++i) {
        const int f = 650 - 4 * i;
        arrivals.push_back({0.2 + i * length + (i ? 0.015 : 0.0), 780 - std::abs(f), length});
    }
    const auto s = playThrough(arrivals, 6.0);
    const Span span = sounding(s);
    EXPECT_NEAR(span.seconds(), 326 * length, fade);
    std::size_t quietRun = 0, longest = 0;
    for (std::size_t i = span.first; i <= span.last; ++i) {
        quietRun = std::fabs(s[i]) <= quiet ? quietRun + 1 : 0;
        longest = std::max(longest, quietRun);
    }
    EXPECT_LT(longest, rate / 2000u);  // never quiet for half a millisecond
}

// Bells handed over while a tone still sounds, as the speaker queues them:
// each plays in turn after it, none over it.
TEST(ToneQueue, SoundsHandedOverWhileOneSoundsFollowIt) {
    const auto s = playThrough({{0.1, 1000, 0.5}, {0.2, 800, 0.25}, {0.2, 800, 0.25}}, 1.5);
    const Span span = sounding(s);
    EXPECT_NEAR(span.seconds(), 1.0, fade);
    const std::size_t bells = span.first + std::size_t(0.5 * rate);
    EXPECT_NEAR(pitch(s, {span.first + 100, bells - 100}), 1000, 5);
    EXPECT_NEAR(pitch(s, {bells + 100, span.last - 100}), 800, 4);
}

TEST(ToneQueue, SilencesOfAStringAndPausesBetweenSoundsAreKept) {
    // A note, its silent eighth handed over late, the next note just after.
    const auto s = playThrough({{0.0, 440, 0.35},
                                {0.355, 0, 0.05},
                                {0.41, 660, 0.35},
                                // a pause of its own before the next sound
                                {1.0, 880, 0.1}},
                               1.5);
    const Span first = sounding(s, 0, std::size_t(0.45 * rate));
    const Span second = sounding(s, first.last + 1, std::size_t(0.9 * rate));
    EXPECT_NEAR(first.seconds(), 0.35, fade);
    EXPECT_NEAR(double(second.first - first.last) / rate, 0.05, fade);
    EXPECT_NEAR(pitch(s, second), 660, 3);
    const Span third = sounding(s, second.last + 1);
    EXPECT_GE(double(third.first) / rate, 1.0 + ToneQueue::lead);
    EXPECT_LE(double(third.first) / rate, 1.0 + ToneQueue::lead + blockSeconds);
    EXPECT_NEAR(third.seconds(), 0.1, fade);
}

TEST(ToneQueue, AQuietSpeakerGivesTheCardExactSilenceAndSoundsAgainAtOnce) {
    ToneQueue queue(rate);
    std::vector<float> block1(block), block2(block);
    queue.add(440, 0.05, 0.0);
    for (int i = 0; i < 20; ++i) queue.render(block1.data(), block);
    queue.render(block1.data(), block);
    for (float sample : block1) ASSERT_EQ(sample, 0.0f);
    // A tone after the rest starts the lead after it arrived, as from silence.
    queue.add(440, 0.05, 1.0);
    std::vector<float> out;
    for (int i = 0; i < 15; ++i) {
        queue.render(block2.data(), block);
        out.insert(out.end(), block2.begin(), block2.end());
    }
    Span heard = sounding(out);
    ASSERT_NE(heard.first, SIZE_MAX);
    EXPECT_NEAR(double(heard.first) / rate, ToneQueue::lead, 0.003);
    EXPECT_NEAR(heard.seconds(), 0.05, fade);
}

// The card as the sound device runs it: asleep while the queue rests, woken
// by a sound queued; each block it takes is kept with the wall-clock time it
// is heard at.
struct Heard {
    std::vector<float> samples;
    std::vector<double> blockTimes;
    double at(std::size_t sample) const {
        return blockTimes[sample / block] + double(sample % block) / rate;
    }
    // The first sample heard at or after wall-clock time t.
    std::size_t heardFrom(double t) const {
        std::size_t i = 0;
        while (i < samples.size() && at(i) < t) ++i;
        return i;
    }
};

Heard playThroughResting(const std::vector<Arrival>& arrivals, double total) {
    ToneQueue queue(rate);
    Heard heard;
    std::size_t next = 0;
    for (int b = 0; b * block < total * rate; ++b) {
        const double now = double(b) * block / rate;
        for (; next < arrivals.size() && arrivals[next].at <= now; ++next)
            queue.add(arrivals[next].hz, arrivals[next].seconds, arrivals[next].at);
        if (queue.resting()) continue;
        heard.blockTimes.push_back(now);
        heard.samples.resize(heard.samples.size() + block);
        queue.render(heard.samples.data() + heard.samples.size() - block, block);
    }
    return heard;
}

TEST(ToneQueue, TheCardSleepsWhileNothingSoundsAndWakesInTime) {
    // A note, a silence handed over late, a note straight after it, and after
    // a pause of its own a third note.
    const Heard h = playThroughResting(
        {{0.1, 440, 0.2}, {0.305, 0, 0.2}, {0.51, 660, 0.2}, {1.2, 880, 0.1}}, 2.0);
    for (double t : h.blockTimes) {
        SCOPED_TRACE(t);
        EXPECT_GE(t, 0.1);
        EXPECT_FALSE(t >= 0.8 && t < 1.2);
        EXPECT_LT(t, 1.4);
    }
    ASSERT_FALSE(h.samples.empty());
    // The card rests only on silence it has faded to.
    EXPECT_EQ(h.samples.back(), 0.0f);
    const std::size_t second = h.heardFrom(0.45), third = h.heardFrom(1.0);
    const Span one = sounding(h.samples, 0, second);
    const Span two = sounding(h.samples, second, third);
    const Span three = sounding(h.samples, third);
    for (const Span& span : {one, two, three}) ASSERT_NE(span.first, SIZE_MAX);
    EXPECT_GE(h.at(one.first), 0.1 + ToneQueue::lead);
    EXPECT_LE(h.at(one.first), 0.1 + ToneQueue::lead + blockSeconds);
    // The silence kept the card awake, so the second note is heard on time.
    EXPECT_NEAR(h.at(two.first) - h.at(one.last), 0.2, fade);
    EXPECT_NEAR(pitch(h.samples, two), 660, 3);
    EXPECT_GE(h.at(three.first), 1.2 + ToneQueue::lead);
    EXPECT_LE(h.at(three.first), 1.2 + ToneQueue::lead + blockSeconds);
    EXPECT_NEAR(three.seconds(), 0.1, fade);
}

}  // namespace
