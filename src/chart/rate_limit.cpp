// SPDX-License-Identifier: GPL-2.0-or-later
#include "chart/rate_limit.h"

namespace chart {

namespace {

constexpr auto window = std::chrono::minutes(1);

}  // namespace

int RateLimit::admit(const std::string& address, Clock::time_point now) {
    if (perMinute_ <= 0) return 0;
    std::lock_guard lock(mutex_);
    // Addresses quiet for a minute are forgotten, so the table stays as small
    // as the last minute's senders.
    if (now - lastSweep_ > window) {
        for (auto it = sent_.begin(); it != sent_.end();)
            it = (it->second.empty() || now - it->second.back() >= window) ? sent_.erase(it)
                                                                           : std::next(it);
        lastSweep_ = now;
    }
    auto& times = sent_[address];
    while (!times.empty() && now - times.front() >= window) times.pop_front();
    if (int(times.size()) >= perMinute_) {
        const auto wait = std::chrono::ceil<std::chrono::seconds>(times.front() + window - now);
        return std::max(1, int(wait.count()));
    }
    times.push_back(now);
    return 0;
}

}  // namespace chart
