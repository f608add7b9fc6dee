// SPDX-License-Identifier: GPL-2.0-or-later
#include "editor/terminal/editor_terminal.h"

#include <curses.h>
#include <poll.h>
#include <unistd.h>

#include <cstring>
#include <initializer_list>
#include <stdexcept>

#include "device/backend/terminal/shell_terminal.h"
#include "device/backend/terminal/signals.h"
#include "device/cp437.h"
#include "editor/play.h"
#include "launcher/install_paths.h"

namespace {

// The mouse as xterm reports it while a button is held: presses, releases and
// the moves between them, so a drag draws.
const char* const dragReportsOn = "\033[?1002h";
const char* const dragReportsOff = "\033[?1002l";

Palette choosePalette() {
    if (!has_colors() || start_color() == ERR) return Palette::mono;
    assume_default_colors(COLOR_WHITE, COLOR_BLACK);
    Palette palette = Palette::mono;
    if (COLORS >= 16 && COLOR_PAIRS >= pairCount(Palette::sixteen))
        palette = Palette::sixteen;
    else if (COLORS >= 8 && COLOR_PAIRS >= pairCount(Palette::eight))
        palette = Palette::eight;
    for (int pair = 1; pair < pairCount(palette); ++pair) {
        PairColours colours = pairColours(pair);
        init_pair(short(pair), short(colours.fg), short(colours.bg));
    }
    return palette;
}

void writeOut(const char* sequence) {
    std::fputs(sequence, stdout);
    std::fflush(stdout);
}

}  // namespace

EditorTerminal::EditorTerminal() {
    chooseLocale();
    if (!keepShellModes()) throw GameError{error::deviceUnavailable};
    screen_ = newterm(nullptr, stdout, stdin);
    if (screen_ == nullptr) throw GameError{error::deviceUnavailable};
    addFarewell(dragReportsOff);
    for (const char* capability : {"sgr0", "cnorm", "rmkx", "rmcup"})
        addFarewell(tigetstr(capability));
    repairTerminalOnCrash(true);
    start();
    palette_ = choosePalette();
}

EditorTerminal::~EditorTerminal() {
    writeOut(dragReportsOff);
    endwin();
    delscreen(screen_);
    repairTerminalOnCrash(false);
}

void EditorTerminal::start() {
    // Raw: Ctrl-C reaches the editor as a key, which asks before unsaved
    // changes are lost.
    raw();
    noecho();
    keypad(stdscr, TRUE);
    nodelay(stdscr, TRUE);
    set_escdelay(25);
    curs_set(0);
    mouseinterval(0);
    mousemask(BUTTON1_PRESSED | BUTTON1_RELEASED | BUTTON3_PRESSED | BUTTON3_RELEASED |
                  BUTTON4_PRESSED | BUTTON5_PRESSED | REPORT_MOUSE_POSITION,
              nullptr);
    writeOut(dragReportsOn);
}

void EditorTerminal::suspend() {
    writeOut(dragReportsOff);
    endwin();
}

void EditorTerminal::resume() {
    reset_prog_mode();
    start();
    clearok(curscr, TRUE);
    resized_ = true;
}

int EditorTerminal::width() const {
    return COLS;
}

int EditorTerminal::height() const {
    return LINES;
}

bool EditorTerminal::resized() {
    bool was = resized_;
    resized_ = false;
    return was;
}

void EditorTerminal::drawCell(int row, int col, const Cell& cell) {
    Look look = lookOf(cell, palette_);
    attr_t attributes = A_NORMAL;
    if (look.bold) attributes |= A_BOLD;
    if (look.blink) attributes |= A_BLINK;
    if (look.reverse) attributes |= A_REVERSE;
    wchar_t picture[2] = {wchar_t(cp437ToUnicode(cell.glyph)), 0};
    cchar_t shown;
    setcchar(&shown, picture, attributes, short(look.pair), nullptr);
    // Adding to the terminal's last cell would push the cursor past the end.
    if (row == LINES - 1 && col == COLS - 1)
        mvwins_wch(stdscr, row, col, &shown);
    else
        mvwadd_wch(stdscr, row, col, &shown);
}

void EditorTerminal::present(const EditorGrid& grid) {
    bool all = grid.width() != shownWidth_ || grid.height() != shownHeight_;
    if (all) {
        erase();
        shown_.assign(std::size_t(grid.width() * grid.height()), Cell{});
        shownWidth_ = grid.width();
        shownHeight_ = grid.height();
    }
    for (int row = 1; row <= grid.height() && row <= LINES; ++row)
        for (int col = 1; col <= grid.width() && col <= COLS; ++col) {
            const Cell& cell = grid.at(row, col);
            Cell& shown = shown_[std::size_t((row - 1) * grid.width() + (col - 1))];
            if (!all && shown == cell) continue;
            drawCell(row - 1, col - 1, cell);
            shown = cell;
        }
    bool cursorShown = grid.cursorRow() >= 1 && grid.cursorRow() <= LINES &&
                       grid.cursorCol() >= 1 && grid.cursorCol() <= COLS;
    curs_set(cursorShown ? 1 : 0);
    if (cursorShown) move(grid.cursorRow() - 1, grid.cursorCol() - 1);
    refresh();
}

std::optional<EditorEvent> EditorTerminal::readEvent() {
    wint_t key = 0;
    int kind = wget_wch(stdscr, &key);
    if (kind == ERR) return std::nullopt;
    if (kind != KEY_CODE_YES) {
        switch (key) {
            case '\r':
            case '\n':
                return KeyEvent{KeyEvent::enter, 0};
            case 27:
                return KeyEvent{KeyEvent::escape, 0};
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
            resized_ = true;
            return std::nullopt;
        case KEY_MOUSE:
            break;
        default:
            return KeyEvent{KeyEvent::character, 0};
    }
    MEVENT m = {};
    if (getmouse(&m) != OK) return std::nullopt;
    MouseEvent event;
    event.row = m.y + 1;
    event.col = m.x + 1;
    if (m.bstate & BUTTON4_PRESSED) {
        event.kind = MouseEvent::wheelUp;
    } else if (m.bstate & BUTTON5_PRESSED) {
        event.kind = MouseEvent::wheelDown;
    } else if (m.bstate & (BUTTON1_PRESSED | BUTTON3_PRESSED)) {
        event.kind = MouseEvent::press;
        event.button = (m.bstate & BUTTON3_PRESSED) ? 3 : 1;
        buttonDown_ = true;
        heldButton_ = event.button;
    } else if (m.bstate & (BUTTON1_RELEASED | BUTTON3_RELEASED)) {
        event.kind = MouseEvent::release;
        event.button = heldButton_;
        buttonDown_ = false;
    } else if (buttonDown_) {
        event.kind = MouseEvent::drag;
        event.button = heldButton_;
    } else {
        return std::nullopt;
    }
    return event;
}

void EditorTerminal::wait() {
    pollfd input = {STDIN_FILENO, POLLIN, 0};
    poll(&input, 1, -1);
}

namespace {

void play(Editor& editor, EditorTerminal& terminal, const std::string& screen) {
    std::string looked;
    std::optional<GamePlace> game;
    try {
        game = findGame(ownFolder().string(), looked);
    } catch (const std::runtime_error& failure) {
        looked = failure.what();
    }
    if (!game) {
        editor.tell("cannot play: the game is not beside garvolk-screen (" + looked + ")", true);
        return;
    }
    std::string folder;
    try {
        folder = makePlayFolder(*game, screen);
    } catch (const GameError& e) {
        editor.tell("cannot play: the play folder cannot be made: error " +
                        std::to_string(e.number) + " (" + errorMessage(e.number) + ")",
                    true);
        return;
    }
    terminal.suspend();
    int status = runGame(*game, folder);
    terminal.resume();
    removePlayFolder(folder);
    if (status < 0)
        editor.tell("cannot play: " + game->program + " did not start", true);
    else
        editor.tell(
            "the game ended with exit status " + std::to_string(status) + "; back in the editor",
            status != 0);
}

}  // namespace

int runEditorInTerminal(Editor& editor) {
    catchEndingSignals();
    EditorTerminal terminal;
    while (!editor.finished()) {
        if (int signal = endingSignal()) return 128 + signal;
        if (terminal.resized()) editor.resize(terminal.width(), terminal.height());
        terminal.present(editor.render());
        std::optional<EditorEvent> event = terminal.readEvent();
        if (!event) {
            if (!terminal.resizePending()) terminal.wait();
            continue;
        }
        editor.handle(*event);
        if (std::optional<std::string> screen = editor.takePlayRequest())
            play(editor, terminal, *screen);
    }
    return 0;
}
