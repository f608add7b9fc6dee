// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <string>
#include <string_view>

#include "device/animation_pacer.h"
#include "device/backend/web/canvas_picture.h"
#include "device/backend/web/web_speaker.h"
#include "device/displays.h"
#include "device/key_buffer.h"
#include "device/machine.h"

// The PC in a web page: both displays on the page's one canvas (and the text
// of the screen beside it, for screen readers), the keys pressed in the page,
// the browser's clock and the page's sound. Every wait gives the browser its
// event loop back until a key comes or the next change is due, so a waiting
// game costs the page nothing.
class WebMachine : public Machine {
  public:
    WebMachine() = default;
    WebMachine(const WebMachine&) = delete;
    WebMachine& operator=(const WebMachine&) = delete;

    // The displays of the program's run. When the run's recording or replay
    // ends, the devices are handed back to this machine: the canvas then
    // shows the run's last screen, and stays so.
    void attach(const Displays& displays) override;
    std::string pollKey() override;
    // While a line is read the page also offers the phone's own keyboard and
    // reads the prompt out; it hears of it with the screen that shows it.
    void readingLine(bool reading) override {
        keys_.readingLine(reading);
        reading_ = reading;
    }
    void idle(double until) override;
    double clock() override;
    // The canvas is always there: the graphics display is always shown.
    bool openWindow() override { return true; }
    void sound(int hz, double seconds) override;
    void animationStep() override;
    // The page's play folder is its own; a file is held under the lock every
    // tab of the site shares, which brings the file in from the browser's
    // storage and, when kept, puts it back there before it lets go.
    std::unique_ptr<FileHold> holdFile(const std::string& name, double patience,
                                       const std::function<bool()>& endingAsked) override;
    // The page offers the shared chart a run once its game has ended.
    void gameNews(GameNews news) override;
    // A replay's speed and pause, beside the canvas.
    void showState(const std::string& words) override;
    void nameTaken(const std::string& name) override;
    // The chart is saved as soon as the name is in, so a tab reloaded or
    // closed at the chart loses nothing; the game's own save after the chart
    // then writes nothing.
    void saveAhead(const std::string& name, const std::function<void()>& save) override;
    void writeFile(const std::string& name, const std::string& newName,
                   std::string_view bytes) override;

    // Tells the page how the program ended: the exit status and what the
    // terminal would have said, line by line.
    void ended(int status, const std::string& message);

  private:
    // Takes in the keys pressed in the page; true when any came.
    bool takeKeys();
    void present();
    // The screen's characters, when they changed.
    void presentText();

    const Displays* displays_ = nullptr;
    bool runOver_ = false;
    KeyBuffer keys_;
    CanvasPicture picture_;
    std::string textShown_;
    // The text screen and version the page's text was last made from.
    const TextScreen* textFrom_ = nullptr;
    std::uint64_t textVersion_ = 0;
    // Whether a line is being read, and whether the page was last told so.
    bool reading_ = false;
    bool lineRead_ = false;
    WebSpeaker speaker_;
    AnimationPacer pacer_;
    // The file whose next save is made already, ahead, and whether that save
    // is under way.
    std::string savedAhead_;
    bool writesMade_ = false;
};
