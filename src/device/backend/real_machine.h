// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <memory>
#include <string>

#include "device/animation_pacer.h"
#include "device/backend/audio/audio_port.h"
#include "device/backend/terminal/terminal.h"
#include "device/backend/window_port.h"
#include "device/displays.h"
#include "device/key_buffer.h"
#include "device/machine.h"

// The PC the player plays on: the terminal (when standard input and output
// are one), the window and the sound card. Without a terminal the window is the
// display from the start; with neither the program cannot begin.
class RealMachine : public Machine {
  public:
    // Throws CannotStart when there is nothing to play on.
    RealMachine();

    void attach(const Displays& displays) override { displays_ = &displays; }
    std::string pollKey() override;
    void readingLine(bool reading) override { keys_.readingLine(reading); }
    void idle(double until) override;
    double clock() override;
    bool openWindow() override;
    void sound(int hz, double seconds) override;
    // Shows each step of an animation in the window, the steps kept one
    // display refresh apart; keys typed meanwhile wait for the game.
    void animationStep() override;
    void beforeFileBlock() override { endOnSignal(); }
    bool endingAsked() override;
    // The words follow the game's name in the window's title and the
    // terminal's, and stand alone on the row below the game.
    void showState(const std::string& words) override;

  private:
    void endOnSignal() const;
    bool windowOpen() const { return window_ && window_->isOpen(); }
    // Takes the window's events, waiting up to ms for one or for input on
    // alsoFd; closing the window is the player's Q.
    void pumpWindow(int ms, int alsoFd);
    void presentWindow();
    // Shows what changed, in the terminal and in the window.
    void present();
    // Takes in the keys the terminal has; true when any came and was kept.
    bool takeTerminalKeys();
    void openAudio();

    const Displays* displays_ = nullptr;
    std::unique_ptr<Terminal> terminal_;
    std::unique_ptr<WindowPort> window_;
    std::unique_ptr<AudioPort> audio_;
    bool audioOpened_ = false;
    // The terminal's keys and the window's, in the order they were typed.
    KeyBuffer keys_;
    AnimationPacer pacer_;
};
