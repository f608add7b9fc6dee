// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <array>
#include <cstddef>
#include <string>

// The keys typed and not yet taken, as a PC's keyboard buffer holds them:
// fifteen at most, and a key typed while it is full is dropped, so a flood of
// keys costs nothing and the game sees the first ones in order. While the game
// reads a line it takes keys as fast as they come, and the buffer holds a whole
// pasted line: the 255 characters the line takes and its Enter.
class KeyBuffer {
  public:
    static constexpr std::size_t usual = 15;
    static constexpr std::size_t duringLine = 256;

    // False when the buffer is full and the key was dropped.
    bool push(std::string key);
    // The oldest key, "" when none waits.
    std::string pop();
    bool empty() const { return count_ == 0; }
    bool full() const { return count_ == capacity(); }
    std::size_t size() const { return count_; }
    std::size_t capacity() const { return readingLine_ ? duringLine : usual; }
    void clear() { count_ = 0; }
    // A line read begins (true) or ends (false). At its end the keys past the
    // usual fifteen are dropped, the oldest kept, as if the buffer had never
    // held more.
    void readingLine(bool reading);

  private:
    std::array<std::string, duringLine> keys_;
    std::size_t first_ = 0;
    std::size_t count_ = 0;
    bool readingLine_ = false;
};
