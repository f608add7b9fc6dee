// SPDX-License-Identifier: GPL-2.0-or-later
#include "vterm_screen.h"

#include <vterm.h>

#include <stdexcept>

namespace {

// Returns -1 for the terminal's own default colour, otherwise the palette index. The default is
// tested first because it has its own flag, one for text and one for background, whatever kind of
// value lies beneath it. A direct RGB colour ends in the exception.
int colourOf(const VTermColor& colour, bool foreground) {
    if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour))
        return -1;
    if (!VTERM_COLOR_IS_INDEXED(&colour))
        throw std::logic_error("the terminal was given a colour outside the sixteen");
    return colour.indexed.idx;
}

// The first byte's high bits tell the length, and each later byte carries six bits under 0x80.
// U+2588 takes the third branch and becomes e2 96 88.
std::string utf8(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xc0 | (c >> 6));
        out += char(0x80 | (c & 0x3f));
    } else if (c < 0x10000) {
        out += char(0xe0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3f));
        out += char(0x80 | (c & 0x3f));
    } else {
        out += char(0xf0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3f));
        out += char(0x80 | ((c >> 6) & 0x3f));
        out += char(0x80 | (c & 0x3f));
    }
    return out;
}

}  // namespace

VtermScreen::VtermScreen(int rows, int cols)
    : vt_(vterm_new(rows, cols)), screen_(nullptr), rows_(rows), cols_(cols) {
    if (vt_ == nullptr) throw std::runtime_error("libvterm cannot make a terminal");
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    // libvterm keeps the pointer to this table rather than a copy, so the table must outlive every
    // terminal; hence static.
    static const VTermScreenCallbacks callbacks = [] {
        VTermScreenCallbacks c = {};
        c.settermprop = [](VTermProp prop, VTermValue* value, void* self) {
            return propChanged(prop, value, self);
        };
        return c;
    }();
    vterm_screen_set_callbacks(screen_, &callbacks, this);
    // The reset comes after the callbacks are set, so the properties it announces, such as a
    // visible cursor, already reach propChanged.
    vterm_screen_reset(screen_, 1);
}

VtermScreen::~VtermScreen() {
    // This also frees the screen and state layers, which belong to the terminal.
    vterm_free(vt_);
}

int VtermScreen::propChanged(int prop, void* value, void* self) {
    auto* screen = static_cast<VtermScreen*>(self);
    if (prop == VTERM_PROP_CURSORVISIBLE)
        screen->cursorVisible_ = static_cast<VTermValue*>(value)->boolean;
    if (prop == VTERM_PROP_TITLE) screen->title_ = static_cast<VTermValue*>(value)->string;
    // A nonzero result accepts the change; with 0 libvterm would not store the new value.
    return 1;
}

// The parser keeps its state between calls, so an escape sequence may be split across two feeds.
void VtermScreen::feed(std::string_view bytes) {
    vterm_input_write(vt_, bytes.data(), bytes.size());
    vterm_screen_flush_damage(screen_);
}

// Rows and columns count from 1 here and from 0 in libvterm. A cell never written reads as a
// space.
VtermScreen::Seen VtermScreen::at(int row, int col) const {
    if (row < 1 || row > rows_ || col < 1 || col > cols_)
        throw std::out_of_range("a cell outside the terminal");
    VTermScreenCell cell = {};
    vterm_screen_get_cell(screen_, VTermPos{row - 1, col - 1}, &cell);
    Seen seen;
    seen.ch = cell.chars[0] == 0 ? U' ' : char32_t(cell.chars[0]);
    seen.fg = colourOf(cell.fg, true);
    seen.bg = colourOf(cell.bg, false);
    seen.bold = cell.attrs.bold;
    seen.blink = cell.attrs.blink;
    seen.reverse = cell.attrs.reverse;
    return seen;
}

// Counts n in cells, not bytes. A run past the right edge throws from at(), and n of 0 gives an
// empty string.
std::string VtermScreen::text(int row, int col, int n) const {
    std::string out;
    for (int c = col; c < col + n; ++c) out += utf8(at(row, c).ch);
    return out;
}

std::string VtermScreen::line(int row) const {
    return text(row, 1, cols_);
}

int VtermScreen::cursorRow() const {
    VTermPos pos = {};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return pos.row + 1;
}

int VtermScreen::cursorCol() const {
    VTermPos pos = {};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return pos.col + 1;
}

TerminalCodes xtermCodes() {
    TerminalCodes c;
    c.clear = "\x1b[H\x1b[2J";
    c.normal = "\x1b(B\x1b[m";
    c.bold = "\x1b[1m";
    c.blink = "\x1b[5m";
    c.reverse = "\x1b[7m";
    c.left = "\b";
    c.showCursor = "\x1b[?12l\x1b[?25h";
    c.hideCursor = "\x1b[?25l";
    // Takes positions from 0, unlike at(): moveTo(0, 0) yields "1;1" and lands on the cell at(1,
    // 1) reads.
    c.moveTo = [](int row, int col) {
        return "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(col + 1) + "H";
    };
    // Colours 0..7 as 30..37, the bright ones as 90..97.
    auto colour = [](int normal, int bright) {
        return [normal, bright](int c) {
            return "\x1b[" + std::to_string(c < 8 ? normal + c : bright + c - 8) + "m";
        };
    };
    c.foreground = colour(30, 90);
    // Colour 4 gives 44, and colour 12 gives 100 + 12 - 8 = 104.
    c.background = colour(40, 100);
    c.clearsInColour = true;
    c.titleStart = "\x1b]2;";
    c.titleEnd = "\x07";
    c.titleSave = "\x1b[22;0t";
    c.titleRestore = "\x1b[23;0t";
    return c;
}
