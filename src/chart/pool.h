// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// Database connections kept for the next call: each is used by one thread at
// a time, and a new one is opened when all are in use.
namespace chart {

template <class Connection>
class Pool {
  public:
    using Opener = std::function<std::unique_ptr<Connection>()>;
    explicit Pool(Opener open) : open_(std::move(open)) {}

    class Lease {
      public:
        Lease(Pool& pool, std::unique_ptr<Connection> c) : pool_(pool), c_(std::move(c)) {}
        ~Lease() {
            if (c_) pool_.put(std::move(c_));
        }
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
        {
            std::lock_guard lock(mutex_);
            if (!idle_.empty()) {
                auto c = std::move(idle_.back());
                idle_.pop_back();
                return Lease(*this, std::move(c));
            }
        }
        return Lease(*this, open_());
    }

  private:
    void put(std::unique_ptr<Connection> c) {
        std::lock_guard lock(mutex_);
        idle_.push_back(std::move(c));
    }

    Opener open_;
    std::mutex mutex_;
    std::vector<std::unique_ptr<Connection>> idle_;
};

}  // namespace chart
