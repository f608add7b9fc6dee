// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <array>
#include <cstddef>
#include <string>

// The keys typed and not yet taken, as a PC's keyboard buffer holds them:
// fifteen at most, and a key typed while it is full is dropped, so a flood of
// keys costs nothing and the game sees the first ones in order.
class KeyBuffer {
  public:
    static constexpr std::size_t capacity = 15;

    // False when the buffer is full and the key was dropped.
    bool push(std::string key);
    // The oldest key, "" when none waits.
    std::string pop();
    bool empty() const { return count_ == 0; }
    bool full() const { return count_ == capacity; }
    std::size_t size() const { return count_; }
    void clear() { count_ = 0; }

  private:
    std::array<std::string, capacity> keys_;
    std::size_t first_ = 0;
    std::size_t count_ = 0;
};
