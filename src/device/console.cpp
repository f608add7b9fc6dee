// SPDX-License-Identifier: GPL-2.0-or-later
#include "device/console.h"

#include <cmath>

#include "device/devices.h"
#include "device/error.h"
#include "device/line_editor.h"

namespace {

TextScreen& screen() {
    return devices().console();
}

// Shows the edited line from where it began, one blank after it to wipe a
// character that was just deleted, and the caret where the editor stands.
// When the line runs past the bottom of the scrolling area the screen moves up,
// and so does the line's start.
void showLine(int& startRow, int startCol, const LineEditor& editor) {
    TextScreen& s = screen();
    int start = (startRow - 1) * TextScreen::columns + (startCol - 1);
    int lastRow = (start + int(editor.text().size())) / TextScreen::columns + 1;
    int scrolls = std::max(0, lastRow - s.scrollBottom());
    s.locate(startRow, startCol);
    s.printPlain(editor.text());
    s.printPlain(" ");
    startRow -= scrolls;
    int caret = start - scrolls * TextScreen::columns + int(editor.cursor());
    Caret& c = devices().caret;
    c.row = caret / TextScreen::columns + 1;
    c.col = caret % TextScreen::columns + 1;
}

std::string editLine() {
    TextScreen& s = screen();
    LineEditor editor;
    int startRow = s.cursorRow();
    int startCol = s.cursorCol();
    devices().caret = {true, startRow, startCol};
    while (true) {
        std::string key = inkey();
        if (key.empty()) {
            idle();
            continue;
        }
        LineEditor::Outcome outcome = editor.key(key);
        if (outcome == LineEditor::Outcome::refused) {
            devices().speaker.bell();
            continue;
        }
        showLine(startRow, startCol, editor);
        if (outcome == LineEditor::Outcome::done) break;
    }
    devices().caret.visible = false;
    const int start = (startRow - 1) * TextScreen::columns + (startCol - 1);
    const int end = start + int(editor.text().size());
    // The cursor after the line's last glyph, from where Enter's line end goes
    // on. A glyph in column 80 leaves it pending in that column, so the line
    // end takes it to the next row and no further.
    if (end > start && end % TextScreen::columns == 0)
        s.locate(std::min(end / TextScreen::columns, s.rows()), TextScreen::columns);
    else
        s.locate(std::min(end / TextScreen::columns + 1, s.rows()), end % TextScreen::columns + 1);
    s.lineEnd();
    return editor.text();
}

}  // namespace

void cls() {
    screen().clear();
}

void screenText() {
    Devices& d = devices();
    if (!d.graphicsSelected) return;
    d.graphicsSelected = false;
    d.text.reset(7, 0);
}

void screenGraphics() {
    Devices& d = devices();
    if (d.graphicsSelected) return;
    if (!d.machine.openWindow()) throw GameError{error::illegalFunctionCall};
    d.graphicsSelected = true;
    d.grid.reset(15, 0);
}

bool graphicsSelected() {
    return devices().graphicsSelected;
}

void color(int fg) {
    screen().setColor(fg);
}
void color(int fg, int bg) {
    screen().setColor(fg, bg);
}
void locate(int row, int col) {
    screen().locate(row, col);
}

void print(std::string_view text) {
    screen().print(text);
}

void printLine(std::string_view text) {
    screen().print(text);
    screen().lineEnd();
}

void printGlyph(std::uint8_t glyph) {
    char c = char(glyph);
    screen().print(std::string_view(&c, 1));
}

void printNumber(double value) {
    screen().printNumber(value);
}
void lineEnd() {
    screen().lineEnd();
}
void tab(int column) {
    screen().tab(column);
}
int cursorRow() {
    return screen().cursorRow();
}
int cursorCol() {
    return screen().cursorCol();
}

std::string inkey() {
    return devices().machine.pollKey();
}

std::string waitKey() {
    while (true) {
        std::string key = inkey();
        if (!key.empty()) return key;
        idle();
    }
}

double timer() {
    return devices().machine.clock();
}
double rnd() {
    return devices().random.next();
}
void randomize() {
    devices().random.seed(timer());
}

std::string lineInput(std::string_view prompt, bool mark) {
    // The keyboard holds a whole pasted line while the line is read, however
    // the read ends.
    struct LineRead {
        LineRead() { devices().machine.readingLine(true); }
        ~LineRead() { devices().machine.readingLine(false); }
        LineRead(const LineRead&) = delete;
        LineRead& operator=(const LineRead&) = delete;
    } lineRead;
    while (true) {
        screen().printPlain(prompt);
        if (mark) screen().printPlain("? ");
        if (auto answer = parseTypedLine(editLine())) return *answer;
        screen().printPlain("Redo from start");
        screen().lineEnd();
    }
}

void idle() {
    devices().machine.idle(std::floor(timer()) + 1);
}

void waitUntil(std::int32_t target) {
    double start = timer();
    while (true) {
        double now = timer();
        // A target past midnight is never reached: the wait ends when the clock
        // starts the new day.
        if (now >= target || now < start) return;
        idle();
    }
}

std::int32_t roundSeconds(double seconds) {
    // The clock counts hundredths; rounding them as whole numbers keeps an exact
    // half exact.
    auto hundredths = std::llround(seconds * 100.0);
    auto whole = hundredths >= 0 ? hundredths / 100 : -((-hundredths + 99) / 100);
    auto rest = hundredths - whole * 100;
    if (rest > 50 || (rest == 50 && whole % 2 != 0)) ++whole;
    return std::int32_t(whole);
}
