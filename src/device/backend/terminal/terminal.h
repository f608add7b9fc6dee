#pragma once

#include <csignal>
#include <string>

#include "device/backend/terminal/held_messages.h"
#include "device/backend/terminal/palette.h"
#include "device/backend/terminal/screen_writer.h"
#include "device/displays.h"
#include "device/text_screen.h"

struct screen;

// The terminal as the text display of the PC: it shows the text screen model
// in code page 437 pictures and colours and reads the player's keys. While it
// exists the terminal is in the game's hands; its end, and a crash, give it
// back as it was.
class Terminal {
  public:
    // Standard input and output are both a terminal.
    static bool available();

    // Refuses a terminal smaller than 80x25 with CannotStart, before drawing.
    Terminal();
    ~Terminal();
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    // Shows what changed since the last call, looking only at the rows that
    // changed; the writer sends only the difference.
    void present(const TextScreen& text, const Caret& cursor);
    // One key in the keyboard's codes, or "" when none is waiting.
    std::string readKey();
    // Where the player's keys arrive, for a wait on them and the window together.
    int inputFd() const;
    // Sleeps until a key is typed or ms milliseconds pass.
    void wait(int ms);

  private:
    void takeNewSize();
    void send(const std::string& bytes);

    HeldMessages held_;  // first in, last out: it outlives curses
    screen* screen_ = nullptr;
    struct sigaction shellOnResume_ = {};
    ScreenWriter writer_;
    bool resized_ = false;
    bool tooSmall_ = false;
};

// The message for a terminal of cols x lines, which is too small.
std::string tooSmallMessage(int cols, int lines);
