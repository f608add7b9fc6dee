// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <chrono>
#include <deque>
#include <map>
#include <mutex>
#include <string>

// How many submissions each client address may send a minute, counted by
// this process alone.
namespace chart {

class RateLimit {
  public:
    using Clock = std::chrono::steady_clock;
    // perMinute 0: no limit.
    explicit RateLimit(int perMinute) : perMinute_(perMinute) {}

    // Counts a submission from address at now; 0 when it may go on, else the
    // whole seconds until it may.
    int admit(const std::string& address, Clock::time_point now = Clock::now());

  private:
    int perMinute_;
    std::mutex mutex_;
    std::map<std::string, std::deque<Clock::time_point>> sent_;
    Clock::time_point lastSweep_{};
};

}  // namespace chart
