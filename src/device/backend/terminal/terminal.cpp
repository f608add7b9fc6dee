#include "device/backend/terminal/terminal.h"

#include <curses.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <clocale>
#include <cstring>
#include <initializer_list>

#include "device/backend/terminal/keys.h"
#include "device/backend/terminal/signals.h"
#include "device/cp437.h"
#include "device/error.h"

namespace {

constexpr int neededCols = TextScreen::columns;
constexpr int neededLines = 25;

// What a crash needs to give the terminal back, gathered while all is well:
// the modes the shell had and the sequences that end the game's screen.
termios shellModes;
char farewell[256];
std::size_t farewellLength = 0;

void addFarewell(const char* capability) {
    char* sequence = tigetstr(capability);
    if (sequence == nullptr || sequence == reinterpret_cast<char*>(-1)) return;
    std::size_t length = std::strlen(sequence);
    if (farewellLength + length > sizeof farewell) return;
    std::memcpy(farewell + farewellLength, sequence, length);
    farewellLength += length;
}

// Runs inside a signal handler: write(2) and tcsetattr(3) only.
void repairTerminal() {
    if (farewellLength > 0) {
        ssize_t written = write(STDOUT_FILENO, farewell, farewellLength);
        (void)written;  // a crash has no one left to tell
    }
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &shellModes);
}

// The pictures need UTF-8; a terminal left in the C locale still gets them.
// Only the character set is taken from the player's locale: numbers in screen
// files and the chart read alike everywhere.
void chooseLocale() {
    std::setlocale(LC_CTYPE, "");
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
}

Palette choosePalette() {
    if (!has_colors() || start_color() == ERR) return Palette::mono;
    // Pair 0 is white on black, the colours the text display starts in.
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

}  // namespace

std::string tooSmallMessage(int cols, int lines) {
    return "the game needs a terminal of at least 80×25 (this one is " + std::to_string(cols) +
           "×" + std::to_string(lines) + ")";
}

bool Terminal::available() {
    return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO);
}

Terminal::Terminal() : shown_(std::size_t(neededCols * neededLines)) {
    winsize size = {};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 &&
        (size.ws_col < neededCols || size.ws_row < neededLines))
        throw CannotStart{tooSmallMessage(size.ws_col, size.ws_row)};

    chooseLocale();
    if (tcgetattr(STDIN_FILENO, &shellModes) != 0)
        throw CannotStart{"the terminal's modes cannot be read"};
    screen_ = newterm(nullptr, stdout, stdin);
    if (screen_ == nullptr) throw CannotStart{"curses cannot drive this terminal"};
    for (const char* capability : {"sgr0", "cnorm", "rmkx", "rmcup"}) addFarewell(capability);
    repairOnCrash(repairTerminal);

    cbreak();
    noecho();
    intrflush(stdscr, FALSE);
    keypad(stdscr, TRUE);
    nodelay(stdscr, TRUE);
    // Esc is a key of its own in the game: wait only briefly for the rest of a
    // key's sequence.
    set_escdelay(25);
    curs_set(0);
    palette_ = choosePalette();
    takeNewSize();
}

Terminal::~Terminal() {
    endwin();
    delscreen(screen_);
    repairOnCrash(nullptr);
}

void Terminal::takeNewSize() {
    tooSmall_ = COLS < neededCols || LINES < neededLines;
    redrawAll_ = true;
    erase();
    if (tooSmall_) {
        mvaddstr(0, 0, ("garvolk: " + tooSmallMessage(COLS, LINES)).c_str());
        refresh();
    } else {
        clearok(curscr, TRUE);
    }
}

void Terminal::drawCell(int row, int col, const Cell& cell) {
    Look look = lookOf(cell, palette_);
    attr_t attributes = A_NORMAL;
    if (look.bold) attributes |= A_BOLD;
    if (look.blink) attributes |= A_BLINK;
    if (look.reverse) attributes |= A_REVERSE;
    wchar_t picture[2] = {wchar_t(cp437ToUnicode(cell.glyph)), 0};
    cchar_t shown;
    setcchar(&shown, picture, attributes, short(look.pair), nullptr);
    // Adding to the terminal's last cell would push the cursor past the end;
    // inserting there leaves it in place.
    if (row == LINES - 1 && col == COLS - 1)
        mvwins_wch(stdscr, row, col, &shown);
    else
        mvwadd_wch(stdscr, row, col, &shown);
}

void Terminal::showCursor(const Caret& cursor) {
    if (cursor.visible != shownCursor_.visible || redrawAll_) curs_set(cursor.visible ? 1 : 0);
    if (cursor.visible) move(cursor.row - 1, cursor.col - 1);
    shownCursor_ = cursor;
}

void Terminal::present(const TextScreen& text, const Caret& cursor) {
    if (resized_) {
        resized_ = false;
        takeNewSize();
    }
    if (tooSmall_) return;
    bool cellsChanged = redrawAll_ || text.version() != shownVersion_;
    bool cursorMoved =
        cursor.visible != shownCursor_.visible ||
        (cursor.visible && (cursor.row != shownCursor_.row || cursor.col != shownCursor_.col));
    if (!cellsChanged && !cursorMoved) return;
    if (cellsChanged) {
        for (int row = 1; row <= neededLines; ++row) {
            if (!redrawAll_ && text.rowVersion(row) <= shownVersion_) continue;
            for (int col = 1; col <= neededCols; ++col) {
                const Cell& cell = text.cell(row, col);
                Cell& shown = shown_[std::size_t((row - 1) * neededCols + (col - 1))];
                if (!redrawAll_ && shown == cell) continue;
                drawCell(row - 1, col - 1, cell);
                shown = cell;
            }
        }
        shownVersion_ = text.version();
    }
    showCursor(cursor);
    redrawAll_ = false;
    refresh();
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
