// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <memory>
#include <string>

#include "device/displays.h"
#include "device/key_buffer.h"

// What the window's events told besides the keys typed in it.
enum class WindowEvent { none, closed };

// The window as the real machine sees it: SDL's (window/), loaded only when it
// is first opened. A game built without SDL has its factory give nothing, and
// no graphics display.
class WindowPort {
  public:
    virtual ~WindowPort() = default;
    // Shows the window, opening it the first time. False when no window can be
    // opened (no display).
    virtual bool open() = 0;
    virtual bool isOpen() const = 0;
    // Draws the display selected, with the line editor's caret, when its
    // picture changed, at most once per display refresh.
    virtual void present(const Displays& displays) = 0;
    // Milliseconds until the picture changes by itself: the next phase of the
    // caret's blink or of blinking cells on screen, or a change held back for
    // the display refresh. -1 when it stays as it is until the game draws.
    virtual int msToNextChange() const = 0;
    // Waits up to ms for an event of the window or for input on alsoFd (-1 for
    // none), then appends the keys typed in the window, in the keyboard's
    // codes (extended keys as 0 and the PC scan code); a key that finds the
    // buffer full is dropped. Closed when the player closed the window.
    virtual WindowEvent pump(int ms, int alsoFd, KeyBuffer& keys) = 0;
    // The window's title, now or once it opens.
    virtual void setTitle(const std::string& title) = 0;
};

std::unique_ptr<WindowPort> makeWindow();
// Why no window could be opened when the cause is on the player's machine, not
// the display: the window's library, or a function of it, could not be
// loaded. Empty otherwise.
std::string windowLibraryFailure();
