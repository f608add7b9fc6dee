// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// Database connections kept for the next call: each is used by one thread at
// a time; a new one is opened when all are in use, up to the most given, and
// past that a call waits for one to come back.
namespace chart {

template <class Connection>
class Pool {
  public:
    using Opener = std::function<std::unique_ptr<Connection>()>;
    Pool(Opener open, std::size_t most) : open_(std::move(open)), most_(most) {}

    class Lease {
      public:
        Lease(Pool& pool, std::unique_ptr<Connection> c) : pool_(pool), c_(std::move(c)) {}
        ~Lease() { pool_.put(std::move(c_)); }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        Connection& operator*() { return *c_; }
        Connection* operator->() { return c_.get(); }
        // A connection found broken is not handed out again.
        void discard() { c_.reset(); }

      private:
        Pool& pool_;
        std::unique_ptr<Connection> c_;
    };

    Lease take() {
        std::unique_lock lock(mutex_);
        back_.wait(lock, [&] { return !idle_.empty() || open_count_ < most_; });
        if (!idle_.empty()) {
            auto c = std::move(idle_.back());
            idle_.pop_back();
            return Lease(*this, std::move(c));
        }
        ++open_count_;
        lock.unlock();
        try {
            return Lease(*this, open_());
        } catch (...) {
            put(nullptr);
            throw;
        }
    }

  private:
    // A connection back, or none (discarded, or never opened): its place is
    // free for another.
    void put(std::unique_ptr<Connection> c) {
        {
            std::lock_guard lock(mutex_);
            if (c)
                idle_.push_back(std::move(c));
            else
                --open_count_;
        }
        back_.notify_one();
    }

    Opener open_;
    std::size_t most_;
    std::size_t open_count_ = 0;
    std::mutex mutex_;
    std::condition_variable back_;
    std::vector<std::unique_ptr<Connection>> idle_;
};

}  // namespace chart
