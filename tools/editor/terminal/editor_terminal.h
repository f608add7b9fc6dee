// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "device/backend/terminal/screen_writer.h"
#include "device/backend/terminal/terminal_size.h"
#include "device/text_screen.h"
#include "editor/editor.h"

struct screen;

// The terminal as the editor's display: the grid drawn by the game's own
// writer, in code page 437 pictures and the game's colours, 80 columns wide
// and as tall as the terminal up to the whole map, in the middle of a larger
// terminal; keys and the mouse read as editor events, a click at the cell it
// lands on. While it exists the terminal is in the editor's hands; its end,
// and a crash, give it back as it was.
class EditorTerminal {
  public:
    EditorTerminal();
    ~EditorTerminal();
    EditorTerminal(const EditorTerminal&) = delete;
    EditorTerminal& operator=(const EditorTerminal&) = delete;

    // The size of the grid the editor draws.
    int width() const;
    int height() const;
    void present(const EditorGrid& grid);
    // The next event, or nothing when none is waiting. A new terminal size
    // is reported through resized().
    std::optional<EditorEvent> readEvent();
    bool resized();
    bool resizePending() const { return resized_; }
    // Sleeps until input arrives or a signal interrupts.
    void wait();
    // Gives the terminal back for a while (a program of its own runs in
    // it), then takes it again and draws everything anew.
    void suspend();
    void resume();

  private:
    void start();
    void takeNewSize();
    // A mouse report of curses (its cell from 0 and its button bits).
    std::optional<MouseEvent> mouseEvent(int y, int x, unsigned long buttons);
    std::optional<EditorEvent> takeMouseEvent();

    screen* screen_ = nullptr;
    ScreenWriter writer_;
    TerminalSize size_;
    // The grid as the writer shows it, kept from one frame to the next so
    // that only what changed is sent.
    std::optional<TextScreen> shown_;
    bool resized_ = true;
    // Mouse events read and not yet handed on.
    std::deque<MouseEvent> mouseEvents_;
    bool buttonDown_ = false;
    int heldButton_ = 0;
};

// Runs the editor in the terminal until it is finished. The exit status: 0,
// or 128 + N when signal N ended it.
int runEditorInTerminal(Editor& editor);
