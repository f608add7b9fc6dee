// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdio>

// What libraries write to standard error (SDL's probing for a display, the
// sound system's complaints about a missing card) would land on the game's
// screen behind curses' back, and after a normal end it is only noise. It is
// held in a file from the start of the program instead; once the terminal is
// given back it is written out only when the program ends with a failure,
// where it may tell why.
class HeldMessages {
  public:
    HeldMessages();
    // Gives standard error back; what was held is dropped unless release()
    // already wrote it out.
    ~HeldMessages();
    HeldMessages(const HeldMessages&) = delete;
    HeldMessages& operator=(const HeldMessages&) = delete;

    // Gives standard error back, writing out what was held when failed.
    void release(bool failed);

  private:
    // A library that ends the program with exit(3) (Xlib when the window's
    // display goes away) has failed: what was held, its own last words among
    // it, is written out on the way.
    static void releaseAtExit();
    static HeldMessages* holding_;

    std::FILE* held_ = nullptr;
    int saved_ = -1;
};
