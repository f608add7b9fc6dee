// SPDX-License-Identifier: GPL-2.0-or-later
#include "device/backend/web/web_machine.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "device/backend/web/browser_keys.h"
#include "device/backend/web/page.h"
#include "device/error.h"
#include "device/idle_wait.h"

namespace {

// The page's number for a name the chart took, after the game's own news.
constexpr int nameTakenNews = int(GameNews::quit) + 1;

// The chart under the tabs' shared lock: it is in the browser's storage before
// a kept save returns; a save that fails keeps nothing of it.
class TabsHold : public FileHold {
  public:
    TabsHold() { page_chart_lock(); }
    ~TabsHold() override {
        if (!let_) page_chart_unlock(0);
    }
    TabsHold(const TabsHold&) = delete;
    TabsHold& operator=(const TabsHold&) = delete;

    void keep() override {
        let_ = true;
        if (int refused = page_chart_unlock(1)) throw GameError{refused};
    }

  private:
    bool let_ = false;
};

}  // namespace

std::unique_ptr<FileHold> WebMachine::holdFile(const std::string&, double,
                                               const std::function<bool()>&) {
    return std::make_unique<TabsHold>();
}

void WebMachine::gameNews(GameNews news) {
    page_game_news(int(news));
}

void WebMachine::nameTaken(const std::string&) {
    page_game_news(nameTakenNews);
}

bool WebMachine::takeKeys() {
    char* taken = page_take_keys();
    if (!taken) return false;
    std::string_view lines = taken;
    bool came = false;
    while (!lines.empty()) {
        std::size_t end = lines.find('\n');
        std::string_view line = lines.substr(0, end);
        lines = end == std::string_view::npos ? std::string_view{} : lines.substr(end + 1);
        if (line.size() < 4) continue;
        BrowserKey pressed{line.substr(3), line[0] == '1', line[1] == '1', line[2] == '1'};
        std::string key = keyFromBrowser(pressed);
        if (key.empty()) continue;
        keys_.push(std::move(key));
        came = true;
    }
    std::free(taken);
    return came;
}

void WebMachine::present() {
    if (!displays_) return;
    CanvasPicture::Rect changed = picture_.draw(*displays_, page_now_ms());
    if (changed.w > 0)
        page_show_picture(picture_.rgba(), changed.x, changed.y, changed.w, changed.h);
    // The line editor's caret is shown exactly while a line is read: the page
    // then offers the phone's own keyboard and reads the prompt out. The page
    // hears of a line's end before the screen that follows it, and of a
    // line's start after the screen that holds its prompt.
    const bool reading = displays_->caret.visible;
    if (lineRead_ && !reading) page_line_read(0, displays_->caret.row);
    presentText();
    if (!lineRead_ && reading) page_line_read(1, displays_->caret.row);
    lineRead_ = reading;
}

void WebMachine::presentText() {
    const TextScreen& console = displays_->console();
    if (&console == textFrom_ && console.version() == textVersion_) return;
    textFrom_ = &console;
    textVersion_ = console.version();
    std::string text = textSnapshot(console);
    if (text != textShown_) {
        textShown_ = std::move(text);
        page_show_text(textShown_.c_str());
    }
}

std::string WebMachine::pollKey() {
    takeKeys();
    return keys_.pop();
}

// Keys that were waiting before stay waiting, so a loop that does not look at
// keys (a wait for the clock or for a sound) still waits; a key that came
// since the last poll wakes the loop at once.
void WebMachine::idle(double until) {
    bool keyCame = takeKeys();
    present();
    if (keyCame) return;
    page_wait(
        idleWaitMs(until, page_clock(), {picture_.msToNextChange(page_now_ms()), speaker_.feed()}),
        1);
}

void WebMachine::ended(int status, const std::string& message) {
    present();
    page_ended(status, message.c_str());
}

double WebMachine::clock() {
    return std::floor(page_clock() * 100.0) / 100.0;
}

void WebMachine::sound(int hz, double seconds) {
    speaker_.sound(hz, seconds, page_now_ms() / 1000.0);
}

// Each step of an animation is shown, the steps one display refresh apart;
// keys pressed meanwhile wait for the game.
void WebMachine::animationStep() {
    if (!displays_ || !displays_->graphicsSelected) return;
    double now = page_now_ms() / 1000.0;
    double wait = pacer_.wait(now);
    if (wait > 0) page_wait(std::max(1, int(std::ceil(wait * 1000))), 0);
    present();
}
