// SPDX-License-Identifier: GPL-2.0-or-later
#include "device/backend/terminal/terminal_size.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "device/steady_seconds.h"

namespace {

// How long a terminal is given to answer where its cursor stands.
constexpr int answerMs = 1000;

// Milliseconds gone by since start, with the fraction cut off: 0.2509 seconds gives 250.
int msSince(double start) {
    return int((steadySeconds() - start) * 1000);
}

// A write may take only part of the bytes, so the rest is tried again; false once the terminal
// takes no more.
bool sendAll(std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = write(STDOUT_FILENO, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(std::size_t(n));
    }
    return true;
}

// Reads what the terminal sends until a cursor report is among it or the
// moment is over.
std::optional<TerminalSize> awaitReport() {
    const double start = steadySeconds();
    std::string answer;
    // The time left is counted from the start on each pass, so typed keys cannot prolong the wait:
    // after 300 ms, 700 remain.
    for (int left = answerMs; left > 0; left = answerMs - msSince(start)) {
        pollfd input = {STDIN_FILENO, POLLIN, 0};
        if (poll(&input, 1, left) <= 0) continue;
        char bytes[64];
        ssize_t n = read(STDIN_FILENO, bytes, sizeof bytes);
        if (n <= 0) {
            if (n < 0 && errno == EINTR) continue;
            return std::nullopt;
        }
        answer.append(bytes, std::size_t(n));
        // The report may come split over several reads, so everything gathered so far is searched,
        // not just the newest bytes.
        if (auto size = sizeFromCursorReport(answer)) return size;
        // Keys typed meanwhile are not the game's yet; a short tail is kept.
        if (answer.size() > 256) answer.erase(0, answer.size() - 32);
    }
    return std::nullopt;
}

}  // namespace

std::optional<TerminalSize> reportedSize() {
    winsize size = {};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0)
        return std::nullopt;
    return TerminalSize{size.ws_row, size.ws_col};
}

// Each ESC [ is tried in turn, so an arrow key's ESC [ A ahead of the report is passed over. ESC [
// 50;132R gives 50 lines and 132 columns; a report still cut short gives nothing.
std::optional<TerminalSize> sizeFromCursorReport(std::string_view bytes) {
    for (std::size_t at = bytes.find("\033["); at != std::string_view::npos;
         at = bytes.find("\033[", at + 1)) {
        int numbers[2] = {0, 0};
        int which = 0;
        std::size_t i = at + 2;
        // Stopping once a number passes 9999 keeps it below 100000, so a long run of digits cannot
        // overflow the int.
        for (; i < bytes.size() && numbers[which] <= 9999; ++i) {
            char c = bytes[i];
            if (c >= '0' && c <= '9')
                numbers[which] = numbers[which] * 10 + (c - '0');
            else if (c == ';' && which == 0)
                which = 1;
            else
                break;
        }
        if (i < bytes.size() && bytes[i] == 'R' && which == 1 && numbers[0] > 0 && numbers[1] > 0)
            return TerminalSize{numbers[0], numbers[1]};
    }
    return std::nullopt;
}

TerminalSize measuredSize() {
    termios before = {};
    if (tcgetattr(STDIN_FILENO, &before) != 0) return TerminalSize{};
    termios quiet = before;
    // The answer is read as it comes and never shown.
    quiet.c_lflag &= tcflag_t(~(ICANON | ECHO));
    // With both at 0 a read returns at once with what is there; the waiting is left to poll.
    quiet.c_cc[VMIN] = 0;
    quiet.c_cc[VTIME] = 0;
    std::optional<TerminalSize> size;
    if (tcsetattr(STDIN_FILENO, TCSANOW, &quiet) == 0) {
        // Saves the cursor, sends it past the far corner, asks its place and restores it. An octal
        // escape ends after three digits, so the 7 and 8 are characters of their own.
        if (sendAll("\0337\033[999;999H\033[6n\0338")) size = awaitReport();
        tcsetattr(STDIN_FILENO, TCSANOW, &before);
    }
    return size.value_or(TerminalSize{});
}
