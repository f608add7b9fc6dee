// SPDX-License-Identifier: GPL-2.0-or-later
#include "device/backend/terminal/terminal.h"

#include <curses.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "device/backend/terminal/keys.h"
#include "device/backend/terminal/shell_terminal.h"
#include "device/backend/terminal/terminal_type.h"
#include "device/error.h"

namespace {

constexpr int neededCols = TextScreen::columns;
constexpr int neededLines = 25;

// Set when the game is woken after being stopped (Ctrl+Z, then fg): the
// terminal showed the shell meanwhile, and curses knows only its own blank
// screen, so the writer draws the whole screen again.
volatile std::sig_atomic_t resumed = 0;

void noteResume(int) {
    resumed = 1;
}

std::string capability(const char* name) {
    char* sequence = tigetstr(name);
    if (sequence == nullptr || sequence == reinterpret_cast<char*>(-1)) return "";
    return sequence;
}

// The writer sets the colours itself; the entry tells how many there are.
Palette choosePalette() {
    if (capability("setaf").empty() || capability("setab").empty()) return Palette::mono;
    int colours = tigetnum("colors");
    if (colours >= 16) return Palette::sixteen;
    if (colours >= 8) return Palette::eight;
    return Palette::mono;
}

// What the writer sends, from the terminal's entry.
TerminalCodes terminalCodes() {
    TerminalCodes codes;
    codes.clear = capability("clear");
    codes.normal = capability("sgr0");
    codes.bold = capability("bold");
    codes.blink = capability("blink");
    codes.reverse = capability("rev");
    codes.left = capability("cub1");
    codes.showCursor = capability("cnorm");
    codes.hideCursor = capability("civis");
    codes.moveTo = [cup = capability("cup")](int row, int col) -> std::string {
        const char* move = cup.empty() ? nullptr : tiparm(cup.c_str(), row, col);
        return move ? move : "";
    };
    auto colour = [](const char* name) {
        return [code = capability(name)](int c) -> std::string {
            const char* set = code.empty() ? nullptr : tiparm(code.c_str(), c);
            return set ? set : "";
        };
    };
    codes.foreground = colour("setaf");
    codes.background = colour("setab");
    codes.lastCellScrolls = tigetflag("am") > 0 && tigetflag("xenl") <= 0;
    codes.clearsInColour = tigetflag("bce") > 0;
    return codes;
}

}  // namespace

std::string tooSmallMessage(int cols, int lines) {
    return "the game needs a terminal of at least 80×25 (this one is " + std::to_string(cols) +
           "×" + std::to_string(lines) + ")";
}

Terminal* Terminal::holding_ = nullptr;

bool Terminal::available() {
    return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO) && canPlaceCursor(std::getenv("TERM"));
}

std::string Terminal::absence() {
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) return "no terminal";
    const char* type = std::getenv("TERM");
    if (type == nullptr || *type == 0) return "a terminal of no known type (TERM is not set)";
    return std::string("a terminal that cannot place the cursor (TERM=") + type + ")";
}

void Terminal::giveBackAtExit() {
    if (holding_ != nullptr) holding_->giveBack();
}

Terminal::Terminal() : writer_(TerminalCodes{}, Palette::mono) {
    winsize size = {};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 &&
        (size.ws_col < neededCols || size.ws_row < neededLines))
        throw CannotStart{tooSmallMessage(size.ws_col, size.ws_row)};

    chooseLocale();
    if (!keepShellModes()) throw CannotStart{"the terminal's modes cannot be read"};
    screen_ = newterm(nullptr, stdout, stdin);
    if (screen_ == nullptr) throw CannotStart{"curses cannot drive this terminal"};
    for (const char* capability : {"sgr0", "cnorm", "rmkx", "rmcup"})
        addFarewell(tigetstr(capability));
    repairTerminalOnCrash(true);
    static const bool hooked = std::atexit(giveBackAtExit) == 0;
    (void)hooked;
    holding_ = this;

    cbreak();
    noecho();
    intrflush(stdscr, FALSE);
    keypad(stdscr, TRUE);
    nodelay(stdscr, TRUE);
    // Esc is a key of its own in the game: wait only briefly for the rest of a
    // key's sequence.
    set_escdelay(25);
    curs_set(0);
    writer_ = ScreenWriter(terminalCodes(), choosePalette());
    struct sigaction onResume = {};
    onResume.sa_handler = noteResume;
    sigemptyset(&onResume.sa_mask);
    sigaction(SIGCONT, &onResume, &shellOnResume_);
    takeNewSize();
}

Terminal::~Terminal() {
    giveBack();
}

void Terminal::giveBack() {
    if (screen_ == nullptr) return;
    holding_ = nullptr;
    sigaction(SIGCONT, &shellOnResume_, nullptr);
    if (!tooSmall_) send(writer_.farewell());
    endwin();
    tcflush(STDIN_FILENO, TCIFLUSH);
    delscreen(screen_);
    screen_ = nullptr;
    repairTerminalOnCrash(false);
}

// Curses draws only the message for a terminal too small; the game's screen is
// the writer's, which draws it whole again at the new size.
void Terminal::takeNewSize() {
    tooSmall_ = COLS < neededCols || LINES < neededLines;
    erase();
    if (tooSmall_) {
        mvaddstr(0, 0, ("garvolk: " + tooSmallMessage(COLS, LINES)).c_str());
        clearok(curscr, TRUE);
    }
    refresh();
    writer_.setSize(LINES, COLS);
}

void Terminal::send(const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        ssize_t n = write(STDOUT_FILENO, bytes.data() + sent, bytes.size() - sent);
        if (n < 0 && errno == EINTR) continue;
        // A terminal that takes nothing more has hung up: its signal ends the
        // game, and until then there is no one to show anything to.
        if (n <= 0) return;
        sent += std::size_t(n);
    }
}

void Terminal::present(const TextScreen& text, const Caret& cursor) {
    if (resumed) {
        resumed = 0;
        resized_ = true;
    }
    if (resized_) {
        resized_ = false;
        takeNewSize();
    }
    if (tooSmall_) return;
    std::string bytes = writer_.update(text, cursor);
    if (!bytes.empty()) send(bytes);
}

std::string Terminal::readKey() {
    wint_t key = 0;
    int kind = wget_wch(stdscr, &key);
    if (kind == ERR) return "";
    if (kind == KEY_CODE_YES) {
        if (key == KEY_RESIZE) {
            resized_ = true;
            return "";
        }
        return keyFromKeyCode(int(key));
    }
    return keyFromCharacter(char32_t(key));
}

int Terminal::inputFd() const {
    return STDIN_FILENO;
}

void Terminal::wait(int ms) {
    pollfd input = {STDIN_FILENO, POLLIN, 0};
    poll(&input, 1, ms);
}
