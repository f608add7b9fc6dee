// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "device/backend/terminal/palette.h"
#include "editor/editor.h"

struct screen;

// The terminal as the editor's display: the grid drawn in code page 437
// pictures and the game's colours, at whatever size the terminal has, and
// keys and the mouse read as editor events. While it exists the terminal is
// in the editor's hands; its end, and a crash, give it back as it was.
class EditorTerminal {
  public:
    EditorTerminal();
    ~EditorTerminal();
    EditorTerminal(const EditorTerminal&) = delete;
    EditorTerminal& operator=(const EditorTerminal&) = delete;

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
    void drawCell(int row, int col, const Cell& cell);

    screen* screen_ = nullptr;
    Palette palette_ = Palette::mono;
    std::vector<Cell> shown_;
    int shownWidth_ = 0;
    int shownHeight_ = 0;
    bool resized_ = true;
    bool buttonDown_ = false;
    int heldButton_ = 0;
};

// Runs the editor in the terminal until it is finished. The exit status: 0,
// or 128 + N when signal N ended it.
int runEditorInTerminal(Editor& editor);
