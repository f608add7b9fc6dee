// SPDX-License-Identifier: GPL-2.0-or-later
#include "editor/terminal/editor_terminal.h"

#include <curses.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <stdexcept>

#include "device/backend/terminal/entry_codes.h"
#include "device/backend/terminal/shell_terminal.h"
#include "device/backend/terminal/signals.h"
#include "device/backend/terminal/terminal.h"
#include "editor/play.h"
#include "editor/screen_document.h"
#include "editor/terminal/crash_rescue.h"
#include "launcher/install_paths.h"

namespace {

// The mouse as xterm reports it while a button is held: presses, releases and
// the moves between them, so a drag draws.
const char* const dragReportsOn = "\033[?1002h";
const char* const dragReportsOff = "\033[?1002l";

// Flushed at once, because curses and the writer send to the same terminal by other paths and a
// sequence left in the stdio buffer could arrive after theirs.
void writeOut(const char* sequence) {
    std::fputs(sequence, stdout);
    std::fflush(stdout);
}

}  // namespace

// The writer starts with empty codes only because a member must exist before the body runs; the
// real one replaces it once newterm has succeeded.
EditorTerminal::EditorTerminal() : writer_(TerminalCodes{}, Palette::mono) {
    size_ = Terminal::startingSize();
    chooseLocale();
    if (!keepShellModes()) throw GameError{error::deviceUnavailable};
    // newterm returns null for a terminal it cannot use, where initscr would end the program, so
    // the failure can be thrown as a GameError.
    screen_ = newterm(nullptr, stdout, stdin);
    if (screen_ == nullptr) throw GameError{error::deviceUnavailable};
    addFarewell(dragReportsOff);
    // Attributes off, cursor shown, keypad mode left, then the alternate screen left. All of it is
    // added before the crash repair is switched on.
    for (const char* capability : {"sgr0", "cnorm", "rmkx", "rmcup"})
        addFarewell(entryString(capability).c_str());
    repairTerminalOnCrash(true);
    writer_ = ScreenWriter(entryCodes(), entryPalette());
    start();
}

// The farewell goes out before endwin gives back the shell's modes, and the screen is deleted only
// after endwin has used it.
EditorTerminal::~EditorTerminal() {
    writeOut(dragReportsOff);
    sendToTerminal(writer_.farewell());
    endwin();
    delscreen(screen_);
    // Switched off last, so a crash during the steps above is still repaired.
    repairTerminalOnCrash(false);
}

// Shared by the constructor and resume(), since a program run in between may have changed any of
// these settings.
void EditorTerminal::start() {
    // Raw: Ctrl-C reaches the editor as a key, which asks before unsaved
    // changes are lost.
    raw();
    noecho();
    keypad(stdscr, TRUE);
    // Reading returns ERR at once when no key waits; the sleeping is left to wait().
    nodelay(stdscr, TRUE);
    // A lone Esc is held for at most 25 ms to see whether it begins a key sequence.
    set_escdelay(25);
    // With no click interval, curses reports a press and its release apart instead of joining them
    // into a click, and mouseEvent() tests only for those two.
    mouseinterval(0);
    mousemask(BUTTON1_PRESSED | BUTTON1_RELEASED | BUTTON3_PRESSED | BUTTON3_RELEASED |
                  BUTTON4_PRESSED | BUTTON5_PRESSED | REPORT_MOUSE_POSITION,
              nullptr);
    // Sent after mousemask, which may switch the mouse reports itself, so that this request is the
    // last one.
    writeOut(dragReportsOn);
    takeNewSize();
}

// Unlike the destructor it keeps the curses screen and the crash repair, so resume() can go on
// from here.
void EditorTerminal::suspend() {
    writeOut(dragReportsOff);
    sendToTerminal(writer_.farewell());
    endwin();
}

// Brings back the modes curses saved for the program; the refresh in takeNewSize() then ends the
// state endwin left.
void EditorTerminal::resume() {
    reset_prog_mode();
    start();
}

// Curses draws nothing: its own screen, blank, is brought up to date here, so
// that reading a key never draws it over the writer's, which draws the whole
// grid again.
void EditorTerminal::takeNewSize() {
    // When no size is reported the last known one stays in force.
    size_ = reportedSize().value_or(size_);
    refresh();
    writer_.setSize(size_.lines, size_.cols);
    resized_ = true;
}

// A terminal of 132 columns gives 80, one of 60 gives 60.
int EditorTerminal::width() const {
    return std::min(size_.cols, TextScreen::columns);
}

int EditorTerminal::height() const {
    return std::min(size_.lines, fullMapHeight);
}

// Reading clears the flag, so each change is acted on once. It starts as true, which gives the
// editor its size before the first frame.
bool EditorTerminal::resized() {
    bool was = resized_;
    resized_ = false;
    return was;
}

void EditorTerminal::present(const EditorGrid& grid) {
    if (!shown_ || shown_->rows() != grid.height()) shown_.emplace(grid.height(), false);
    // Every column of the screen is written, also those right of a narrow grid, so nothing of an
    // earlier, wider grid stays behind.
    for (int row = 1; row <= grid.height(); ++row)
        for (int col = 1; col <= TextScreen::columns; ++col)
            shown_->put(row, col, col <= grid.width() ? grid.at(row, col) : Cell{});
    // A cursor outside the grid, such as row 0, hides the caret and parks it at 1,1, so the writer
    // is never given a place off the grid.
    Caret caret;
    caret.visible = grid.cursorRow() >= 1 && grid.cursorRow() <= grid.height() &&
                    grid.cursorCol() >= 1 && grid.cursorCol() <= grid.width();
    caret.row = caret.visible ? grid.cursorRow() : 1;
    caret.col = caret.visible ? grid.cursorCol() : 1;
    sendToTerminal(writer_.update(*shown_, caret));
}

std::optional<EditorEvent> EditorTerminal::readEvent() {
    if (!mouseEvents_.empty()) return takeMouseEvent();
    wint_t key = 0;
    // The kind must be looked at before the number: KEY_UP is 259, which is also the character
    // U+0103, so characters and function keys need a switch each.
    int kind = wget_wch(stdscr, &key);
    if (kind == ERR) return std::nullopt;
    if (kind != KEY_CODE_YES) {
        switch (key) {
            case '\r':
            case '\n':
                return KeyEvent{KeyEvent::enter, 0};
            case 27:
                return KeyEvent{KeyEvent::escape, 0};
            // Terminals differ in which of the two Backspace sends; Ctrl-H, also 8, therefore acts
            // as Backspace.
            case 8:
            case 127:
                return KeyEvent{KeyEvent::backspace, 0};
            default:
                return KeyEvent{KeyEvent::character, char32_t(key)};
        }
    }
    switch (key) {
        case KEY_UP:
            return KeyEvent{KeyEvent::up, 0};
        case KEY_DOWN:
            return KeyEvent{KeyEvent::down, 0};
        case KEY_LEFT:
            return KeyEvent{KeyEvent::left, 0};
        case KEY_RIGHT:
            return KeyEvent{KeyEvent::right, 0};
        case KEY_PPAGE:
            return KeyEvent{KeyEvent::pageUp, 0};
        case KEY_NPAGE:
            return KeyEvent{KeyEvent::pageDown, 0};
        case KEY_HOME:
            return KeyEvent{KeyEvent::home, 0};
        case KEY_END:
            return KeyEvent{KeyEvent::end, 0};
        case KEY_ENTER:
            return KeyEvent{KeyEvent::enter, 0};
        case KEY_BACKSPACE:
            return KeyEvent{KeyEvent::backspace, 0};
        case KEY_DC:
            return KeyEvent{KeyEvent::del, 0};
        case KEY_RESIZE:
            // No event comes of it; the flag set here keeps the main loop from sleeping before the
            // new size is drawn.
            takeNewSize();
            return std::nullopt;
        case KEY_MOUSE:
            break;
        default:
            // A key without a meaning here still counts as an event, so the main loop reads again
            // instead of sleeping.
            return KeyEvent{KeyEvent::character, 0};
    }
    // Mouse reports that came in one read (a press and its release, a drag)
    // are one KEY_MOUSE to curses, which gives them back newest first: every
    // one is taken, oldest first, so that no click is lost.
    std::vector<MEVENT> reports;
    for (MEVENT m = {}; getmouse(&m) == OK;) reports.push_back(m);
    // The order matters beyond the queue: mouseEvent() keeps the held button between calls, and a
    // release handled before its press would leave the button down.
    for (auto m = reports.rbegin(); m != reports.rend(); ++m)
        if (std::optional<MouseEvent> event = mouseEvent(m->y, m->x, m->bstate))
            mouseEvents_.push_back(*event);
    return takeMouseEvent();
}

std::optional<EditorEvent> EditorTerminal::takeMouseEvent() {
    if (mouseEvents_.empty()) return std::nullopt;
    MouseEvent event = mouseEvents_.front();
    mouseEvents_.pop_front();
    return event;
}

// Turns a curses cell into a grid cell counted from 1 and follows the held button, so it must see
// each report once, in order.
std::optional<MouseEvent> EditorTerminal::mouseEvent(int y, int x, unsigned long buttons) {
    MouseEvent event;
    // The grid stands where the writer placed it.
    event.row = y - writer_.top() + 1;
    // With left() at 10, x 10 is column 1 and x 9 is column 0, which is off the grid.
    event.col = x - writer_.left() + 1;
    bool onGrid = event.row >= 1 && event.row <= height() && event.col >= 1 && event.col <= width();
    if (buttons & BUTTON4_PRESSED) {
        event.kind = MouseEvent::wheelUp;
    } else if (buttons & BUTTON5_PRESSED) {
        event.kind = MouseEvent::wheelDown;
    } else if (buttons & (BUTTON1_PRESSED | BUTTON3_PRESSED)) {
        // Refused before buttonDown_ is set, so a press beside the grid starts no drag.
        if (!onGrid) return std::nullopt;
        event.kind = MouseEvent::press;
        event.button = (buttons & BUTTON3_PRESSED) ? 3 : 1;
        buttonDown_ = true;
        heldButton_ = event.button;
    } else if (buttons & (BUTTON1_RELEASED | BUTTON3_RELEASED)) {
        // A button let go beside the grid still ends what it drew.
        event.kind = MouseEvent::release;
        // The button stored by the last press on the grid, so a press, its drag and its release
        // carry one number.
        event.button = heldButton_;
        // Let go at column 95 of a grid 80 wide, the release lands in column 80.
        event.row = std::clamp(event.row, 1, height());
        event.col = std::clamp(event.col, 1, width());
        buttonDown_ = false;
        // Returned here because onGrid was worked out before the clamping and would still drop the
        // event below.
        return event;
    } else if (buttonDown_) {
        // None of the tested buttons changed, so this is a move, and it counts only while a button
        // is held.
        event.kind = MouseEvent::drag;
        event.button = heldButton_;
    } else {
        return std::nullopt;
    }
    if (!onGrid) return std::nullopt;
    return event;
}

// Without a time limit. The result is not needed: after input or a signal the main loop looks at
// both again.
void EditorTerminal::wait() {
    pollfd input = {STDIN_FILENO, POLLIN, 0};
    poll(&input, 1, -1);
}

namespace {

// All that can fail before the game starts is done while the editor still has the terminal, so the
// message appears without the screen being given away.
void play(Editor& editor, EditorTerminal& terminal, const std::string& screen) {
    std::string looked;
    std::optional<GamePlace> game;
    try {
        game = findGame(ownFolder().string(), looked);
    } catch (const std::runtime_error& failure) {
        looked = failure.what();
    }
    if (!game) {
        editor.tell("cannot play: the game is not beside garvolk-screen (" + looked + ")", true,
                    {"cannot play: the game is not found"});
        return;
    }
    std::string folder;
    try {
        folder = makePlayFolder(*game, screen);
    } catch (const GameError& e) {
        const char* temporary = std::getenv("TMPDIR");
        const std::string said =
            "cannot play: the play folder cannot be made: error " + std::to_string(e.number);
        const std::string where = temporary ? std::string(" in TMPDIR=") + temporary : "";
        editor.tell(said + " (" + errorMessage(e.number) + ")" + where, true,
                    {said + where, said,
                     "cannot play: no folder (error " + std::to_string(e.number) + ")"});
        return;
    }
    terminal.suspend();
    int status = runGame(*game, folder);
    terminal.resume();
    // Removed only now, when the game that was using it has ended, and also when it did not start.
    removePlayFolder(folder);
    if (status < 0)
        editor.tell("cannot play: " + game->program + " did not start", true,
                    {"cannot play: the game did not start"});
    else
        editor.tell(
            "the game ended with exit status " + std::to_string(status) + "; back in the editor",
            status != 0, {"the game ended with status " + std::to_string(status)});
}

}  // namespace

// The rescue is made after the terminal and so ends before it. Every return runs both destructors,
// which give the terminal back.
int runEditorInTerminal(Editor& editor) {
    catchEndingSignals();
    EditorTerminal terminal;
    CrashRescue rescue;
    while (!editor.finished()) {
        // SIGTERM, number 15, gives 143.
        if (int signal = endingSignal()) return 128 + signal;
        if (terminal.resized()) editor.resize(terminal.width(), terminal.height());
        terminal.present(editor.render());
        std::optional<EditorEvent> event = terminal.readEvent();
        if (!event) {
            // A size change also comes back as no event; sleeping then would leave the old picture
            // up until the next key.
            if (!terminal.resizePending()) terminal.wait();
            continue;
        }
        editor.handle(*event);
        // Done before a play request is served, so the rescue copy is already up to date while the
        // game runs.
        rescue.keep(editor.name(), editor.modified()
                                       ? std::optional<std::string>(screenBytes(editor.content()))
                                       : std::nullopt);
        if (std::optional<std::string> screen = editor.takePlayRequest())
            play(editor, terminal, *screen);
    }
    return 0;
}
