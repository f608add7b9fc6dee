// SPDX-License-Identifier: GPL-2.0-or-later
#include "device/key_buffer.h"

#include <algorithm>
#include <utility>

bool KeyBuffer::push(std::string key) {
    if (full()) return false;
    // Wraps at the array's 256 slots, not at capacity(), so switching modes moves no key.
    keys_[(first_ + count_) % keys_.size()] = std::move(key);
    ++count_;
    return true;
}

std::string KeyBuffer::pop() {
    if (empty()) return {};
    std::string key = std::move(keys_[first_]);
    first_ = (first_ + 1) % keys_.size();
    --count_;
    return key;
}

void KeyBuffer::readingLine(bool reading) {
    readingLine_ = reading;
    // first_ stays put, so the newest keys go: 20 waiting become 15.
    count_ = std::min(count_, capacity());
}
