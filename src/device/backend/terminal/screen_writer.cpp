// SPDX-License-Identifier: GPL-2.0-or-later
#include "device/backend/terminal/screen_writer.h"

#include <algorithm>
#include <utility>

#include "device/cp437.h"

namespace {

// Columns a cursor is moved over by stepping instead of by position.
constexpr int shortStep = 4;

}  // namespace

ScreenWriter::ScreenWriter(TerminalCodes codes, Palette palette)
    : codes_(std::move(codes)), palette_(palette) {}

void ScreenWriter::setSize(int lines, int cols) {
    lines_ = lines;
    cols_ = cols;
    forget();
}

void ScreenWriter::forget() {
    all_ = true;
}

void ScreenWriter::place(int rows) {
    rows_ = rows;
    shown_.assign(std::size_t(rows * TextScreen::columns), Cell{});
    top_ = std::max(0, (lines_ - rows) / 2);
    left_ = std::max(0, (cols_ - TextScreen::columns) / 2);
}

ScreenWriter::Pen ScreenWriter::penOf(const Cell& cell) const {
    Look look = lookOf(cell, palette_);
    Pen pen;
    pen.known = true;
    if (palette_ != Palette::mono) {
        PairColours colours = pairColours(look.pair);
        pen.fg = colours.fg;
        pen.bg = colours.bg;
    }
    pen.bold = look.bold;
    pen.blink = look.blink;
    pen.reverse = look.reverse;
    return pen;
}

void ScreenWriter::setPen(std::string& out, const Pen& pen) {
    if (pen_ == pen) return;
    // An attribute goes only with all the others; so does a default colour.
    bool dropped = (pen_.bold && !pen.bold) || (pen_.blink && !pen.blink) ||
                   (pen_.reverse && !pen.reverse) || (pen.fg < 0 && pen_.fg >= 0) ||
                   (pen.bg < 0 && pen_.bg >= 0);
    if (!pen_.known || dropped) {
        out += codes_.normal;
        pen_ = Pen{};
        pen_.known = true;
    }
    if (pen.bold && !pen_.bold) out += codes_.bold;
    if (pen.blink && !pen_.blink) out += codes_.blink;
    if (pen.reverse && !pen_.reverse) out += codes_.reverse;
    if (pen.fg != pen_.fg && codes_.foreground) out += codes_.foreground(pen.fg);
    if (pen.bg != pen_.bg && codes_.background) out += codes_.background(pen.bg);
    pen_ = pen;
}

// The shortest way there: in place, a few steps back, the few cells in
// between written again as they are, or the cursor's position.
void ScreenWriter::moveTo(std::string& out, int row, int col) {
    std::string jump = codes_.moveTo(row, col);
    if (cursorKnown_ && row == cursorRow_) {
        if (col == cursorCol_) return;
        int back = cursorCol_ - col;
        if (back > 0 && back <= shortStep && !codes_.left.empty() &&
            std::size_t(back) * codes_.left.size() < jump.size()) {
            for (int i = 0; i < back; ++i) out += codes_.left;
            cursorCol_ = col;
            return;
        }
        // Only the screen's own cells are known to write again.
        if (back < 0 && -back <= shortStep && cursorCol_ >= left_ && row >= top_) {
            std::string over;
            bool same = true;
            for (int c = cursorCol_; c < col && same; ++c) {
                const Cell& cell = shown(row - top_, c - left_);
                same = penOf(cell) == pen_;
                over += cp437ToUtf8(cell.glyph);
            }
            if (same && over.size() < jump.size()) {
                out += over;
                cursorCol_ = col;
                return;
            }
        }
    }
    out += jump;
    cursorKnown_ = true;
    cursorRow_ = row;
    cursorCol_ = col;
}

void ScreenWriter::drawCell(std::string& out, int row, int col, const Cell& cell) {
    int line = top_ + row, column = left_ + col;
    if (line >= lines_ || column >= cols_) return;
    // Such a terminal would move everything up a line; that one cell stays
    // blank.
    if (codes_.lastCellScrolls && line == lines_ - 1 && column == cols_ - 1) return;
    moveTo(out, line, column);
    setPen(out, penOf(cell));
    out += cp437ToUtf8(cell.glyph);
    shown(row, col) = cell;
    // In the last column the cursor waits to wrap, differently on each kind
    // of terminal.
    if (++cursorCol_ >= cols_) cursorKnown_ = false;
}

void ScreenWriter::showCursor(std::string& out, const Caret& caret) {
    int line = top_ + caret.row - 1, column = left_ + caret.col - 1;
    // A cursor beyond the edge of a smaller terminal is not shown.
    bool visible = caret.visible && line < lines_ && column < cols_;
    if (visible) {
        moveTo(out, line, column);
        if (!cursorStateKnown_ || !cursorVisible_) out += codes_.showCursor;
    } else if (!cursorStateKnown_ || cursorVisible_) {
        out += codes_.hideCursor;
    }
    cursorVisible_ = visible;
    cursorStateKnown_ = true;
}

std::string ScreenWriter::update(const TextScreen& text, const Caret& caret) {
    std::string out;
    bool all = all_ || text.rows() != rows_;
    if (all) {
        place(text.rows());
        pen_ = Pen{};
        setPen(out, penOf(Cell{}));
        out += codes_.clear;
        // A terminal that clears in its own colours leaves every cell to draw.
        bool cleared = codes_.clearsInColour || palette_ == Palette::mono;
        std::fill(shown_.begin(), shown_.end(), cleared ? Cell{} : Cell{0, 0, 0, true});
        cursorKnown_ = true;
        cursorRow_ = 0;
        cursorCol_ = 0;
        cursorStateKnown_ = false;
    }
    for (int row = 1; row <= text.rows(); ++row) {
        if (!all && text.rowVersion(row) <= shownVersion_) continue;
        for (int col = 1; col <= TextScreen::columns; ++col) {
            const Cell& cell = text.cell(row, col);
            if (shown(row - 1, col - 1) != cell) drawCell(out, row - 1, col - 1, cell);
        }
    }
    if (titleChanged_ && !codes_.titleStart.empty()) {
        if (!titleSaved_) out += codes_.titleSave;
        titleSaved_ = true;
        out += codes_.titleStart + title_ + codes_.titleEnd;
    }
    titleChanged_ = false;
    if (all || belowChanged_) drawBelow(out);
    belowChanged_ = false;
    showCursor(out, caret);
    shownVersion_ = text.version();
    all_ = false;
    return out;
}

void ScreenWriter::setTitle(const std::string& title) {
    titleChanged_ = titleChanged_ || title != title_;
    title_ = title;
}

void ScreenWriter::setBelow(const std::string& words) {
    belowChanged_ = belowChanged_ || words != below_;
    below_ = words;
}

// The row below the screen, as wide as the screen and no wider than the
// terminal, the words cut at its end.
void ScreenWriter::drawBelow(std::string& out) {
    const int line = top_ + rows_;
    if (line >= lines_) return;
    int width = std::min(TextScreen::columns, cols_ - left_);
    if (codes_.lastCellScrolls && line == lines_ - 1 && left_ + width == cols_) --width;
    moveTo(out, line, left_);
    setPen(out, penOf(Cell{}));
    int shown = 0;
    for (std::size_t at = 0; at < below_.size();) {
        // A character's bytes go together: a lead byte and its continuations.
        std::size_t next = at + 1;
        while (next < below_.size() && (static_cast<unsigned char>(below_[next]) & 0xC0) == 0x80)
            ++next;
        if (shown == width) break;
        out.append(below_, at, next - at);
        ++shown;
        at = next;
    }
    out.append(std::size_t(width - shown), ' ');
    cursorKnown_ = false;
}

std::string ScreenWriter::farewell() {
    std::string out = codes_.normal + codes_.showCursor;
    if (titleSaved_) out += codes_.titleRestore;
    out += codes_.moveTo(lines_ - 1, 0);
    return out;
}
