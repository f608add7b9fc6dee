// SPDX-License-Identifier: GPL-2.0-or-later
#include "device/key_buffer.h"

#include <utility>

// Keeps the keys in a ring: with first_ 13 and count_ 4, the next goes to slot (13 + 4) % 15 = 2.
bool KeyBuffer::push(std::string key) {
    if (full()) return false;
    keys_[(first_ + count_) % capacity] = std::move(key);
    ++count_;
    return true;
}

std::string KeyBuffer::pop() {
    if (empty()) return {};
    std::string key = std::move(keys_[first_]);
    first_ = (first_ + 1) % capacity;
    --count_;
    return key;
}
