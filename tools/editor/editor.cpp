// SPDX-License-Identifier: GPL-2.0-or-later
#include "editor/editor.h"

#include <algorithm>

#include "device/files.h"
#include "editor/brushes.h"
#include "editor/editor_layout.h"
#include "editor/save_file.h"

// The editor's events: keys and the mouse, the changes they make, undo and
// redo, saving. What it shows is drawn in editor_view.cpp.

namespace {

using editor_layout::keyFg;
using editor_layout::panelCol;
using editor_layout::viewRows;
using editor_layout::viewStep;

// The view shows map rows viewTop_ + 1 to viewTop_ + viewRows, so this largest top puts the map's
// last row on the view's last line.
constexpr int lastViewTop = mapRows - viewRows;
constexpr int longestTimeLimit = 32767;

// Clears all but the low five bits, as a terminal does for a key held with Control: 'c' is 0x63,
// which gives 3.
constexpr char ctrl(char c) {
    return char(c & 0x1f);
}

const char* const readOnlyText = "this file does not load: it is shown read-only and never written";
const char* const readOnlyBrief = "does not load: read-only";

std::string glyphName(std::uint8_t g) {
    return std::string(1, char(g)) + " " + std::to_string(g) + " " + glyphClassName(g);
}

}  // namespace

// An absent value in bytes means there is no file yet. It is kept in onDisk_ as it is, so that a
// later save can tell a file that has appeared since from one that was there. The history starts
// with the opened content, because commit() and undo() index it without checking for an empty
// list.
Editor::Editor(std::string name, std::optional<std::string> bytes, RouteJudge judge)
    : name_(std::move(name)), judge_(std::move(judge)), onDisk_(bytes) {
    if (bytes) {
        opened_ = openScreen(*bytes);
    } else {
        opened_.exists = false;
    }
    content_ = opened_.content;
    saved_ = content_;
    history_.push_back(content_);
    cursorRow_ = content_.dumpRow;
    cursorCol_ = content_.dumpCol;
    followCursor();
    if (!opened_.loads) tell(readOnlyText, true, {readOnlyBrief});
}

void Editor::resize(int width, int height) {
    width_ = width;
    height_ = height;
    followCursor();
}

// Hands over a request once. A moved-from optional still counts as holding a value, so without the
// reset the next call would return a second, hollow request.
std::optional<std::string> Editor::takePlayRequest() {
    std::optional<std::string> request = std::move(play_);
    play_.reset();
    return request;
}

// Replaces the message, its shorter wordings and the problem mark together, so nothing of an older
// message lingers. An empty message clears the line.
void Editor::tell(std::string message, bool problem, std::vector<std::string> briefer) {
    message_ = std::move(message);
    briefer_ = std::move(briefer);
    messageProblem_ = problem;
}

void Editor::handle(const EditorEvent& event) {
    if (const KeyEvent* k = std::get_if<KeyEvent>(&event))
        key(*k);
    else
        mouse(std::get<MouseEvent>(event));
}

void Editor::key(const KeyEvent& key) {
    // Nothing is drawn in too small a terminal, so nothing is changed blind.
    if (width_ < editorMinWidth || height_ < editorMinHeight) {
        // In a small terminal only q and Ctrl-C get through, and only in normal mode. In the
        // picker, the time input or a question, each key is dropped until the terminal is large
        // enough.
        bool quitKey =
            key.code == KeyEvent::character && (key.ch == U'q' || key.ch == char32_t(ctrl('c')));
        if (!quitKey || mode_ != Mode::normal) return;
    }
    // A key takes the last message away; what it does may give a new one.
    tell("");
    // Tested before the mode is looked at, so Ctrl-C quits from the picker, the time input and a
    // standing question too.
    if (key.code == KeyEvent::character && key.ch == char32_t(ctrl('c'))) return quit();
    switch (mode_) {
        case Mode::normal:
            return normalKey(key);
        case Mode::picker:
            return pickerKey(key);
        case Mode::timeInput:
            return timeKey(key);
        case Mode::question:
            return questionKey(key);
    }
}

// Returns true when the change is refused, with the reason already told; the caller then has only
// to return.
bool Editor::refuseWhenReadOnly() {
    if (opened_.loads) return false;
    tell(readOnlyText, true, {readOnlyBrief});
    return true;
}

// Named keys are dealt with first and return at once; only characters reach the second half. There
// a brush key wins over a command, so a new command letter must not be one of the keys in brushes.
void Editor::normalKey(const KeyEvent& key) {
    switch (key.code) {
        case KeyEvent::up:
            return moveCursor(cursorRow_ - 1, cursorCol_);
        case KeyEvent::down:
            return moveCursor(cursorRow_ + 1, cursorCol_);
        case KeyEvent::left:
            return moveCursor(cursorRow_, cursorCol_ - 1);
        case KeyEvent::right:
            return moveCursor(cursorRow_, cursorCol_ + 1);
        case KeyEvent::pageUp:
            return moveCursor(cursorRow_ - viewStep, cursorCol_);
        case KeyEvent::pageDown:
            return moveCursor(cursorRow_ + viewStep, cursorCol_);
        case KeyEvent::home:
            return moveCursor(cursorRow_, 0);
        case KeyEvent::end:
            return moveCursor(cursorRow_, mapCols - 1);
        case KeyEvent::enter:
            if (refuseWhenReadOnly()) return;
            // Outside a stroke, paint and commit make one undo step. While the pen is down
            // commit() does nothing, and the cell becomes part of the stroke.
            paint(brush_);
            return commit();
        case KeyEvent::del:
        case KeyEvent::backspace:
            if (refuseWhenReadOnly()) return;
            paint(' ');
            return commit();
        case KeyEvent::escape:
            finishStroke();
            mark_.reset();
            return;
        case KeyEvent::character:
            break;
    }
    char32_t c = key.ch;
    if (const Brush* b = brushOfKey(c)) {
        brush_ = b->glyph;
        tell("brush: " + glyphName(brush_));
        // With the pen down the new brush marks the cell under the cursor at once, without waiting
        // for a move.
        if (pen_ && opened_.loads) paint(brush_);
        return;
    }
    switch (c) {
        case ' ':
            if (refuseWhenReadOnly()) return;
            paint(brush_);
            return commit();
        case 'x':
            if (refuseWhenReadOnly()) return;
            paint(' ');
            return commit();
        case 'd':
            if (refuseWhenReadOnly()) return;
            pen_ = !pen_;
            if (pen_) {
                // The stroke is opened before the first cell is painted, so that this cell is
                // undone together with the rest of the line.
                beginStroke();
                paint(brush_);
                tell("pen down: the cursor draws as it moves; d or Esc lifts it", false,
                     {"pen down: d or Esc lifts it"});
            } else {
                endStroke();
                tell("pen up");
            }
            return;
        case 'm':
            mark_ = std::pair{cursorRow_, cursorCol_};
            tell("corner marked: move to the other corner and press f to fill", false,
                 {"corner marked: f fills to here"});
            return;
        case 'f':
            if (refuseWhenReadOnly()) return;
            return fill();
        case '@':
            if (refuseWhenReadOnly()) return;
            content_.dumpRow = cursorRow_;
            content_.dumpCol = cursorCol_;
            return commit();
        case 't':
            if (refuseWhenReadOnly()) return;
            mode_ = Mode::timeInput;
            typed_.clear();
            return;
        case 'g':
            mode_ = Mode::picker;
            pickerCode_ = brush_;
            return;
        case 'u':
            if (refuseWhenReadOnly()) return;
            return undo();
        case 'r':
            if (refuseWhenReadOnly()) return;
            return redo();
        case 's':
            return save(false);
        case 'p':
            if (refuseWhenReadOnly()) return;
            // The request carries the content as it stands, unsaved changes included; the file on
            // disk is not touched.
            play_ = screenBytes(content_);
            return;
        case 'q':
            return quit();
        default:
            tell("that key does nothing here; the keys are listed on the right", false,
                 {"that key does nothing here"});
    }
}

// The codes form a table 16 wide, and the moves wrap round modulo 256. Adding 240 is going back 16
// without a negative remainder: up from 5 gives 245, the same column in the last row. Left from 0
// likewise gives 255.
void Editor::pickerKey(const KeyEvent& key) {
    switch (key.code) {
        case KeyEvent::up:
            pickerCode_ = (pickerCode_ + 240) % 256;
            return;
        case KeyEvent::down:
            pickerCode_ = (pickerCode_ + 16) % 256;
            return;
        case KeyEvent::left:
            pickerCode_ = (pickerCode_ + 255) % 256;
            return;
        case KeyEvent::right:
            pickerCode_ = (pickerCode_ + 1) % 256;
            return;
        case KeyEvent::escape:
            mode_ = Mode::normal;
            return;
        case KeyEvent::enter:
            break;
        default:
            if (key.code == KeyEvent::character && key.ch == U' ') break;
            if (key.code == KeyEvent::character && key.ch == U'g') {
                mode_ = Mode::normal;
                return;
            }
            return;
    }
    auto g = std::uint8_t(pickerCode_);
    // A refused byte leaves the picker open and the brush as it was, so another can be chosen. A
    // control code is accepted below, with a warning.
    if (isForbiddenGlyph(g)) {
        tell("byte " + std::to_string(g) + " cannot stand in a screen file", true,
             {"byte " + std::to_string(g) + " is never in a screen"});
        return;
    }
    brush_ = g;
    mode_ = Mode::normal;
    if (isControlGlyph(g))
        tell("brush: byte " + std::to_string(g) +
                 " is a control code: it moves the cursor in the game's text display",
             true, {"brush: byte " + std::to_string(g) + " is a control code"});
    else
        tell("brush: " + glyphName(g));
}

void Editor::timeKey(const KeyEvent& key) {
    if (key.code == KeyEvent::escape) {
        mode_ = Mode::normal;
        return;
    }
    if (key.code == KeyEvent::backspace || key.code == KeyEvent::del) {
        if (!typed_.empty()) typed_.pop_back();
        return;
    }
    if (key.code == KeyEvent::character && key.ch >= U'0' && key.ch <= U'9') {
        // Five digits are enough for the longest limit, and they keep std::stoi within the range
        // of int: 99999 is the most it can be given.
        if (typed_.size() < 5) typed_ += char(key.ch);
        return;
    }
    if (key.code != KeyEvent::enter) return;
    // Enter with nothing typed counts as 0 and so fails the range check, as 32768 does. The input
    // then stays open, emptied for another try.
    int seconds = typed_.empty() ? 0 : std::stoi(typed_);
    if (seconds < 1 || seconds > longestTimeLimit) {
        tell("the time limit is 1 to 32767 seconds", true, {"1 to 32767 s"});
        typed_.clear();
        return;
    }
    mode_ = Mode::normal;
    content_.timeLimit = seconds;
    commit();
}

void Editor::questionKey(const KeyEvent& key) {
    // The question is copied and the mode reset before the answer is acted on, since a yes may
    // lead straight to another question, which sets both again. Resetting them afterwards would
    // wipe that one out.
    Question asked = question_;
    bool yes = key.code == KeyEvent::character && (key.ch == U'y' || key.ch == U'Y');
    bool no = key.code == KeyEvent::character && (key.ch == U'n' || key.ch == U'N');
    // Any other key leaves the question standing. Escape drops what was asked about, be it the
    // quit or the save.
    if (!yes && !no && key.code != KeyEvent::escape) return;
    mode_ = Mode::normal;
    question_ = Question::none;
    if (key.code == KeyEvent::escape) return;
    switch (asked) {
        case Question::quitUnsaved:
            // Yes does not finish the editor here: the save may ask more questions or fail, and
            // only a successful write() finishes it. No finishes at once and drops the changes.
            if (yes)
                save(true);
            else
                finished_ = true;
            return;
        case Question::rewrite:
        case Question::overwriteChanged:
            if (no) {
                tell("not saved");
                return;
            }
            (asked == Question::rewrite ? rewriteAgreed_ : overwriteAgreed_) = true;
            // The checks run again from the start, and the agreement just noted lets this one
            // pass. A file that needs both agreements is thus asked about twice, one after the
            // other.
            continueSave();
            return;
        case Question::none:
            return;
    }
}

void Editor::mouse(const MouseEvent& m) {
    if (width_ < editorMinWidth || height_ < editorMinHeight) return;
    if (m.kind == MouseEvent::wheelUp || m.kind == MouseEvent::wheelDown) {
        // The wheel moves the cursor, and the view follows it; with the pen down the cell it lands
        // on is painted.
        if (mode_ == Mode::normal)
            moveCursor(cursorRow_ + (m.kind == MouseEvent::wheelUp ? -viewStep : viewStep),
                       cursorCol_);
        return;
    }
    if (m.kind == MouseEvent::release) {
        // Only a press on the map sets mouseDown_, so letting go after a click on the palette does
        // not end a stroke drawn with the pen.
        if (mouseDown_) endStroke();
        mouseDown_ = false;
        return;
    }
    if (mode_ == Mode::picker && m.kind == MouseEvent::press) {
        // The table starts at terminal row 3, and each code takes two columns: a click at row 4,
        // column panelCol + 5 gives r = 1 and c = 1, code 17.
        int r = m.row - 3, c = (m.col - panelCol - 2) / 2;
        // The test on m.col is needed beside the one on c: integer division rounds towards zero,
        // so the column just left of the table would also give c = 0.
        if (r >= 0 && r < 16 && m.col >= panelCol + 2 && c < 16) {
            pickerCode_ = r * 16 + c;
            // Goes the way of Enter, so a forbidden byte is refused for the mouse as well.
            pickerKey(KeyEvent{KeyEvent::enter, 0});
        }
        return;
    }
    if (mode_ != Mode::normal) return;
    int row = 0, col = 0;
    if (!mapCellAt(m.row, m.col, row, col)) {
        if (m.kind != MouseEvent::press) return;
        // A click on a palette entry picks its brush.
        EditorGrid shown = render();
        // The click is matched against what is drawn, so the palette can be laid out anew without
        // a change here. A key is known by its character in the key colour, a glyph by having its
        // key directly to its left.
        const Cell& cell = shown.at(m.row, m.col);
        for (const Brush& b : brushes) {
            bool onKey = cell.glyph == std::uint8_t(b.key) && cell.fg == keyFg;
            bool onGlyph = m.col > 1 && shown.at(m.row, m.col - 1).glyph == std::uint8_t(b.key) &&
                           shown.at(m.row, m.col - 1).fg == keyFg && cell.glyph == b.glyph;
            if (onKey || onGlyph) return normalKey(KeyEvent{KeyEvent::character, char32_t(b.key)});
        }
        return;
    }
    // A drag draws only if its press was on the map; one begun on the panel and pulled over the
    // map does nothing.
    if (m.kind == MouseEvent::drag && !mouseDown_) return;
    cursorRow_ = row;
    cursorCol_ = col;
    if (!opened_.loads) return;
    if (m.kind == MouseEvent::press) {
        mouseDown_ = true;
        beginStroke();
    }
    // There is no commit here: the stroke opened by the press lasts until the release, which makes
    // the whole drag one undo step.
    paint(m.button == 3 ? std::uint8_t(' ') : brush_);
}

void Editor::quit() {
    if (mode_ != Mode::normal) {
        mode_ = Mode::normal;
        question_ = Question::none;
    }
    // An open stroke is closed first, so that drawing in progress is in the history before the
    // editor asks about unsaved changes.
    finishStroke();
    if (!modified()) {
        finished_ = true;
        return;
    }
    askToQuit();
}

void Editor::askToQuit() {
    mode_ = Mode::question;
    question_ = Question::quitUnsaved;
}

// Rows run from 1 to mapRows but columns from 0 to mapCols - 1. Targets beyond the edge are pulled
// back to it, so callers need no checks. The pen marks only the cell arrived at: a page down
// leaves the cells between untouched.
void Editor::moveCursor(int row, int col) {
    cursorRow_ = std::clamp(row, 1, mapRows);
    cursorCol_ = std::clamp(col, 0, mapCols - 1);
    followCursor();
    if (pen_) paint(brush_);
}

void Editor::followCursor() {
    if (shownRows() == mapRows) {
        viewTop_ = 0;
        return;
    }
    while (cursorRow_ <= viewTop_) viewTop_ -= viewStep;
    while (cursorRow_ > viewTop_ + viewRows) viewTop_ += viewStep;
    // Whole steps can overshoot either end of the map. Pulling the top back keeps the cursor in
    // view, as its row is never outside 1 to mapRows.
    viewTop_ = std::clamp(viewTop_, 0, lastViewTop);
}

// Changes the content only. The caller makes it undoable, by commit() or by the stroke it is in.
void Editor::paint(std::uint8_t glyph) {
    content_.put(cursorRow_, cursorCol_, glyph);
    if (isControlGlyph(glyph))
        tell("byte " + std::to_string(glyph) +
                 " is a control code: it moves the cursor in the game's text display",
             true, {"byte " + std::to_string(glyph) + " is a control code"});
}

void Editor::fill() {
    if (!mark_) {
        tell("m marks one corner of the rectangle first", true, {"m marks a corner first"});
        return;
    }
    // The corners may be any two opposite ones, and both are filled: a mark at row 5, column 10
    // and the cursor at row 3, column 12 fill rows 3 to 5 and columns 10 to 12, nine cells.
    auto [row0, col0] = *mark_;
    for (int r = std::min(row0, cursorRow_); r <= std::max(row0, cursorRow_); ++r)
        for (int c = std::min(col0, cursorCol_); c <= std::max(col0, cursorCol_); ++c)
            content_.put(r, c, brush_);
    mark_.reset();
    commit();
}

// history_ holds whole contents, and at_ is the index of the one shown. Nothing is added during a
// stroke or when nothing differs, so no undo step is without effect.
void Editor::commit() {
    if (stroke_ || content_ == history_[at_]) return;
    // A new change after an undo drops what could have been redone: with five entries and at_ at
    // 2, three are kept, the new one becomes the fourth and at_ is 3.
    history_.resize(at_ + 1);
    history_.push_back(content_);
    ++at_;
}

void Editor::beginStroke() {
    commit();
    stroke_ = true;
}

void Editor::endStroke() {
    // The flag must fall before the commit, which adds nothing while a stroke is open.
    stroke_ = false;
    commit();
}

// Lifts pen and mouse button and records what they drew. Undo, redo, save and quit call it first,
// so none of them works on a half-recorded stroke.
void Editor::finishStroke() {
    pen_ = false;
    mouseDown_ = false;
    if (stroke_) endStroke();
}

void Editor::undo() {
    finishStroke();
    if (at_ == 0) {
        tell("nothing to undo");
        return;
    }
    showChange(history_[--at_]);
    tell("undone (" + std::to_string(at_) + " more to undo)");
}

void Editor::redo() {
    finishStroke();
    if (at_ + 1 >= history_.size()) {
        tell("nothing to redo");
        return;
    }
    showChange(history_[++at_]);
    tell("redone");
}

void Editor::showChange(const ScreenContent& next) {
    // The cursor goes to the first cell that changes, so an undo far from the
    // View is seen.
    for (int r = 1; r <= mapRows; ++r)
        for (int c = 0; c < mapCols; ++c)
            if (next.at(r, c) != content_.at(r, c)) {
                // The search compares with the old content, so content_ is replaced only after the
                // cell is found.
                cursorRow_ = r;
                cursorCol_ = c;
                followCursor();
                content_ = next;
                return;
            }
    // Reached when no cell differs, as when only the time limit changed; the cursor then stays
    // where it is.
    content_ = next;
}

// True when the opened file had a form that saving would not keep, such as short rows or bytes
// after the map, and the player has not yet agreed to that.
bool Editor::rewriteNeeded() const {
    return !rewriteAgreed_ &&
           (!opened_.shortRows.empty() || !opened_.longRows.empty() || opened_.bytesAfterMap > 0 ||
            opened_.otherLayout || opened_.dumpOutside);
}

void Editor::save(bool quitAfter) {
    if (refuseWhenReadOnly()) return;
    finishStroke();
    quitAfterSave_ = quitAfter;
    // Agreement to overwrite holds for one save only, as the file may change again before the
    // next. Agreement to rewrite lasts until a write succeeds.
    overwriteAgreed_ = false;
    continueSave();
}

void Editor::continueSave() {
    if (rewriteNeeded()) return ask(Question::rewrite);
    if (!overwriteAgreed_ && changedOnDisk()) return ask(Question::overwriteChanged);
    write();
}

void Editor::ask(Question question) {
    mode_ = Mode::question;
    question_ = question;
}

bool Editor::changedOnDisk() const {
    std::optional<std::string> now;
    try {
        now = readWholeFile(linkTarget(name_));
    } catch (const GameError& e) {
        // A file that cannot be read now is for the save itself to report.
        if (e.number != error::fileNotFound) return false;
    }
    return now != onDisk_;
}

void Editor::write() {
    std::string bytes = screenBytes(content_);
    // What is written must read back as what is shown, or it is not written.
    OpenedScreen again = openScreen(bytes);
    if (!again.loads || again.content != content_) {
        tell("not saved: the screen would not read back as it is shown", true,
             {"not saved: it would not read back"});
        return;
    }
    try {
        saveScreenFile(name_, bytes);
    } catch (const GameError& e) {
        tell("not saved: error " + std::to_string(e.number) + " (" + errorMessage(e.number) + ")",
             true, {"not saved: error " + std::to_string(e.number)});
        // Leaving here keeps the saved state and the agreements as they were, so the changes still
        // count as unsaved, and a save asked for on quitting does not finish the editor.
        return;
    }
    saved_ = content_;
    // From here the file just written is the one compared with: its form needs no more rewriting,
    // and its bytes are what the next save expects on disk.
    opened_ = again;
    onDisk_ = bytes;
    rewriteAgreed_ = false;
    tell("saved, checksum " + std::to_string(again.fileChecksum));
    if (quitAfterSave_) finished_ = true;
}
