// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <csignal>
#include <string>

#include "device/backend/terminal/palette.h"
#include "device/backend/terminal/screen_writer.h"
#include "device/backend/terminal/terminal_size.h"
#include "device/displays.h"
#include "device/text_screen.h"

struct screen;

// The terminal as the text display of the PC: it shows the text screen model
// in code page 437 pictures and colours and reads the player's keys. While it
// exists the terminal is in the game's hands; its end, and a crash, give it
// back as it was.
class Terminal {
  public:
    // Standard input and output are both a terminal, and one that can place
    // the cursor: a terminal that can only print line after line cannot show
    // the game.
    static bool available();
    // Why there is no terminal to play on, in a few words for the player.
    static std::string absence();
    // The size to draw in: as the terminal reports it, else as measured.
    static TerminalSize startingSize();

    // Refuses a terminal smaller than 80x25 with CannotStart, before drawing.
    // One that reports no size is measured, and played at 80x25 when it
    // cannot be.
    Terminal();
    ~Terminal();
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    // Shows what changed since the last call, looking only at the rows that
    // changed; the writer sends only the difference. The 80x25 screen stands
    // in the middle of a larger terminal; a smaller one shows why the game
    // stopped drawing until it is large enough again.
    void present(const TextScreen& text, const Caret& cursor);
    // The machine's own words: the terminal's title, and the row below the
    // game where the terminal is taller than it.
    void showState(const std::string& title, const std::string& below);
    // One key in the keyboard's codes, or "" when none is waiting.
    std::string readKey();
    // Reads what was typed and throws it away, up to a bound of bytes, as a
    // keyboard with a full buffer drops the keys typed into it.
    void dropTyped();
    // Where the player's keys arrive, for a wait on them and the window together.
    int inputFd() const;
    // Sleeps until a key is typed or ms milliseconds pass.
    void wait(int ms);

  private:
    // Ends curses and throws away what was typed and not read, so the shell
    // never runs it. Once only.
    void giveBack();
    // A library that ends the program with exit(3) (Xlib when the window's
    // display goes away) skips every destructor: the terminal is given back on
    // the way out all the same.
    static void giveBackAtExit();
    static Terminal* holding_;
    void takeNewSize(TerminalSize size);

    screen* screen_ = nullptr;
    struct sigaction shellOnResume_ = {};
    ScreenWriter writer_;
    TerminalSize size_;
    bool resized_ = false;
    bool tooSmall_ = false;
    // What a terminal too small shows instead of the game.
    TextScreen notice_{25, false};
};

// The message for a terminal of cols x lines, which is too small.
std::string tooSmallMessage(int cols, int lines);
// The message on a text screen as a terminal cols wide shows it: from the
// top left, broken into rows at the terminal's edge.
void showNotice(TextScreen& screen, const std::string& message, int cols);
// Writes all of bytes to the terminal on standard output; a terminal that
// takes nothing more has hung up, and the rest goes unsaid.
void sendToTerminal(const std::string& bytes);
