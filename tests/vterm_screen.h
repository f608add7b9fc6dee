// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <string>
#include <string_view>

#include "device/backend/terminal/screen_writer.h"

struct VTerm;
struct VTermScreen;

// What a player's terminal would show: the bytes a program writes, read by
// libvterm's model of an xterm, then looked at cell by cell. Rows and columns
// count from 1, as the game's text display does.
class VtermScreen {
  public:
    VtermScreen(int rows, int cols);
    ~VtermScreen();
    VtermScreen(const VtermScreen&) = delete;
    VtermScreen& operator=(const VtermScreen&) = delete;

    void feed(std::string_view bytes);

    struct Seen {
        char32_t ch = U' ';
        int fg = -1, bg = -1;  // colours 0..15, -1 for the terminal's own
        bool bold = false, blink = false, reverse = false;
        bool operator==(const Seen&) const = default;
    };
    Seen at(int row, int col) const;
    // The characters of a row from a column, n of them, in UTF-8.
    std::string text(int row, int col, int n) const;
    // What a row shows, in UTF-8, blanks at its end kept.
    std::string line(int row) const;

    bool cursorVisible() const { return cursorVisible_; }
    // The title the terminal was last given.
    const std::string& title() const { return title_; }
    int cursorRow() const;
    int cursorCol() const;

  private:
    static int propChanged(int prop, void* value, void* self);

    VTerm* vt_;
    VTermScreen* screen_;
    int rows_, cols_;
    bool cursorVisible_ = true;
    std::string title_;
};

// An xterm's control sequences, as its terminfo entry gives them, for a
// writer that drives the model above.
TerminalCodes xtermCodes();
