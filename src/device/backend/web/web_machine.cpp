// SPDX-License-Identifier: GPL-2.0-or-later
#include "device/backend/web/web_machine.h"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string_view>
#include <utility>

#include "device/backend/web/browser_keys.h"
#include "device/backend/web/page.h"
#include "device/cp437.h"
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

// The game's own save of a chart saved ahead: it holds nothing, and what it
// writes is not written, as the chart holds the entry already, with whatever
// other tabs placed around it since.
class MadeAhead : public FileHold {
  public:
    explicit MadeAhead(bool& skipping) : skipping_(skipping) { skipping_ = true; }
    ~MadeAhead() override { skipping_ = false; }
    MadeAhead(const MadeAhead&) = delete;
    MadeAhead& operator=(const MadeAhead&) = delete;

  private:
    bool& skipping_;
};

}  // namespace

// Whether the character (a Unicode code point) is a key the game takes, as
// the page's text field asks before it keeps one: one code page 437 has.
extern "C" EMSCRIPTEN_KEEPALIVE int web_takes_character(int codepoint) {
    if (codepoint <= 0 || codepoint > 0x10FFFF) return 0;
    const std::string typed = utf8(char32_t(codepoint));
    return keyFromBrowser(BrowserKey{typed}).size() == 1 ? 1 : 0;
}

std::unique_ptr<FileHold> WebMachine::holdFile(const std::string& name, double,
                                               const std::function<bool()>&) {
    if (!savedAhead_.empty() && std::exchange(savedAhead_, {}) == name)
        return std::make_unique<MadeAhead>(writesMade_);
    return std::make_unique<TabsHold>();
}

void WebMachine::attach(const Displays& displays) {
    if (!displays_ && !runOver_) {
        displays_ = &displays;
        return;
    }
    // The run's displays are still there while the next are made.
    present();
    displays_ = nullptr;
    runOver_ = true;
}

void WebMachine::gameNews(GameNews news) {
    page_game_news(int(news));
}

void WebMachine::showState(const std::string& words) {
    page_show_state(words.c_str());
}

void WebMachine::nameTaken(const std::string&) {
    page_game_news(nameTakenNews);
}

void WebMachine::writeFile(const std::string& name, const std::string& newName,
                           std::string_view bytes) {
    if (writesMade_) return;
    FileSide::writeFile(name, newName, bytes);
}

void WebMachine::saveAhead(const std::string& name, const std::function<void()>& save) {
    try {
        save();
        savedAhead_ = name;
    } catch (const GameError&) {
        // Nothing is saved: the game's own save, still to come, saves the
        // entry or says why it cannot.
    }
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
    // The page hears of a line's end before the screen that follows it, and
    // of a line's start after the screen that holds its prompt, which stands
    // where the caret does.
    if (lineRead_ && !reading_) page_line_read(0, displays_->caret.row);
    presentText();
    if (!lineRead_ && reading_) page_line_read(1, displays_->caret.row);
    lineRead_ = reading_;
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
