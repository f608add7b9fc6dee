// SPDX-License-Identifier: GPL-2.0-or-later
#include "device/backend/terminal/entry_codes.h"

#include <curses.h>
#include <term.h>

#include <cctype>

namespace {

// The length of the padding mark at the start of text ("$<", a number of
// milliseconds, "*" or "/" after it, ">"), or 0 when there is none there.
std::size_t paddingAt(std::string_view text) {
    if (text.substr(0, 2) != "$<") return 0;
    std::size_t at = 2;
    bool digits = false;
    while (at < text.size() &&
           (std::isdigit(static_cast<unsigned char>(text[at])) || text[at] == '.')) {
        digits = digits || text[at] != '.';
        ++at;
    }
    while (at < text.size() && (text[at] == '*' || text[at] == '/')) ++at;
    if (!digits || at >= text.size() || text[at] != '>') return 0;
    return at + 1;
}

// A parameterised string filled in, its padding taken out.
std::string filled(const std::string& code, int a) {
    const char* done = code.empty() ? nullptr : tiparm(code.c_str(), a);
    return done ? withoutPadding(done) : "";
}

std::string filled(const std::string& code, int a, int b) {
    const char* done = code.empty() ? nullptr : tiparm(code.c_str(), a, b);
    return done ? withoutPadding(done) : "";
}

// The raw string: padding is taken out only after the parameters are filled
// in, so a "$<" the parameters make is never mistaken for one.
std::string rawString(const char* name) {
    char* sequence = tigetstr(name);
    if (sequence == nullptr || sequence == reinterpret_cast<char*>(-1)) return "";
    return sequence;
}

}  // namespace

std::string withoutPadding(std::string_view sequence) {
    std::string out;
    out.reserve(sequence.size());
    for (std::size_t at = 0; at < sequence.size();) {
        if (std::size_t mark = paddingAt(sequence.substr(at))) {
            at += mark;
            continue;
        }
        out += sequence[at++];
    }
    return out;
}

std::string entryString(const char* name) {
    return withoutPadding(rawString(name));
}

Palette entryPalette() {
    if (rawString("setaf").empty() || rawString("setab").empty()) return Palette::mono;
    int colours = tigetnum("colors");
    if (colours >= 16) return Palette::sixteen;
    if (colours >= 8) return Palette::eight;
    return Palette::mono;
}

TerminalCodes entryCodes() {
    TerminalCodes codes;
    codes.clear = entryString("clear");
    codes.normal = entryString("sgr0");
    codes.bold = entryString("bold");
    codes.blink = entryString("blink");
    codes.reverse = entryString("rev");
    codes.left = entryString("cub1");
    codes.showCursor = entryString("cnorm");
    codes.hideCursor = entryString("civis");
    codes.moveTo = [cup = rawString("cup")](int row, int col) { return filled(cup, row, col); };
    codes.foreground = [code = rawString("setaf")](int c) { return filled(code, c); };
    codes.background = [code = rawString("setab")](int c) { return filled(code, c); };
    codes.lastCellScrolls = tigetflag("am") > 0 && tigetflag("xenl") <= 0;
    codes.clearsInColour = tigetflag("bce") > 0;
    // A status line that is the window's title (tmux's, rxvt's), or an
    // xterm's title. Such terminals keep a title aside and put it back as an
    // xterm does (tmux too); one that cannot passes the request over.
    codes.titleStart = entryString("tsl");
    codes.titleEnd = entryString("fsl");
    if (codes.titleStart.empty() && tigetflag("XT") > 0) {
        codes.titleStart = "\033]2;";
        codes.titleEnd = "\007";
    }
    if (!codes.titleStart.empty()) {
        codes.titleSave = "\033[22;0t";
        codes.titleRestore = "\033[23;0t";
    }
    return codes;
}
