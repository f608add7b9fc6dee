#pragma once

#include <cstdio>

// While the game owns the terminal, what libraries write to standard error
// (SDL's probing for a display, the sound system's complaints) would land on
// the game's screen behind curses' back. It is held in a file instead and
// written out once the terminal is given back.
class HeldMessages {
  public:
    HeldMessages();
    ~HeldMessages() { release(); }
    // Gives standard error back and writes out what was held; once only.
    void release();
    HeldMessages(const HeldMessages&) = delete;
    HeldMessages& operator=(const HeldMessages&) = delete;

  private:
    std::FILE* held_ = nullptr;
    int saved_ = -1;
};
