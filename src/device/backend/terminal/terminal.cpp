// SPDX-License-Identifier: GPL-2.0-or-later
#include "device/backend/terminal/terminal.h"

#include <curses.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "device/backend/terminal/entry_codes.h"
#include "device/backend/terminal/keys.h"
#include "device/backend/terminal/shell_terminal.h"
#include "device/backend/terminal/terminal_type.h"
#include "device/error.h"

namespace {

constexpr int neededCols = TextScreen::columns;
constexpr int neededLines = 25;

// Set when the game is woken after being stopped (Ctrl+Z, then fg): the
// terminal showed the shell meanwhile, so the writer draws the whole screen
// again.
volatile std::sig_atomic_t resumed = 0;

void noteResume(int) {
    resumed = 1;
}

// A terminal that reports no size keeps the one measured at the start.
TerminalSize sizeNow(TerminalSize last) {
    return reportedSize().value_or(last);
}

}  // namespace

std::string tooSmallMessage(int cols, int lines) {
    return "the game needs a terminal of at least 80×25 (this one is " + std::to_string(cols) +
           "×" + std::to_string(lines) + ")";
}

void showNotice(TextScreen& screen, const std::string& message, int cols) {
    // The code page has no ×: the sizes are written as 80x25.
    std::string bytes;
    for (std::size_t at = 0; at < message.size(); ++at) {
        if (message.compare(at, 2, "×") == 0) {
            bytes += 'x';
            ++at;
        } else {
            bytes += message[at];
        }
    }
    screen.reset(7, 0);
    int width = std::clamp(cols, 1, TextScreen::columns);
    for (int row = 1; !bytes.empty() && row <= screen.rows(); ++row) {
        screen.locate(row, 1);
        screen.printPlain(bytes.substr(0, std::size_t(width)));
        bytes.erase(0, std::min(bytes.size(), std::size_t(width)));
    }
}

void sendToTerminal(const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        ssize_t n = write(STDOUT_FILENO, bytes.data() + sent, bytes.size() - sent);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        sent += std::size_t(n);
    }
}

Terminal* Terminal::holding_ = nullptr;

bool Terminal::available() {
    return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO) &&
           typeTrouble(std::getenv("TERM")).empty();
}

std::string Terminal::absence() {
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) return "no terminal";
    return typeTrouble(std::getenv("TERM"));
}

TerminalSize Terminal::startingSize() {
    if (auto size = reportedSize()) return *size;
    return measuredSize();
}

void Terminal::giveBackAtExit() {
    if (holding_ != nullptr) holding_->giveBack();
}

Terminal::Terminal() : writer_(TerminalCodes{}, Palette::mono) {
    TerminalSize size = startingSize();
    if (size.cols < neededCols || size.lines < neededLines)
        throw CannotStart{tooSmallMessage(size.cols, size.lines)};

    chooseLocale();
    if (!keepShellModes()) throw CannotStart{"the terminal's modes cannot be read"};
    screen_ = newterm(nullptr, stdout, stdin);
    if (screen_ == nullptr) throw CannotStart{"curses cannot drive this terminal"};
    for (const char* capability : {"sgr0", "cnorm", "rmkx", "rmcup"})
        addFarewell(entryString(capability).c_str());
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
    TerminalCodes codes = entryCodes();
    // A title set for the game is put back even after a crash.
    addFarewell(codes.titleRestore.c_str());
    writer_ = ScreenWriter(std::move(codes), entryPalette());
    struct sigaction onResume = {};
    onResume.sa_handler = noteResume;
    sigemptyset(&onResume.sa_mask);
    sigaction(SIGCONT, &onResume, &shellOnResume_);
    takeNewSize(size);
}

Terminal::~Terminal() {
    giveBack();
}

void Terminal::giveBack() {
    if (screen_ == nullptr) return;
    holding_ = nullptr;
    sigaction(SIGCONT, &shellOnResume_, nullptr);
    sendToTerminal(writer_.farewell());
    endwin();
    tcflush(STDIN_FILENO, TCIFLUSH);
    delscreen(screen_);
    screen_ = nullptr;
    repairTerminalOnCrash(false);
}

// Curses draws nothing: its own screen, blank, is brought up to date here, so
// that reading a key never draws it over the writer's. The writer draws the
// whole screen again at the new size.
void Terminal::takeNewSize(TerminalSize size) {
    size_ = size;
    tooSmall_ = size.cols < neededCols || size.lines < neededLines;
    refresh();
    writer_.setSize(size.lines, size.cols);
    if (tooSmall_)
        showNotice(notice_, "garvolk: " + tooSmallMessage(size.cols, size.lines), size.cols);
}

void Terminal::present(const TextScreen& text, const Caret& cursor) {
    if (resumed) {
        resumed = 0;
        resized_ = true;
    }
    if (resized_) {
        resized_ = false;
        takeNewSize(sizeNow(size_));
    }
    sendToTerminal(tooSmall_ ? writer_.update(notice_, Caret{}) : writer_.update(text, cursor));
}

void Terminal::showState(const std::string& title, const std::string& below) {
    writer_.setTitle(title);
    writer_.setBelow(below);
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

void Terminal::dropTyped() {
    // A pass drops at most this much, so that typing that never stops still
    // lets the game go on.
    constexpr std::size_t mostDropped = 1 << 16;
    char bytes[4096];
    for (std::size_t dropped = 0; dropped < mostDropped;) {
        pollfd input = {STDIN_FILENO, POLLIN, 0};
        if (poll(&input, 1, 0) <= 0 || !(input.revents & POLLIN)) return;
        ssize_t n = read(STDIN_FILENO, bytes, sizeof bytes);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        dropped += std::size_t(n);
    }
}

int Terminal::inputFd() const {
    return STDIN_FILENO;
}

void Terminal::wait(int ms) {
    pollfd input = {STDIN_FILENO, POLLIN, 0};
    poll(&input, 1, ms);
}
